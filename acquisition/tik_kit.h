// tik_kit.h - the acquisition kit: what the rest of the program reads of
// an image acquired into memory without a file.
#pragma once

// tik_inmemory_bytes: bytes per pixel (1 or 2) of the in-memory image; 0
// when there is none.
int tik_inmemory_bytes();
// tik_inmemory_image: the in-memory image's pixel rows (top first, no
// padding), or null when there is none. The kit keeps them.
unsigned char* tik_inmemory_image();
