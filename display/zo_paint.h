// zo_paint.h - the overlay painters of the analysis modes.
#pragma once

// zo_colony_set_circles: colonies are drawn as circles (1) or normally (0).
void zo_colony_set_circles(int flag);
