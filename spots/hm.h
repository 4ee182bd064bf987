// hm.h - what the histology quantification keeps of the image it last
// quantified, for the histogram window.
#pragma once

#include <cstddef>
#include <cstdint>

// hm_bits: the bit depth of the histology image last quantified.
int hm_bits();
// hm_cutoff: the red cutoff grey level of the last quantification.
int hm_cutoff();
// hm_histarray: copies its 256-level grey histogram into out.
void hm_histarray(uint32_t out[256]);
// hm_histmetrics: the cell pixels, the white ones among them, and their
// areas in square millimetres.
void hm_histmetrics(long* total, long* white, double* total_area, double* white_area);
// hm_imagename: the name of the image into out (size bytes, cut short).
void hm_imagename(char* out, size_t size);
