// zo_elisa_job.h - what a strip (ELISA) batch run reads before it starts:
// its RazeRir job, chosen by the user or given on the command line, the
// check of its files' dates, and the composite grid of its strips.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// ELISA_ERR: the results of reading a job; every other value is an error
// that zo_elisa_error explains.
enum ELISA_ERR { ELISA_OK = 0, ELISA_CANCELLED = 1 };

// zo_get_razerir: asks the user for the RazeRir job file (owned by parent)
// and reads it; an ELISA_ERR code.
int zo_get_razerir(ND_WIDGET parent, ZO_INFO* info);
// xml_parseRazeRir: reads the RazeRir job file at path; an ELISA_ERR code.
int xml_parseRazeRir(const char* path);
// zo_elisa_error: shows the message of a job-reading error code.
void zo_elisa_error(int code);
// zo_elisa_check_filedates: warns when the job's files look out of date;
// 0 when the user then cancelled, 1 to go on.
int zo_elisa_check_filedates();
// zo_elisa_compositeini: sets up the composite grid of a run of images
// strips; 1 when it was set up, so that each strip is added to it.
int zo_elisa_compositeini(int images);
