// tesk_step.h - the Tesk step engine as the commands see it: handing on to
// the next op of a batch run, ending a run, and the colour channel a run
// prescribes for colour images.
#pragma once

// tesk_dispatch: the command or panel whose op a batch run ran has
// finished: runs the next op. Nothing happens when no run goes on.
// last_op names what finished ("Open", "TIFF", ...) for the trace only.
void tesk_dispatch(const char* last_op);

// tesk_cancel: ends the batch run that goes on (a command that replaces the
// image failed or was cancelled, or the user refused a step). Nothing
// happens when no run goes on.
void tesk_cancel();

// tesk_control: pauses (bPause 1) or resumes (0) the step engine: while it
// is paused tesk_dispatch runs nothing; a new op list resumes it too.
// Panels that run the engine's commands themselves pause it around them.
void tesk_control(int bPause);

// tesk_color: the colour channel the current batch plan prescribes for
// colour images: 0 outside a run; in a run by the plan's color_choice,
// 1 -> 1, 2 -> 2, 3 -> 3 (the first to third colour component), 0 -> 4
// (all combined), anything else 0 (the user is asked).
int tesk_color();

// s_iElisaDots: the number of dots of the current strip's layout; written
// by the JPEG import of a strip run.
extern int s_iElisaDots;

// s_bDASTeskSpecialDone: set when a strip run's step found every image
// already done and ended the run; the open composite is then finished by
// the strip grid's Define.
extern int s_bDASTeskSpecialDone;
