// io_sweep.h - sweeping the temporary folder of the files that killed
// processes left there for good.
//
// The report windows show their report from a temporary file of the
// temporary folder (the writeable folder): "tvwNNNNN.tmp", and for a strip
// report of a developer installation also "tvwNNNNN.xml" (an older Tarvex
// named them "tvx"). Their writer holds them from the start, a window
// takes them over and holds them while it lives and deletes them when it
// closes; a process killed leaves them. Start-up sweeps them
// (io_temp_sweep_left); writes elsewhere sweep their own folders
// (io_temp_sweep_due).
#pragma once

// IO_SWEEP_AGE: the seconds a temporary file must have gone unwritten
// before the sweep may take it while another program runs on the folder:
// a day. An older Tarvex gives the same kind of names to short writes that
// hold nothing, and to report files before their window holds them, and a
// hold taken on another machine that shares the folder is not seen here;
// none of these goes a day without a write:
//   - written and then renamed or deleted by the machine alone: the
//     report writers' files, the strip report's XML and its temporary
//     beside it, the replacements written beside files kept in this
//     folder (the ini files, a layout database or a plate layout, charts
//     saved here, an image kept here): seconds, minutes for a large image
//     on a slow share;
//   - waiting on the user: an export's file while its dialog and its file
//     picker are open, a report file while a question comes before its
//     window opens: as long as a dialog is left open in a day.
// When no other program runs on the folder, none of these can be going on,
// and what nobody holds goes whatever its age.
constexpr long IO_SWEEP_AGE = 24L * 60 * 60;

// IO_SWEEP_RUNNING: the file of the temporary folder that every program
// working in it holds, shared, from its first sweep to its end, so that a
// start can tell whether another program runs there.
constexpr const char* IO_SWEEP_RUNNING = "tvxrun.lck";

// io_temp_sweep_left: deletes from folder (null or empty: the temporary
// folder, when one is set) every file that a killed report window (or any
// killed writer of a temporary file) left: a name the program makes
// ("tvw" or "tvx", five digits, ".tmp" or ".xml", and the temporary file of
// an ini file's write, win_profile_is_temp_name: nothing else), held by
// no process (a report window of this or another run holds its files),
// named by no mark of an interrupted image replace in the folder (by its
// root, "tvw12345": the next opening of the image needs what it names),
// whose root has no image beside it ("tvw12345.tvx" in any letters: a
// user's image named like a temporary), and, unless this is the first sweep of the folder
// by a program that alone runs on it, not written for IO_SWEEP_AGE
// seconds. The first sweep of a folder by a process begins the process's
// shared hold of its IO_SWEEP_RUNNING, kept to the process's end. A file
// that cannot be held (a file system without locks) is left, and so is
// anything of such a name that is not a regular file (a link, whatever it
// points to, a folder, a pipe, a device). Never fails:
// the number of files deleted, 0 when the folder cannot be read.
int io_temp_sweep_left(const char* folder = nullptr);
