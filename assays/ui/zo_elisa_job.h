// zo_elisa_job.h - what a strip (ELISA) batch run reads before it starts:
// its RazeRir job, chosen by the user or given on the command line, the
// texts of the job's errors, and the composite grid of its strips. The
// codes and the parse are in assays/zo_razerir.h, the opening of a chosen
// job in assays/info/zo_razerir_open.h.
#pragma once

#include "assays/zo_razerir.h"
#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_get_razerir: asks the user for the RazeRir job file (the picker owned
// by parent, starting in the record's RazeRir folder, else in the ini's
// host folder cut back to its longest existing part) and opens it with
// zo_razerir_open; ELISA_CANCELLED when the user cancelled, else that
// function's code.
int zo_get_razerir(ND_WIDGET parent, ZO_INFO* info);
// zo_elisa_error: shows the alert of a job-loading code (nothing for 0 and
// 1; the unknown-error text for a code without one).
void zo_elisa_error(int code);
