// zo_razerir_open.h - opening a RazeRir job on the information record: the
// road of the job picker and of the "-xrazerir" command line alike.
#pragma once

struct ZO_INFO;

// zo_razerir_open: opens the job file at path: makes the XML, text and
// image output folders of the ini file (ELISA_OUT_FOLDER when one cannot
// be made), parses the job (its code on failure, with the layout database
// traced), keeps the job's folder as the record's RazeRir folder, finds
// the job's img folder (ELISA_NO_IMG_FOLDER when missing) and sets the
// run's name and output paths. ELISA_OK when the run can start.
int zo_razerir_open(const char* path, ZO_INFO* info);
