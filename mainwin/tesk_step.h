// tesk_step.h - what the imports use of the Tesk batch engine.
#pragma once

#include "mainwin/tesk_plan.h"

// S_tesk_ptr: the current batch plan, one of the information record's four;
// null before the engine chose one.
extern TESK_PLAN* S_tesk_ptr;

// tesk_color: the colour channel the current batch plan prescribes for
// colour images, 1..4 (1..3 the first to third colour component, 4 all
// combined); 0 outside a batch run or when the plan has no choice.
int tesk_color();
