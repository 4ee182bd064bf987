// ad_bnd.h - the Add Bands panel ("ad_bnd"): while bands are added by
// clicks in lanes, it shows the instructions, a Done button and a toggle
// that has every band added by a click quantified at once.
#pragma once

// zo_add_band_quant_on: 1 while the panel is open with its quantify toggle
// on; 0 when the toggle is off or the panel is closed. The band click
// handler quantifies a new band when it is 1.
int zo_add_band_quant_on();
