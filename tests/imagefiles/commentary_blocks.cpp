// The commentary block (annotation objects): one object of every type
// written as the independent writer of make_container_fixtures.py writes
// it, read back from its little- and big-endian files, the byte size of
// each kind of object, Windows texts, and damaged counts refused.

#include "core/kx_mem.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "imagefiles/io_cmmnt.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_wrapp.h"
#include "core/io_name.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes annotation lists to analysis files and reads them back. List builds the records by hand,
// describe() turns a whole list into text, and the tests compare these texts, the exact bytes of
// the file, or the lines a Python checker prints. sample() holds the reference list, whose order
// and values must match the stored fixture files byte for byte. The last test damages a copy of
// that fixture at offsets worked out from the object sizes, so a change to sample() or to the file
// layout has to be carried through to those sums.
const std::string DATA = TARVEX_TEST_DATA;

// List: an annotation list built field by field, freed with the list.
class List {
  public:
    // The head is an empty record that holds no object; the objects start at head->next. tail_ is
    // initialised from head_, so head_ must stay declared before it.
    List() : head_((CM_OBJ*)kx_alloc_msg(sizeof(CM_OBJ))), tail_(head_) {}
    // Frees the head, the objects and what hangs from them with the program's own routine. That is
    // why the records come from kx_alloc_msg and why the class cannot be copied: two lists would
    // free the same records.
    ~List() { ui_illus_list_free(head_); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    CM_OBJ* head() const { return head_; }

    // Appends an object and returns it so that one of the functions below can attach its shape.
    // rect needs four values and a style three; a text must have a style, while other types may
    // pass an empty one and then get no line style. The next, shape and unused style pointers are
    // not set here, so the list relies on zeroed memory from kx_alloc_msg.
    CM_OBJ* add(int32_t type, int32_t color, std::vector<int32_t> rect,
                std::vector<int32_t> style) {
        auto* o = (CM_OBJ*)kx_alloc_msg(sizeof(CM_OBJ));
        o->type = type;
        o->color = color;
        o->x1 = rect[0], o->y1 = rect[1], o->x2 = rect[2], o->y2 = rect[3];
        if (type == COMM_TEXT) {
            o->font_style = (CM_FONT_STYLE*)kx_alloc_msg(sizeof(CM_FONT_STYLE));
            *o->font_style = {style[0], style[1], style[2]};
        } else if (!style.empty()) {
            o->line_style = (CM_LINE_STYLE*)kx_alloc_msg(sizeof(CM_LINE_STYLE));
            *o->line_style = {style[0], style[1], style[2]};
        }
        tail_->next = o;
        tail_ = o;
        return o;
    }
    void text(CM_OBJ* o, int32_t x, int32_t y, const char* text) {
        auto* t = (CM_TEXT*)kx_alloc_msg(sizeof(CM_TEXT));
        t->x = x, t->y = y, t->length = (int32_t)std::strlen(text);
        // The extra byte is for the terminator, which length does not count. It is not written
        // here and relies on the zeroed allocation; describe() reads the text as a C string.
        t->text = (char*)kx_alloc_msg(t->length + 1);
        std::memcpy(t->text, text, (size_t)t->length);
        o->shape = t;
    }
    // Attaches a shape made of plain 32-bit words. The number must suit the type, since describe()
    // reads 3 words for a circle, 5 for a grid and 4 for the others.
    void words(CM_OBJ* o, std::vector<int32_t> w) {
        auto* p = (int32_t*)kx_alloc_msg((long)(w.size() * sizeof(int32_t)));
        std::memcpy(p, w.data(), w.size() * sizeof(int32_t));
        o->shape = p;
    }
    static ND_POINT* points(std::vector<ND_POINT> p) {
        // No points means a null pointer beside a count of 0, not an empty allocation.
        if (p.empty()) return nullptr;
        auto* a = (ND_POINT*)kx_alloc_msg((long)(p.size() * sizeof(ND_POINT)));
        std::memcpy(a, p.data(), p.size() * sizeof(ND_POINT));
        return a;
    }
    // Serves types 3, 4 and 9, the ones describe() reads as CM_POLY. A free curve has its own
    // record without is_open.
    void poly(CM_OBJ* o, int32_t is_open, std::vector<ND_POINT> p) {
        auto* s = (CM_POLY*)kx_alloc_msg(sizeof(CM_POLY));
        s->count = (int32_t)p.size();
        s->points = points(p);
        s->is_open = is_open;
        o->shape = s;
    }
    void free_curve(CM_OBJ* o, std::vector<ND_POINT> p) {
        auto* s = (CM_FREE*)kx_alloc_msg(sizeof(CM_FREE));
        s->count = (int32_t)p.size();
        s->points = points(p);
        o->shape = s;
    }

  private:
    CM_OBJ* head_;
    CM_OBJ* tail_;
};

// sample: the objects of make_container_fixtures.py's OBJECTS.
void sample(List& l) {
    l.text(l.add(0, 9, {19, 30, 80, 52}, {1, 1, 0}), 20, 30, "Gel 7");
    l.words(l.add(1, 0, {9, 4, 31, 21}, {0, 0, 0}), {10, 20, 30, 5});
    l.words(l.add(2, 5, {39, 39, 61, 61}, {1, 0, 0}), {50, 50, 10});
    l.poly(l.add(3, 3, {-2, -1, 35, 65}, {2, 0, 0}), 1, {{1, 2}, {30, 40}, {5, 60}});
    l.poly(l.add(4, 4, {99, 99, 151, 151}, {0, 0, 0}), 0,
           {{100, 100}, {150, 100}, {150, 150}, {100, 150}});
    l.words(l.add(5, 1, {2, 7, 8, 53}, {1, 0, 3}), {5, 10, 5, 50});
    l.words(l.add(6, 2, {9, 9, 31, 31}, {0, 0, 1}), {10, 10, 30, 30});
    l.free_curve(l.add(7, 6, {6, 6, 44, 34}, {3, 0, 0}), {{10, 10}, {20, 30}, {40, 12}});
    l.words(l.add(8, 7, {-1, -1, 41, 21}, {0, 0, 0}), {0, 0, 40, 20, 2});
    l.poly(l.add(9, 3, {0, 0, 0, 0}, {0, 0, 0}), 0, {{7, 8}, {9, 10}});
    l.words(l.add(10, 8, {17, 2, 63, 28}, {2, 0, 1}), {60, 5, 20, 25});
    // The last object has neither style nor shape, which covers the smallest record of 32 bytes.
    l.add(12, 0, {1, 2, 3, 4}, {});
}

// describe: every field of every object after head, as text, so that two
// lists compare in one assertion and a difference shows where it is.
std::string describe(const CM_OBJ* head) {
    std::string s;
    auto num = [&](long v) { s += std::to_string(v) + " "; };
    // Starts after the head, and a null head gives the empty string just as a list without objects
    // does.
    for (const CM_OBJ* o = head ? head->next : nullptr; o; o = o->next) {
        num(o->type), num(o->color), num(o->x1), num(o->y1), num(o->x2), num(o->y2);
        if (o->font_style)
            s += "font ", num(o->font_style->font), num(o->font_style->style),
                num(o->font_style->size);
        if (o->line_style)
            s += "line ", num(o->line_style->width), num(o->line_style->style),
                num(o->line_style->ends);
        const void* sh = o->shape;
        if (!sh)
            s += "no shape";
        else if (o->type == COMM_TEXT) {
            auto* t = (const CM_TEXT*)sh;
            num(t->x), num(t->y), num(t->length);
            s += std::string("\"") + (t->text ? t->text : "(null)") + "\"";
        } else if (o->type == 3 || o->type == 4 || o->type == 9 || o->type == COMM_FREE) {
            // The count and points sit in two different records, so the cast has to follow the
            // type. Reading a free curve as CM_POLY would use the wrong layout.
            int32_t n =
                o->type == COMM_FREE ? ((const CM_FREE*)sh)->count : ((const CM_POLY*)sh)->count;
            const ND_POINT* p =
                o->type == COMM_FREE ? ((const CM_FREE*)sh)->points : ((const CM_POLY*)sh)->points;
            num(n);
            if (o->type != COMM_FREE) s += "open ", num(((const CM_POLY*)sh)->is_open);
            for (int32_t i = 0; i < n; i++)
                num(p[i].x), num(p[i].y);
        } else {
            // The remaining shapes are read as bare words, so a type with another word count needs
            // its own case here or the loop would miss words or run past the shape.
            int words = o->type == COMM_CIRCLE ? 3 : o->type == COMM_GRID ? 5 : 4;
            for (int i = 0; i < words; i++)
                num(((const int32_t*)sh)[i]);
        }
        s += "\n";
    }
    return s;
}

// read_commentary: the objects of the analysis file beside path ("" when
// it cannot be read).
std::string read_commentary(const std::string& path) {
    ANALYSIS_ITEM** got = nullptr;
    // A failed read returns -1, so the loop does not run and the result stays empty. An empty list
    // gives the same text; a test that must tell them apart has to look at the alerts or the
    // return value.
    int n = io_read_app(path.c_str(), AP_TARVEX, &got);
    std::string s;
    for (int i = 0; i < n; i++)
        if (got[i]->analysis_type == AT_COMMENTARY) s = describe((CM_OBJ*)got[i]->analysis_ptr);
    io_free_item_list(got, n);
    return s;
}

TEST(Commentary, EveryTypeWrittenAsTheIndependentWriterAndReadBack) {
    List l;
    sample(l);
    TempDir dir;
    ItemList items({{AT_COMMENTARY, l.head()}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), items.get(), 1, AP_TARVEX), 0);
    EXPECT_EQ(read_file(dir.file("img.zo")), read_file(DATA + "/commentary_ii.zo"));
    // The block starts at byte 48 and holds 773 bytes, which makes the file 821 long. The 773 is
    // the sum of the twelve objects: 65 + 60 + 56 + 80 + 88 + 60 + 60 + 76 + 64 + 72 + 60 + 32.
    EXPECT_EQ(python_check({dir.file("img.zo")}), "file 821 II 1\ntoken 39 48 773 1 12\nend 0\n");

