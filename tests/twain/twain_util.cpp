/*
 * Turns bitmaps and PNM files into one common image form, rows top-down, red first and samples
 * widened to 16 bits, so that a test can compare them with a plain equality. The reference image
 * comes from running the scanimage program and parsing its output, while the flipped and swapped
 * copies let a test prove that this reference can reveal a wrong row or colour order. Device
 * options are set by name through the scanner library's own call table.
 */
#include "tests/twain/twain_util.h"

#include "tests/support/test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds the value from the highest byte down, so the host's byte order does not matter; n may be
// at most 4. The bytes 0x18, 0x00 give 24.
uint32_t le(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; i--)
        v = v << 8 | p[i];
    return v;
}

} // namespace

// On failure out is left untouched. The block stays the caller's to free.
bool read_bitmap(WIN_HGLOBAL dib, BITMAP* out) {
    const size_t size = win_global_size(dib);
    const auto* p = (const uint8_t*)win_global_lock(dib);
    if (!p || size < 40 || le(p, 4) != 40) return false;
    BITMAP b{};
    b.width = (int32_t)le(p + 4, 4);
    b.height = (int32_t)le(p + 8, 4);
    b.bits = (int)le(p + 14, 2);
    b.x_ppm = (int32_t)le(p + 24, 4);
    b.y_ppm = (int32_t)le(p + 28, 4);
    b.palette = (int)le(p + 32, 4);
    // Only uncompressed bitmaps are read.
    if (le(p + 16, 4) != 0 || b.width < 1) return false;
    const int channels = b.bits == 24 || b.bits == 48 ? 3 : 1;
    const int bytes = b.bits / 8 / channels;
    const int rows = b.height < 0 ? -b.height : b.height;
    // Rows are padded to 4 bytes: 5 pixels of 8 bits give (40 + 31) / 32 * 4 = 8.
    const size_t stride = ((size_t)b.bits * b.width + 31) / 32 * 4;
    const size_t start = 40 + 4 * (size_t)b.palette;
    // This check covers the palette as well as the rows, so it must come before either is read.
    if (start + stride * rows > size) return false;
    // a grey palette maps each index to itself
    for (int i = 0; i < b.palette; i++)
        if (le(p + 40 + 4 * i, 4) != ((uint32_t)i * 0x010101u)) return false;
    IMAGE& im = b.image;
    im.width = b.width;
    im.height = rows;
    im.channels = channels;
    im.maxval = bytes == 1 ? 255 : 65535;
    im.samples.resize((size_t)rows * b.width * channels);
    for (int y = 0; y < rows; y++) {
        // A negative height means the top row is stored first; otherwise the rows are taken from
        // the end backwards.
        const uint8_t* row = p + start + stride * (b.height < 0 ? y : rows - 1 - y);
        for (int x = 0; x < b.width; x++)
            for (int c = 0; c < channels; c++) {
                // stored blue, green, red
                const int slot = channels == 3 ? 2 - c : 0;
                im.samples[((size_t)y * b.width + x) * channels + c] =
                    (uint16_t)le(row + ((size_t)x * channels + slot) * bytes, bytes);
            }
    }
    *out = b;
    return true;
}

