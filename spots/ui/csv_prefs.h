// csv_prefs.h - the CSV report preferences: a small modal dialog over the
// record's four report switches (column headings, delimiter, decimal
// comma, text band names).
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_csv_prefs_activate: runs the dialog modally over parent. It opens
// with decimal points chosen; OK stores the four switches into info, Cancel
// puts back all four as they were before it opened.
void zo_csv_prefs_activate(ND_WIDGET parent, ZO_INFO* info);