    const std::string want = describe(l.head());
    EXPECT_EQ(read_commentary(dir.file("img")), want);
    EXPECT_EQ(read_commentary(DATA + "/commentary_ii"), want);
    EXPECT_EQ(read_commentary(DATA + "/commentary_mm"), want);
}

TEST(Commentary, ByteSizesOfObjects) {
    // An object takes 32 bytes, a style 12 more, and the shape follows. A box is 44 + 16 = 60, a
    // text 44 + 16 + 5 characters = 65, a polygon 44 + 12 + 3 x 8 = 80, and a free curve 44 + 8 +
    // 3 x 8 = 76.
    const struct {
        const char* what;
        void (*make)(List&);
        uint32_t bytes;
    } cases[] = {
        {"BOX",
         [](List& l) {
             l.words(l.add(1, 0, {0, 0, 0, 0}, {0, 0, 0}), {1, 2, 3, 4});
         },
         60},
        {"TEXT of 5",
         [](List& l) {
             l.text(l.add(0, 0, {0, 0, 0, 0}, {0, 0, 0}), 1, 2, "abcde");
         },
         65},
        {"POLY of 3",
         [](List& l) {
             l.poly(l.add(4, 0, {0, 0, 0, 0}, {0, 0, 0}), 0, {{1, 1}, {2, 2}, {3, 3}});
         },
         80},
        {"FREE of 3",
         [](List& l) {
             l.free_curve(l.add(7, 0, {0, 0, 0, 0}, {0, 0, 0}), {{1, 1}, {2, 2}, {3, 3}});
         },
         76},
        {"CIRCLE",
         [](List& l) {
             l.words(l.add(2, 0, {0, 0, 0, 0}, {0, 0, 0}), {1, 2, 3});
         },
         56},
        {"GRID",
         [](List& l) {
             l.words(l.add(8, 0, {0, 0, 0, 0}, {0, 0, 0}), {1, 2, 3, 4, 5});
         },
         64},
        {"unknown type",
         [](List& l) {
             l.add(11, 0, {0, 0, 0, 0}, {});
         },
         32},
        {"no objects", [](List&) {}, 0},
    };
    for (const auto& c : cases) {
        List l;
        c.make(l);
        TempDir dir;
        ItemList items({{AT_COMMENTARY, l.head()}});
        ASSERT_EQ(io_write_app(dir.file("img").c_str(), items.get(), 1, AP_TARVEX), 0) << c.what;
        // Each case makes one object, except the last, whose block has length 0 and count 0.
        uint32_t count = c.bytes ? 1 : 0;
        EXPECT_EQ(python_check({dir.file("img.zo")}),
                  "file " + std::to_string(48 + c.bytes) + " II 1\ntoken 39 48 " +
                      std::to_string(c.bytes) + " 1 " + std::to_string(count) + "\nend 0\n")
            << c.what;
        ANALYSIS_ITEM** got = nullptr;
        ASSERT_GE(io_read_app(dir.file("img").c_str(), AP_TARVEX, &got), 1) << c.what;
        EXPECT_EQ(describe((CM_OBJ*)got[0]->analysis_ptr), describe(l.head())) << c.what;
        if (!count) {
            EXPECT_EQ(got[0]->analysis_ptr, nullptr) << "a list of no objects reads as none";
        }
        io_free_item_list(got, 1);
    }
    // a five-character text stores length 5 and the five characters, no terminator
    List l;
    l.text(l.add(0, 0, {0, 0, 0, 0}, {0, 0, 0}), 1, 2, "abcde");
    TempDir dir;
    ItemList items({{AT_COMMENTARY, l.head()}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), items.get(), 1, AP_TARVEX), 0);
    // 48 bytes come before the block and 60 before the characters. Taking the rest of the file
    // also proves that nothing follows them.
    EXPECT_EQ(read_file(dir.file("img.zo")).substr(48 + 60), "abcde");
}

