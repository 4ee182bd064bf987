// block_samples.h - the sample records of the analysis-block tests: one
// record set for every block type the program writes, with the values
// data/make_block_fixtures.py encodes, and the checks that a list read back
// holds them as the readers give them back (selection bits cleared,
// inactive markers dropped, spots in bin order, unstored fields at their
// defaults).
#pragma once

#include "assays/bl_coord.h"
#include "calibration/std_list.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_region.h"
#include "imagefiles/io_vy.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_bkgd.h"

#include <string>
#include <vector>

// BLOCK_ORDER: the types of the sample list, in the order of the fixtures.
extern const std::vector<int> BLOCK_ORDER;

// SampleBlocks: the sample records (owned) and a writer's item list over
// them in BLOCK_ORDER.
class SampleBlocks {
  public:
    SampleBlocks();
    ~SampleBlocks();
    SampleBlocks(const SampleBlocks&) = delete;
    SampleBlocks& operator=(const SampleBlocks&) = delete;
    ANALYSIS_ITEM** items() const { return list_; }
    int count() const { return (int)BLOCK_ORDER.size(); }
    // item: the item of type in the list (null when none).
    ANALYSIS_ITEM* item(int type) const;

    BLOT_HDR blot_hdr{};
    std::vector<BLOT_CELL> blot_cells;
    IMG_BACKGROUND back{};
    int32_t back_values[64]{};
    REGION_HDR spot_region_hdr{};
    SPOT_REGION* spot_regions = nullptr; // head, one region
    REGION_HDR plate_hdr{};
    SPOT_REGION* plates = nullptr; // head, two plates
    SPOT_HDR spots_hdr{};
    SPB_BIN* spots = nullptr;    // three spots
    SPB_BIN* colonies = nullptr; // none, and no header
    STD_LIST_SET std_sets[3]{};  // of 33, 38 and 45
    STDLIST* std_lists[4]{};     // 33; 38 MW and pI; 45
    LANE_HDR lane_hdr{};
    LANE* lanes = nullptr; // head, two lanes
    SPOT_HDR bands_hdr{};
    SPOT* bands = nullptr;     // head, two bands
    std::vector<JW_REGION> jw; // head and two regions, linked
    VY_IMG_STATE vy{};

  private:
    ANALYSIS_ITEM** list_ = nullptr;
};

// expect_sample_blocks: the list read from a file of the samples holds
// every block of BLOCK_ORDER with the samples' values.
void expect_sample_blocks(ANALYSIS_ITEM** list, int n, const SampleBlocks& want);
// The same for one item of each kind.
void expect_blot(const ANALYSIS_ITEM* item, const SampleBlocks& want);
void expect_background(const ANALYSIS_ITEM* item, const SampleBlocks& want);
void expect_regions(const ANALYSIS_ITEM* item, const REGION_HDR& hdr, const SPOT_REGION* head);
void expect_spots(const ANALYSIS_ITEM* item, const SampleBlocks& want);
void expect_lanes(const ANALYSIS_ITEM* item, const SampleBlocks& want);
void expect_bands(const ANALYSIS_ITEM* item, const SampleBlocks& want);
void expect_vy(const ANALYSIS_ITEM* item, const VY_IMG_STATE& want);

// same_region / same_spot / same_band / same_lane: the fields a block
// stores are equal (a's selection bits are those written, b's those held).
void expect_same_region(const SPOT_REGION* got, const SPOT_REGION* want);
void expect_same_spot(const SPOT* got, const SPOT* want);
void expect_same_band(const SPOT* got, const SPOT* want);
void expect_same_lane(const LANE* got, const LANE* want);
// expect_same_std_list: a standards list stored and read back: its methods
// and texts, and its active markers in order, unselected, without row or links.
void expect_same_std_list(const STDLIST* got, const STDLIST* want);

// read_zo: the items of an analysis file ("" root: the path names the
// ".zo" file), or an empty vector with a test failure when it cannot be
// read. free_items frees what it returned.
std::vector<ANALYSIS_ITEM*> read_zo(const std::string& path);
void free_items(std::vector<ANALYSIS_ITEM*>& items);
// python_blocks: the lines of container_check.py for the file that begin
// with "block".
std::string python_blocks(const std::string& path);

// list_length: the number of records after a list head.
template <typename T> int list_length(const T* head) {
    int n = 0;
    for (const T* p = head ? head->next : nullptr; p; p = p->next)
        n++;
    return n;
}
