// tesk_step.h - what the imports use of the Tesk step engine.
#pragma once

// tesk_color: the colour channel the current batch plan prescribes for
// colour images, 1..4 (1..3 the first to third colour component, 4 all
// combined); 0 outside a batch run or when the plan has no choice.
int tesk_color();

// s_iElisaDots: the number of dots of the current strip's layout; written
// by the JPEG import of a strip run.
extern int s_iElisaDots;
