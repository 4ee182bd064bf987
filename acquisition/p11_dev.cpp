// p11_dev.cpp - the device configuration of devices.ini (see p11_dev.h).
//
// devices.ini is read once at start-up through the ini layer's device
// reader: the Camera and Scanner entries name one device each, and every
// other key of a device is "ACCESS_key". Nothing in the file is trusted:
// a rectangle must be exactly four integers within int's range, and a
// value that does not fit its field is cut. Every refusal is traced and
// reaches start-up only as the result 1. GUI thread only.

#include "acquisition/p11_dev.h"

#include "acquisition/tvx_models.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

DEV_INFO s_camera, s_scanner;
int s_camera_count = 0, s_scanner_count = 0;

DEV_INFO& record(int kind) {
    return kind ? s_camera : s_scanner;
}
int count_of(int kind) {
    return kind ? s_camera_count : s_scanner_count;
}

// copy: from into to (size bytes), cut where it does not fit.
void copy(char* to, size_t size, const char* from) {
    ndcore_strlcpy(to, from ? from : "", size);
}

// device_entry: a device key of the configured device (the ini layer names
// it by the last Camera or Scanner read). 1 when the file held a value.
int device_entry(int code, int bCamera, char text[KX_INI_TEXT_SIZE]) {
    int is_int = 0, value = 0;
    return kx_get_deventry(code, bCamera, &is_int, &value, text) == 1;
}

// parse_rect: exactly four integers "a,b,c,d" as "%d,%d,%d,%d" reads them
// (blanks before each number; text after the fourth is ignored), each
// within int's range. true with out filled.
bool parse_rect(const char* text, int out[4]) {
    const char* p = text;
    for (int i = 0; i < 4; i++) {
        if (i > 0) {
            if (*p != ',') return false;
            p++;
        }
        while (is_space((unsigned char)*p))
            p++;
        if (!(*p == '-' || *p == '+' || (*p >= '0' && *p <= '9'))) return false;
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
        out[i] = (int)v;
        p = end;
    }
    return true;
}

// read_rect: the rectangle entry code into out. P11_OK, or error (with the
// trace naming the fault in the words of name).
int read_rect(int code, int bCamera, const char* name, int error, int out[4]) {
    char text[KX_INI_TEXT_SIZE];
    if (!device_entry(code, bCamera, text)) {
        SLOG("p11GetDeviceFromIni", SLOG_ERROR, "no %s", name);
        return error;
    }
    int r[4];
    if (!parse_rect(text, r)) {
        SLOG("p11GetDeviceFromIni", SLOG_ERROR, "bad %s dimensions", name);
        return error;
    }
    if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0) {
        SLOG("p11GetDeviceFromIni", SLOG_ERROR, "bad %s dimensions, something less than 0", name);
        return error;
    }
    if (r[2] < r[0] || r[3] < r[1]) {
        SLOG("p11GetDeviceFromIni", SLOG_ERROR, "bad %s dimensions, extant less than origin", name);
        return error;
    }
    std::memcpy(out, r, sizeof r);
    return P11_OK;
}

// read_kind: step 1 or 2 of p11ReadDevicesIni for the camera or the
// scanner. 0 OK (configured or not), 1 configuration error.
int read_kind(int bCamera, int* camera_is_color, int* auto_calibrate) {
    const char* what = bCamera ? "camera" : "scanner";
    char name[KX_INI_TEXT_SIZE];
    int is_int = 0, value = 0;
    if (kx_get_deventry(bCamera ? INI_CAMERA : INI_SCANNER, bCamera, &is_int, &value, name) != 1) {
        SLOG("p11ReadDevicesIni", SLOG_DETAIL4, "no %s", what);
        return 0;
    }
    char names[KX_INI_TEXT_SIZE];
    copy(names, sizeof names, name);
    if (p11CountDevices(names) > 1) {
        SLOG("p11ReadDevicesIni", SLOG_ERROR, "only 1 %s allowed", what);
        return 1;
    }
    int color = 0;
    if (bCamera ? !IsTvxCamera(name, &color) : !IsTvxScanner(name)) {
        SLOG("p11ReadDevicesIni", SLOG_DETAIL4, "%s <%s> is not a known model", what, name);
        return 0;
    }
    const int code = p11GetDeviceFromIni(name, bCamera);
    if (code != P11_OK) {
        SLOG("p11ReadDevicesIni", SLOG_ERROR, "%s <%s>: code %d", what, name, code);
        return 1;
    }
    if (bCamera) {
        *camera_is_color = color;
        s_camera_count = 1;
    } else {
        s_scanner_count = 1;
        p11DevInfoGetAutoCalibrate(P11_SCANNER, auto_calibrate);
    }
    return 0;
}

} // namespace

