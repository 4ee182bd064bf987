// kx_ltr.h - one-letter labels of grid rows and columns.
#pragma once

// kx_ltr: the label of index into out (2 bytes): 0..25 "A".."Z", 26..51
// "a".."z", any other index the empty text.
void kx_ltr(int index, char* out);
