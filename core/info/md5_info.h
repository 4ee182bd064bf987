// md5_info.h - the information-record watch: MD5 digests of twenty blocks
// of ZO_INFO taken once and compared later, to notice memory overwrites.
// Its only output is the trace. GUI thread only.
//
// Blocks: 0 "Img Int Info", 1 "Img Info", 2 "Image", 3 "Spot Reg",
// 4 "Spot Hdr", 5 "Col Hdr", 6 "Reg Hdr", 7 "Col Regs" (the colony regions
// of the list, in order), 8 "Blot Hdr", 9 "Blot Grid" (rows x columns
// cells), 10 "Lane Hdr" (the band header), 11 "Lanes" (the lane header),
// 12 to 15 the four filter sets, 16 to 19 the four Tesk plans. A record
// that is not there (a null block, no regions, a grid not made yet) is
// digested as the empty message.
#pragma once

struct ZO_INFO;

enum { MD5_INFO_BLOCKS = 20 };

// md5_info_block_name: the trace name of block n, or "" outside 0..19.
const char* md5_info_block_name(int n);

// md5_update_base: takes the reference digest of block n (0..19) of info;
// any other n, or a null info, does nothing.
void md5_update_base(int n, ZO_INFO* info);
// md5_info_init: takes all twenty references, once per run; later calls
// and a null info do nothing.
void md5_info_init(ZO_INFO* info);
// md5_info_check: 1 when any block of info differs from its reference
// (each such block is named in the trace under text), else 0 (also for a
// null info). Takes the references first when they were not taken yet.
// The references stay.
int md5_info_check(const char* text, ZO_INFO* info);
