// printed_pages.h - what a PostScript print file puts on paper: every page
// rendered by Ghostscript, kept as a PNG under the build tree
// (artifacts/print/<name>.png, or <name>-<n>.png for several pages) for a
// developer to look at, and read back as RGB pixels (from a PPM rendering
// of the same pages, read here without our toolkit) so that a test can find
// where the colours of the printed image landed.
#pragma once

#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// PrintedPage: one page at dpi dots per inch, rows top-down, pixels
// 0xRRGGBB.
struct PrintedPage {
    static constexpr int dpi = 144;
    int width = 0, height = 0;
    // px: a length in points in pixels of the page
    static double px(double points) { return points * dpi / 72.0; }
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[(size_t)y * width + x]; }
};

// PageBox: where the pixels of one colour lie on a page (bounding box,
// inclusive) and how many there are; count 0 when none.
struct PageBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    long count = 0;
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

namespace printed_pages_detail {

inline std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// read_ppm: a binary PPM (P6, maxval 255), comments allowed in the header.
inline bool read_ppm(const std::string& path, PrintedPage* page) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < bytes.size()) {
            char c = bytes[pos];
            if (c == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    pos++;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                if (!t.empty()) break;
                pos++;
            } else {
                t += c;
                pos++;
            }
        }
        return t;
    };
    if (token() != "P6") return false;
    int w = std::atoi(token().c_str()), h = std::atoi(token().c_str());
    if (std::atoi(token().c_str()) != 255 || w <= 0 || h <= 0 || w > 20000 || h > 20000)
        return false;
    pos++; // the one white-space byte before the pixels
    if (bytes.size() - pos < (size_t)w * h * 3) return false;
    page->width = w;
    page->height = h;
    page->rgb.resize((size_t)w * h);
    const auto* p = (const unsigned char*)bytes.data() + pos;
    for (size_t i = 0; i < page->rgb.size(); i++, p += 3)
        page->rgb[i] = ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
    return true;
}

} // namespace printed_pages_detail

// printed_pages: the pages of print file ps; the PNGs are kept as
// artifacts/print/<name>.png (several pages: <name>-1.png, ...). No pages
// when Ghostscript cannot render the file.
inline std::vector<PrintedPage> printed_pages(const std::string& ps, const std::string& name) {
    namespace fs = std::filesystem;
    using printed_pages_detail::shell_quoted;
    std::vector<PrintedPage> pages;
    TempDir tmp;
    const std::string& work = tmp.path();
    const std::string gs =
        "gs -q -dBATCH -dNOPAUSE -dSAFER -r" + std::to_string(PrintedPage::dpi) + " ";
    if (std::system((gs + "-sDEVICE=ppmraw -sOutputFile=" + shell_quoted(work + "/p%d.ppm") + " " +
                     shell_quoted(ps) + " >/dev/null 2>&1")
                        .c_str()) == 0) {
        for (int n = 1; fs::exists(work + "/p" + std::to_string(n) + ".ppm"); n++) {
            PrintedPage page;
            if (!printed_pages_detail::read_ppm(work + "/p" + std::to_string(n) + ".ppm", &page))
                break;
            pages.push_back(std::move(page));
        }
    }
    if (!pages.empty()) {
        std::string dir = TARVEX_BINARY_DIR "/artifacts/print";
        fs::create_directories(dir);
        std::string png = dir + "/" + name + (pages.size() > 1 ? "-%d.png" : ".png");
        if (std::system((gs + "-sDEVICE=png16m -sOutputFile=" + shell_quoted(png) + " " +
                         shell_quoted(ps) + " >/dev/null 2>&1")
                            .c_str()) != 0)
            ADD_FAILURE() << "the page of " << name << " could not be kept as a PNG";
    }
    return pages;
}

// printed_text: the text Ghostscript reads off the print file ps
// (txtwrite), a line for each printed line, its runs of blanks made one
// blank and its ends trimmed; empty lines left out.
inline std::vector<std::string> printed_text(const std::string& ps) {
    using printed_pages_detail::shell_quoted;
    TempDir tmp;
    const std::string txt = tmp.file("text.txt");
    std::vector<std::string> lines;
    if (std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -sOutputFile=" +
                     shell_quoted(txt) + " " + shell_quoted(ps) + " >/dev/null 2>&1")
                        .c_str()) != 0)
        return lines;
    std::ifstream in(txt);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line;
        for (char c : raw) {
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\f';
            if (blank && (line.empty() || line.back() == ' ')) continue;
            line += blank ? ' ' : c;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// one_blank: text with its runs of blanks made one blank and its ends
// trimmed, as printed_text gives a line.
inline std::string one_blank(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// close_to: each channel within tolerance.
inline bool close_to(uint32_t a, uint32_t b, int tolerance) {
    int dr = (int)((a >> 16) & 0xFF) - (int)((b >> 16) & 0xFF);
    int dg = (int)((a >> 8) & 0xFF) - (int)((b >> 8) & 0xFF);
    int db = (int)(a & 0xFF) - (int)(b & 0xFF);
    return std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance;
}

// find_where: the box of the page's pixels for which is(pixel) holds.
template <class Test> PageBox find_where(const PrintedPage& page, Test is) {
    PageBox b;
    b.x0 = page.width;
    b.y0 = page.height;
    for (int y = 0; y < page.height; y++)
        for (int x = 0; x < page.width; x++)
            if (is(page.at(x, y))) {
                b.count++;
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    if (b.count == 0) b = PageBox{};
    return b;
}

// find_colour: the box of the pixels within tolerance of colour.
inline PageBox find_colour(const PrintedPage& page, uint32_t colour, int tolerance = 6) {
    return find_where(page, [&](uint32_t c) { return close_to(c, colour, tolerance); });
}

// find_colours: find_colour of each colour, in one pass over the page.
inline std::vector<PageBox> find_colours(const PrintedPage& page,
                                         const std::vector<uint32_t>& colours, int tolerance = 6) {
    std::vector<PageBox> boxes(colours.size());
    for (PageBox& b : boxes) {
        b.x0 = page.width;
        b.y0 = page.height;
    }
    for (int y = 0; y < page.height; y++)
        for (int x = 0; x < page.width; x++) {
            uint32_t c = page.at(x, y);
            for (size_t i = 0; i < colours.size(); i++)
                if (close_to(c, colours[i], tolerance)) {
                    PageBox& b = boxes[i];
                    b.count++;
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                }
        }
    for (PageBox& b : boxes)
        if (b.count == 0) b = PageBox{};
    return boxes;
}

// find_ink: the box of everything printed on the white paper.
inline PageBox find_ink(const PrintedPage& page) {
    return find_where(page, [](uint32_t c) { return !close_to(c, 0xFFFFFF, 6); });
}

// find_red: the box of the reddish pixels (red well above green and blue).
inline PageBox find_red(const PrintedPage& page) {
    return find_where(page, [](uint32_t c) {
        int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return r > 150 && r - g > 80 && r - b > 80;
    });
}
