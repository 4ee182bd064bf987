// kx_dbg.h - the null-pointer reporter.
#pragma once

// kx_dbg: reports that variable of function is null in an information box
// ("fn(): var == NULL.  Program may become unstable. ...") and returns when
// it is closed; while alerts are suppressed the text goes to the out-log and
// no box is shown. What the caller does next is its own business.
void kx_dbg(const char* function, const char* variable);