TEST(Commentary, LabelsKeepTheirZeroPaddingAndWindowsTextsAreConverted) {
    open_texts(); // a label is measured in its font
    IH_IMAGE image{};
    ASSERT_NE(ui_illus_pub_obj_createDAS(&image, 60, "Patient: Ana \xC3\xB3", 3, 10, 20), nullptr);
    TempDir dir;
    ItemList items({{AT_COMMENTARY, image.cm_obj_list_head}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), items.get(), 1, AP_TARVEX), 0);
    // The visible text is only 15 bytes, but all 60 bytes of the label are stored after the 60
    // fixed ones, so its length field covers the zero padding.
    EXPECT_EQ(read_file(dir.file("img.zo")).size(), 48u + 60 + 60);
    EXPECT_EQ(read_commentary(dir.file("img")), describe(image.cm_obj_list_head));
    // The objects belong to the image here, not to a List, so they are released through it.
    ui_illus_reset(&image);

    // "5 µm" from Windows, length 4 there, 5 bytes of UTF-8 here
    EXPECT_EQ(read_commentary(DATA + "/commentary_1252"),
              "0 3 0 0 0 0 font 0 0 2 40 50 5 \"5 \xC2\xB5m\"\n");
}

TEST(Commentary, MissingListHeadIsNotWritten) {
    // The item has no list head at all, which the writer reports as an error. A head without
    // objects is different: it is written as a block with count 0.
    ANALYSIS_ITEM item{AT_COMMENTARY, nullptr, nullptr};
    analysis_token token{};
    TempDir dir;
    ND_FILE* f = FILE_New(dir.file("x").c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_WRITE, ND_BINARY));
    EXPECT_EQ(io_wr_commentary(f, &item, &token), IO_MISSING);
    ndcore_file_free(f);
}

