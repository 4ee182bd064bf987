// zo_cmd_mode.h - what the mode and analysis commands share with their
// tests: the densitometry tool's settings taken from the information
// record and given back to it, and the seam of the password panel.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct DT_INFO;
struct ZO_INFO;

// zo_dtool_fill: the tool's record from info and view (the image area):
// the band preferences (decimals, thickness twice, sensitivity, colour),
// the image's value range, pixel height and lookup, the band standards
// and lanes (by reference), the image's name and path, "Mw" as the size
// title, and the densitometry settings (boundaries switch and file,
// background angle, lane width, lowest points, band sizes). The tool's
// text fields are as large as the record's.
void zo_dtool_fill(const ZO_INFO* info, ND_WIDGET view, DT_INFO* dt);
// zo_dtool_store: after the tool: with ok (the tool's OK) the background
// angle, lane width, lowest-points and band-size settings go back to info;
// in every case the boundaries switch and file, which the tool sets while
// it runs, also on Cancel.
void zo_dtool_store(ZO_INFO* info, const DT_INFO* dt, int ok);

// ZO_LOGIN_PANEL: the password panel of the layout-database commands, as
// zo_login_activate answers (LOGIN_ACCEPTED, LOGIN_WRONG, LOGIN_CANCELLED).
using ZO_LOGIN_PANEL = int (*)(ND_WIDGET window, int unused, int bCreateLayoutDB);
// zo_cmd_mode_set_login: a test seam: the layout-database commands ask
// panel instead of zo_login_activate; null puts it back. Returns the
// previous one.
ZO_LOGIN_PANEL zo_cmd_mode_set_login(ZO_LOGIN_PANEL panel);
