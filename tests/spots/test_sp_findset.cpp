// The finder settings words and the standards undo stack: the halves of
// the packed words (with the colony defaults for stored zeros), and the
// stack's order and its bound (the oldest entry dropped).

#include "spots/sp_findset.h"
#include "spots/sp_stdundo.h"
#include "spots/td_find.h"

#include <gtest/gtest.h>

namespace {

// The low 16 bits of the size word hold min_size and the high 16 filter_width; the intensity word
// holds min_intensity and min_width in the same way. So 8 | 5 << 16 = 327688 unpacks to 8 and 5.
TEST(SpFindSet, WordsUnpackIntoTheirHalves) {
    struct Case {
        const char* what;
        int32_t size_word, intensity_word;
        int colony;
        int min_size, filter_width, min_intensity, min_width;
    } cases[] = {
        {"2-D", 8 | 5 << 16, 30 | 12 << 16, 0, 8, 5, 30, 12},
        {"2-D zeros stay zeros", 8, 30, 0, 8, 0, 30, 0},
        {"colony zeros read 3 and 6", 8, 30, 1, 8, 3, 30, 6},
        {"colony values kept", 8 | 9 << 16, 30 | 40 << 16, 1, 8, 9, 30, 40},
        {"top bit: unsigned halves", (int32_t)0xFFFF0001u, (int32_t)0x8000FFFFu, 0, 1, 65535, 65535,
         32768},
    };
    for (const Case& c : cases) {
        SPOT_FIND_SETTINGS st{};
        // Set beforehand to show that unpacking leaves the fields outside the two words alone.
        st.rack_type = 7;
        st.quantify = 1;
        sp_findset_unpack(c.size_word, c.intensity_word, c.colony, &st);
        EXPECT_EQ(st.min_size, c.min_size) << c.what;
        EXPECT_EQ(st.filter_width, c.filter_width) << c.what;
        EXPECT_EQ(st.min_intensity, c.min_intensity) << c.what;
        EXPECT_EQ(st.min_width, c.min_width) << c.what;
        EXPECT_EQ(st.rack_type, 7) << c.what;
        EXPECT_EQ(st.quantify, 1) << c.what;
        // Colony rows are left out because a default cannot be packed back: a stored 0 read as 3
        // would give 8 | 3 << 16, not 8. The top-bit row does come through here, its min_size
        // being 1.
        if (!c.colony && c.min_size < 65535) {
            int32_t a = 0, b = 0;
            sp_findset_pack(&st, &a, &b);
            EXPECT_EQ(a, c.size_word) << c.what;
            EXPECT_EQ(b, c.intensity_word) << c.what;
        }
    }
}

TEST(SpUndo, LastInFirstOutAndTheOldestDroppedWhenFull) {
    // The stack is shared state with no handle, so entries left by earlier code would upset the
    // counts below.
    sp_undo_clear();
    SP_UNDO top{};
    EXPECT_EQ(sp_undo_top(&top), 0);
    EXPECT_EQ(sp_undo_pop(), 0);
    for (int i = 0; i < SP_UNDO_MAX; i++)
        EXPECT_EQ(sp_undo_push({SP_UNDO_MW, i, -i}), i + 1);
    // the 713th drops the first
    EXPECT_EQ(sp_undo_push({SP_UNDO_BOTH, 9999, 1}), SP_UNDO_MAX);
    ASSERT_EQ(sp_undo_top(&top), 1);
    EXPECT_EQ(top.kind, SP_UNDO_BOTH);
    EXPECT_EQ(top.x, 9999);
    // Popping down to empty leaves in last the x of the deepest entry. Entries were pushed with x
    // = 0, 1, 2 and so on, so 1 shows that exactly one was dropped, from the bottom.
    int last = -1;
    while (sp_undo_top(&top)) {
        last = top.x;
        sp_undo_pop();
    }
    EXPECT_EQ(last, 1) << "entry 0 should be the one dropped";
    EXPECT_EQ(sp_undo_count(), 0);
}

} // namespace
