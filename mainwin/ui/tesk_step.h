// tesk_step.h - the Tesk step engine: walks a run's op list (tesk_ops.h)
// over the images of the run, one op at a time, by sending each op's menu
// command to the command dispatcher; the command, or the panel it opens,
// calls tesk_dispatch again when its work is done. Also the control
// operations the commands and panels that take part in runs use: advance,
// cancel, wait, pause, the strip grid's restart, the colour channel, the
// waits between images and the cleaning of the analysis before the next
// image.
#pragma once

#include <cstddef>

#include <cstdint>

struct ZO_INFO;

// s_iTeskDispatchLevel: the depth of nested tesk_dispatch calls; -1 when
// none runs, never below -1. s_bTeskPause: while set, tesk_dispatch runs
// nothing. s_bDASTeskSpecialDone: set by a step that found every image of
// the run done (the run ended there); cleared by every step.
extern int32_t s_iTeskDispatchLevel;
extern int32_t s_bTeskPause;
extern int32_t s_bDASTeskSpecialDone;

// tesk_dispatch: runs the next op of the run: a command through the
// dispatcher (after the op's help text), or, after the report of an image
// (after its last op when the plan has no report; a run on the image
// already open then ends), prepares the next image (its name and index) and waits between images as
// the plan's ucDelay says (0 until the next call; 1 polling for the results
// file; 2 none; 3 to 6 10 s to 5 min; any other value cancels the run).
// With ucDelay 2 to 6 and images the run obtains itself (a first op other
// than Already) the first op of the next image is queued on the event
// loop, so the run goes on by itself. The run ends after the last image.
// Nothing happens when no run goes on (the help panel is closed) or while
// the engine is paused. last_op names what finished ("Start", "Open",
// "Band Edit done", ...); it is only traced.
void tesk_dispatch(const char* last_op);

// tesk_not_written: a file of the run going on could not be written (a
// strip's picture, the run's composite): traced now, and said together
// with the others in an error alert when the run's last image is done, so
// that such a run never ends as if it had done all it was to do. Outside a
// run only traced.
void tesk_not_written(const char* path);

// tesk_advance: skips the rest of the current image: the next step goes on
// with the next image (or ends the run after the last one). caller is
// traced.
void tesk_advance(const char* caller);

// tesk_cancel: ends the run that goes on with an information alert naming
// the kind of run ("TeskResult 1-D canceled", ... with the progress "while
// processing n of m images" where the run has gone past its first image),
// empties the op list and closes the help panel; in strip and NSF
// installations hides the DAS panel. Outside a run only the panels are
// closed.
void tesk_cancel();
// tesk_run_pending: 1 while a run goes on, or while the DAS panel of a
// strip or NSF run past its last image still offers its Stop or Report:
// a start of another run that does not go through leaves it as it is.
int tesk_run_pending();
// tesk_report_unwritten: the report of the run's last image could not
// write the run's results (the caller said which file), or the report run
// could not open the composite because the image open was kept (the user
// cancelled its save question): the run ends there, without the cancel
// alert, and a strip installation's DAS panel keeps offering Report (not
// Stop nor Manual after a report run), so that the run is reported again
// once the cause is gone rather than run again. Nothing outside a run.
void tesk_report_unwritten(const char* caller);
// tesk_cancel_text: the text of that alert for the plan S_tesk_ptr points
// at (the kind of run alone when there is none), into text (size bytes).
void tesk_cancel_text(char* text, size_t size);

// tesk_wait: the run waits for its next call to start the current image
// again from its first op; the help panel closes.
void tesk_wait();

// tesk_control: pauses (bPause 1) or resumes (0) the step engine: while it
// is paused tesk_dispatch runs nothing; a new op list resumes it too.
// Panels that run the engine's commands themselves pause it around them.
void tesk_control(int bPause);

// tesk_dasgrid_restart: the manual strip grid is done: the run goes on
// with the op after the grid (op 2) as a blot run.
void tesk_dasgrid_restart();

// tesk_color: the colour channel the current batch plan prescribes for
// colour images: 0 outside a run; in a run by the plan's color_choice,
// 1 -> 1, 2 -> 2, 3 -> 3 (the first to third colour component), 0 -> 4
// (all combined), anything else 0 (the user is asked).
int tesk_color();

// tesk_delay: waits between two images by ucDelay (low 8 bits): 3 one
// step, 4 three, 5 six, 6 thirty steps of 10 s, each announced in the
// status line; any other value does not wait. Blocks the GUI thread.
void tesk_delay(int ucDelay);

// tesk_polling: waits for the results file of a run another program picks
// up (ini TeskPolling): up to 30 tries, 10 s before each, announced in the
// status line. 0 when the file was found and removed; 1 when it never came
// or could not be removed. Blocks the GUI thread.
int tesk_polling();

// tesk_clean: empties the analysis of the current analysis mode so that
// the next image starts without one: bands and lanes (with a fresh empty
// standards list for the first tier), the 2-D spots with their region,
// index and standards, the colonies and their index, or the blot grid.
// Marks the image edited. A block that cannot be made is traced and left
// null.
void tesk_clean(ZO_INFO* info);

// TESK_SLEEPER: the one wait of the engine (milliseconds). tesk_set_sleeper
// replaces it (null puts the real sleep back) and returns the previous one;
// tests count the waits without waiting.
using TESK_SLEEPER = void (*)(int milliseconds);
TESK_SLEEPER tesk_set_sleeper(TESK_SLEEPER sleeper);
