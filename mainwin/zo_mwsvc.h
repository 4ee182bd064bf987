// zo_mwsvc.h - main-window services the other subsystems use.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_get_status_line: the main window's status-line label (the target of
// mh_status_message and mh_status_clear); null without a main window.
ND_WIDGET zo_get_status_line();

// InTeskBlotColonyNSF: 1 while a batch run is in progress and the analysis
// mode is colonies, or blots with g_bElisa, or 2-D with g_bNSF; else 0.
int InTeskBlotColonyNSF(ZO_INFO* info);

// s_iElisaDots: the number of dots of the current strip's layout; written
// by the JPEG import of a strip run.
extern int s_iElisaDots;
