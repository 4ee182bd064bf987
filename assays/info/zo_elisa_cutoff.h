// zo_elisa_cutoff.h - the cut-off a strip of a kit is scored with, from
// the codes the cut-off panel keeps in the information record.
#pragma once

struct ZO_INFO;

// Cut-off codes the panel offers: code c means (100 + 5 c) %.
constexpr int ELISA_CUTOFF_CODE_MAX = 20;

// zo_elisa_cutoff: the cut-off percentage 100 + 5 x code for rack type
// rack: info's IMMCO code for rack type 3, its Mikrogen code for 2, its
// AlphaDia code otherwise. A code outside 0..20 (only a damaged record
// holds one) and a missing record count as code 0 (trace).
int zo_elisa_cutoff(const ZO_INFO* info, int rack);
