// zo_login.h - the password panel that guards the maintenance of the
// layout database.
#pragma once

#include "platform/toolkit/ndtypes.h"

// The answers of zo_login_activate.
enum { LOGIN_ACCEPTED = 0, LOGIN_WRONG = 1, LOGIN_CANCELLED = 2 };

// zo_login_activate: the modal password panel owned by window;
// bCreateLayoutDB 1 for the rebuild of the database, 0 for its aliases.
// LOGIN_ACCEPTED, LOGIN_WRONG (a wrong text entered) or LOGIN_CANCELLED
// (cancelled or nothing entered).
int zo_login_activate(ND_WIDGET window, int unused, int bCreateLayoutDB);