bool read_pnm(const std::string& bytes, IMAGE* out) {
    size_t pos = 0;
    // Leaves the white space after a token unread, which is why one byte is skipped before the
    // data. At the end of the input it returns what it has, and an empty number becomes 0 and is
    // refused below.
    auto token = [&]() {
        std::string t;
        while (pos < bytes.size()) {
            char c = bytes[pos];
            if (c == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    pos++;
            } else if (std::isspace((unsigned char)c)) {
                if (!t.empty()) break;
                pos++;
            } else {
                t.push_back(c);
                pos++;
            }
        }
        return t;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6") return false;
    IMAGE im;
    im.channels = magic == "P6" ? 3 : 1;
    im.width = std::atoi(token().c_str());
    im.height = std::atoi(token().c_str());
    im.maxval = std::atoi(token().c_str());
    pos++; // the one white space before the data
    if (im.width < 1 || im.height < 1 || pos > bytes.size()) return false;
    const int b = im.maxval > 255 ? 2 : 1;
    const size_t data = bytes.size() - pos;
    if (data % im.height) return false;
    // Lines may be longer than their pixels, so the length comes from the data: 52 bytes in 4
    // lines give 13 each, and a width of 6 grey pixels leaves 7 unused.
    const size_t line = data / im.height;
    if (line < (size_t)im.width * im.channels * b) return false;
    im.samples.resize((size_t)im.width * im.height * im.channels);
    for (int y = 0; y < im.height; y++)
        for (int i = 0; i < im.width * im.channels; i++) {
            const auto* s = (const uint8_t*)bytes.data() + pos + y * line + (size_t)i * b;
            // PNM stores 16-bit samples high byte first, unlike the bitmap.
            im.samples[(size_t)y * im.width * im.channels + i] =
                (uint16_t)(b == 2 ? s[0] << 8 | s[1] : s[0]);
        }
    *out = im;
    return true;
}

// The arguments reach the shell unquoted so that they split into words. After three failed
// attempts the result is empty, which read_pnm refuses.
std::string scanimage(const std::string& args) {
    TempDir dir;
    const std::string file = dir.file("oracle.pnm");
    // the test device now and then hangs in its reader thread on a busy
    // machine: a scan that does not end in 30 seconds is made again
    const std::string cmd =
        "timeout 30 scanimage -d test:0 --format=pnm " + args + " > '" + file + "' 2>/dev/null";
    for (int attempt = 0; attempt < 3; attempt++)
        if (std::system(cmd.c_str()) == 0) return read_file(file);
    return "";
}

IMAGE flipped(const IMAGE& im) {
    IMAGE f = im;
    const size_t row = (size_t)im.width * im.channels;
    for (int y = 0; y < im.height; y++)
        std::memcpy(&f.samples[(size_t)y * row], &im.samples[(size_t)(im.height - 1 - y) * row],
                    row * sizeof(uint16_t));
    return f;
}

// Expects three channels; a grey image would have its pixels exchanged instead.
IMAGE swapped(const IMAGE& im) {
    IMAGE s = im;
    for (size_t i = 0; i + 2 < s.samples.size(); i += 3)
        std::swap(s.samples[i], s.samples[i + 2]);
    return s;
}

SANE_Status set_device_option(SANE_Handle handle, const std::string& name,
                              const std::string& value) {
    const EZTW_SANE_CALLS* lib = eztw_sane_library();
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the search starts at 1.
    lib->control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (SANE_Int i = 1; i < count; i++) {
        const SANE_Option_Descriptor* d = lib->get_option_descriptor(handle, i);
        if (!d || !d->name || name != d->name) continue;
        SANE_Int info = 0;
        if (d->type == SANE_TYPE_STRING) {
            // The library expects a buffer of the option's full size; a longer value is cut to fit
            // with its terminator.
            std::vector<char> v((size_t)d->size, 0);
            std::snprintf(v.data(), v.size(), "%s", value.c_str());
            return lib->control_option(handle, i, SANE_ACTION_SET_VALUE, v.data(), &info);
        }
        // Fixed-point words carry 16 fraction bits, so "80" becomes 80 * 65536 = 5242880. For a
        // switch, anything but "yes" means off.
        SANE_Word w = d->type == SANE_TYPE_BOOL    ? (value == "yes" ? SANE_TRUE : SANE_FALSE)
                      : d->type == SANE_TYPE_FIXED ? SANE_FIX(std::atof(value.c_str()))
                                                   : std::atoi(value.c_str());
        return lib->control_option(handle, i, SANE_ACTION_SET_VALUE, &w, &info);
    }
    return SANE_STATUS_INVAL;
}
