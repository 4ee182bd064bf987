// zo_logo.h - the splash window shown once when the main window opens.
#pragma once

// zo_logo_show: shows window "zo_logo_win" of module "zo_logo" for 2000 ms,
// centred on the screen, then destroys it. Ini entry Splash holds "face,
// width, height" (blanks or commas between; the face may hold blanks): the
// face of the window's label and the window's size (the resource's size
// for what is not given). An empty entry shows nothing. The title is ini
// Title, or AppTitle when the installation sets it.
void zo_logo_show();