TEST(Commentary, DamagedCountsAreRefused) {
    open_texts();
    const std::string good = read_file(DATA + "/commentary_ii.zo");
    // where the words of the first TEXT, POLY and FREE objects lie
    const long block = 48, text_length = block + 44 + 8;
    // Skips the text (65), the box (60) and the circle (56), then the 44 bytes before the open
    // polygon's count: byte 273.
    const long poly_count = block + 65 + 60 + 56 + 44;
    // Goes back to the start of the open polygon, then over it (80), the closed one (88) and two
    // objects of 60, and 44 bytes into the free curve: byte 561.
    const long free_count = poly_count - 44 + 80 + 88 + 60 + 60 + 44;
    // Offset 44 holds the number of objects and offset 36 the byte length of the block. The large
    // values also test the arithmetic: 0x10000000 points of 8 bytes make 0x80000000, more than a
    // signed 32-bit number holds.
    const struct {
        const char* what;
        long offset;
        uint32_t value;
    } cases[] = {
        {"one object more than the block holds", 44, 13},
        {"the largest count", 44, 0xFFFFFFFFu},
        {"a text longer than the block", text_length, 0x7FFFFFFF},
        {"a negative text length", text_length, 0xFFFFFFFFu},
        {"a negative point count", poly_count, 0x80000000u},
        {"a point count beyond the block", poly_count, 0x10000000},
        {"a curve beyond the block", free_count, 1000},
        {"a block shorter than its objects", 36, 700},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("img.zo"), good);
        put_u32(dir.file("img.zo"), c.offset, c.value);
        // The file is cut to match the shorter length, so the block still ends with the file. Its
        // 700 bytes stop inside the eleventh object, which runs from 681 to 741.
        if (c.offset == 36) cut_file(dir.file("img.zo"), 48 + 700);
        ANALYSIS_ITEM** got = nullptr;
        // Must come before the read, which raises the alert that alert_shown() then returns.
        expect_alert();
        EXPECT_EQ(io_read_app(dir.file("img").c_str(), AP_TARVEX, &got), -1) << c.what;
        EXPECT_EQ(got, nullptr);
        EXPECT_NE(alert_shown().find("is damaged"), std::string::npos) << c.what;
    }
    // a count of 0: no list, whatever the block holds
    TempDir dir;
    write_file(dir.file("img.zo"), good);
    put_u32(dir.file("img.zo"), 44, 0);
    EXPECT_EQ(read_commentary(dir.file("img")), "");
    // An empty text alone could also mean a refused read; the absence of an alert shows that a
    // count of 0 was accepted.
    EXPECT_TRUE(ndtest_alerts().empty());
}

} // namespace
