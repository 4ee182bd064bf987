// zo_svc.h - small services of the main window that many commands share:
// the image comment and the test for a batch run of the colony, ELISA-blot
// or NSF kind.
#pragma once

struct ZO_INFO;

// zo_set_comments: a copy of text (null: none) becomes the image comment,
// the old one freed; edited non-zero also marks the image as edited.
void zo_set_comments(const char* text, int edited);
// zo_get_comments: the image comment, or null; owned by the record.
const char* zo_get_comments();

// InTeskBlotColonyNSF: 1 while a batch run goes on in colony mode, in blot
// mode of an ELISA installation or in 2-D mode of an NSF installation.
int InTeskBlotColonyNSF(const ZO_INFO* info);