int p11ReadDevicesIni(int* auto_calibrate, int* camera_is_color) {
    SLOG("p11ReadDevicesIni", SLOG_ENTRY, "devices.ini");
    int ignored_a = 0, ignored_c = 0;
    if (!auto_calibrate) auto_calibrate = &ignored_a;
    if (!camera_is_color) camera_is_color = &ignored_c;
    *auto_calibrate = 0;
    *camera_is_color = 0;
    s_camera_count = s_scanner_count = 0;
    if (read_kind(P11_CAMERA, camera_is_color, auto_calibrate) ||
        read_kind(P11_SCANNER, camera_is_color, auto_calibrate)) {
        SLOG("p11ReadDevicesIni", SLOG_EXIT, "configuration error, 1");
        return 1;
    }
    SLOG("p11ReadDevicesIni", SLOG_EXIT, "cameras %d scanners %d, 0", s_camera_count,
         s_scanner_count);
    return 0;
}

int p11GetDeviceFromIni(const char* access, int bCamera) {
    SLOG("p11GetDeviceFromIni", SLOG_ENTRY, "<%s> camera %d", access ? access : "", bCamera);
    DEV_INFO& d = record(bCamera ? P11_CAMERA : P11_SCANNER);
    d = DEV_INFO{};
    d.hide_gui = 1;
    copy(d.access, sizeof d.access, access);
    for (char* c = d.access; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    auto done = [](int code) {
        SLOG("p11GetDeviceFromIni", SLOG_EXIT, "%d", code);
        return code;
    };
    char text[KX_INI_TEXT_SIZE];
    if (!device_entry(INI_NAME, bCamera, text)) return done(P11_NO_NAME);
    copy(d.short_name, sizeof d.short_name, text);
    if (device_entry(INI_AUTOCALIBRATE, bCamera, text)) {
        if (strcasecmp(text, "yes") == 0)
            d.auto_calibrate = 1;
        else if (std::strcmp(text, "no") == 0)
            d.auto_calibrate = 0;
        else
            return done(P11_BAD_AUTOCALIBRATE);
    }
    if (d.auto_calibrate) {
        int r = read_rect(INI_CALSTRIPAREA, bCamera, "CalStrip", P11_BAD_CALSTRIP, d.cal_strip);
        if (r == P11_OK)
            r = read_rect(INI_IMAGEAREA, bCamera, "ImageArea", P11_BAD_IMAGEAREA, d.image_area);
        if (r != P11_OK) {
            d.auto_calibrate = 0;
            return done(r);
        }
    }
    device_entry(INI_MODEL, bCamera, text); // read; it changes nothing
    d.model[0] = 0;
    if (device_entry(INI_TESTIMAGE, bCamera, text)) {
        d.is_test = 1;
        copy(d.test_image, sizeof d.test_image, text);
    }
    if (!device_entry(INI_DATASOURCE, bCamera, text)) return done(P11_NO_DATASOURCE);
    copy(d.data_source, sizeof d.data_source, text);
    if (device_entry(INI_AUTOCALTESTIMAGE, bCamera, text))
        copy(d.test_image, sizeof d.test_image, text);
    if (device_entry(INI_SHOWGUIPARAMS, bCamera, text)) {
        for (char* c = text; *c; c++)
            if (*c == '|') *c = '\n';
        copy(d.show_gui, sizeof d.show_gui, text);
    }
    if (device_entry(INI_TWAINHIDEGUI, bCamera, text)) {
        if (strcasecmp(text, "no") == 0)
            d.hide_gui = 0;
        else if (strcasecmp(text, "yes") == 0)
            d.hide_gui = 1;
        else
            return done(P11_BAD_HIDEGUI);
    }
    if (bCamera)
        LoadTvxCamera(d.access, d.data_source, d.short_name);
    else
        LoadTvxScanner(d.access, d.data_source, d.short_name);
    return done(P11_OK);
}

int p11CountDevices(char* text) {
    if (!text) return 0;
    p11TrimWhiteSpace(text);
    if (!text[0]) return 0;
    int n = 1;
    for (char* piece = text;; n++) {
        char* comma = std::strchr(piece, ',');
        if (comma) *comma = 0;
        p11TrimWhiteSpace(piece);
        if (!comma) break;
        piece = comma + 1;
    }
    return n;
}

int p11DevInfoGetCount(int kind) {
    return count_of(kind);
}

char* p11DevInfoGetShortName(int kind, char* out, long size) {
    if (out && size > 0) copy(out, (size_t)size, count_of(kind) > 0 ? record(kind).short_name : "");
    return out;
}

int p11DevInfoGetAccessName(int kind, char* out, long size) {
    if (out && size > 0) copy(out, (size_t)size, count_of(kind) > 0 ? record(kind).access : "");
    return count_of(kind);
}

int p11DevInfoGetTwainDS(int kind, char* out, long size) {
    if (out && size > 0)
        copy(out, (size_t)size, count_of(kind) > 0 ? record(kind).data_source : "");
    return count_of(kind);
}

int p11DevInfoGetAutoCalTestImage(int kind, char* out, long size) {
    const bool test = count_of(kind) > 0 && record(kind).is_test;
    if (out && size > 0) copy(out, (size_t)size, test ? record(kind).test_image : "");
    return count_of(kind);
}

int p11DevInfoGetIsTest(int kind, int* out) {
    if (out) *out = count_of(kind) == 1 ? record(kind).is_test : 1;
    return count_of(kind);
}

int p11DevInfoGetAutoCalibrate(int kind, int* out) {
    if (out) *out = count_of(kind) == 1 ? record(kind).auto_calibrate : 1;
    return count_of(kind);
}

int p11DevInfoGetDims(int kind, int which, int out[4]) {
    if (count_of(kind) == 1 && out) {
        const DEV_INFO& d = record(kind);
        for (int i = 0; i < 4; i++)
            out[i] = -1;
        if (d.auto_calibrate)
            std::memcpy(out, which == 0 ? d.cal_strip : d.image_area, 4 * sizeof(int));
    }
    return count_of(kind);
}

int ZO11TestScanner() {
    int test = 1;
    p11DevInfoGetIsTest(P11_SCANNER, &test);
    return test;
}

int ZO11TestCamera() {
    int test = 1;
    p11DevInfoGetIsTest(P11_CAMERA, &test);
    return test;
}

void p11TrimWhiteSpace(char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    while (n > 0 && is_space(static_cast<unsigned char>(text[n - 1])))
        n--;
    size_t start = 0;
    while (start < n && is_space(static_cast<unsigned char>(text[start])))
        start++;
    std::memmove(text, text + start, n - start);
    text[n - start] = '\0';
}

long p11TrimQuotes(char* text) {
    if (!text) return 0;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '"')
        n--;
    size_t start = 0;
    while (start < n && text[start] == '"')
        start++;
    std::memmove(text, text + start, n - start);
    text[n - start] = '\0';
    return static_cast<long>(n - start);
}
