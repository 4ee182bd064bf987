// ui_tools.h - the tools window: the slice, surface-plot, histogram, print
// and crop tools and the annotation palette.
#pragma once

// ui_tools_annotating: 1 while the annotation palette is open.
int ui_tools_annotating();
