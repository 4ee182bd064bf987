// io_wbst.h - the image state of program kind 407 (block type 49). The
// system reads and writes it so that an analysis file of that program keeps
// it, but never makes or applies one: its fields belong to the other
// program and carry no meaning here. Reached through the container's
// dispatch (io_blocks.cpp); the layout is in io_wbst.cpp.
#pragma once

#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// Text fields are one byte longer in memory than on disk, so that every
// field keeps all its bytes and is still terminated.
enum { WB_TEXT = 256, WB_NAME = 20, WB_RECORD = 1432 };

// WB_IMG_STATE: the fields in the order of the block. Groups 2 to 9 are
// optional on disk; one that is absent reads as zeros and empty texts.
struct WB_IMG_STATE {
    int32_t words_a[9];                  // words 1-9
    int16_t shorts[2];                   // two short words
    int32_t words_b[13];                 // words 10-22
    char strings_a[3][WB_TEXT + 1];      // strings 1-3
    int32_t words_c[19];                 // words 23-41
    char names_a[3][WB_NAME + 1];        // short names 1-3
    char string_d[WB_TEXT + 1];          // string 4
    int32_t words_d[3];                  // words 42-44
    unsigned char records[4][WB_RECORD]; // copied as they are, never byte-swapped
    char names_b[8][WB_NAME + 1];        // short names 4-11
    int32_t num_lane_names;              // n
    char** lane_names;                   // n texts of WB_NAME + 1 bytes (kx_alloc_msg each)
    // group 1
    int32_t g1_word;
    double g1_reals[4];
    char g1_text[WB_TEXT + 1];
    int32_t g1_words[3];
    // group 2
    char g2_texts[7][WB_TEXT + 1];
    int32_t g2_word;
    // group 3
    int32_t g3_word;
    // group 4
    char g4_text[WB_TEXT + 1];
    int32_t g4_word;
    // group 5
    char g5_texts[4][WB_TEXT + 1];
    // group 6
    int32_t g6_word;
    char g6_text[WB_TEXT + 1];
    // group 7
    int32_t g7_words[3];
    // group 8
    char g8_text[WB_TEXT + 1];
    // group 9
    char g9_text[WB_TEXT + 1];
};

// WB_LANE_NAMES_MAX: lane names a block may hold (far beyond any plate).
constexpr int32_t WB_LANE_NAMES_MAX = 100000;

// io_wbst_size: bytes of the block written for n lane names.
long io_wbst_size(int32_t n);

// io_wr_wb_img_state: sets the token's version 3 and record_count 0 and
// writes the item's WB_IMG_STATE (11,328 + 20n bytes). IO_OK, also with
// nothing written when the item holds no record; IO_NO_MEMORY when no
// buffer can be had; IO_WRITE_FAILED on a short write; IO_MISSING for a null
// item or token.
int io_wr_wb_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);

// io_rd_wb_img_state: reads the block of token (big-endian numbers when swap
// is 1) into a new WB_IMG_STATE in item->analysis_ptr (freed with
// io_release_wb_img_state). Everything through group 1 is required; each
// later group is read when the block goes on where it starts. IO_OK;
// IO_SHORT_READ when a required part, or a group that starts inside the
// block, runs past its end, or the lane-name count is negative or larger
// than the block; IO_NO_MEMORY; IO_MISSING for a null argument.
int io_rd_wb_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);

// io_release_wb_img_state: frees the record of item with its lane names and
// clears the item's pointers.
void io_release_wb_img_state(ANALYSIS_ITEM* item);
