/*
 * Lets a test disturb a scan by standing between the TWAIN wrapper and the SANE library. A
 * SaneSeam object installs a copy of the library's call table in which setting options, starting
 * and reading pass through the functions here, which refuse, delay or fail as the SANE_SEAM asks
 * and otherwise call the library. The settings are kept by pointer in state shared by the whole
 * file, so they must outlive the object, and only one object can be in use at a time.
 */
#include "tests/twain/sane_seam.h"

#include "platform/twain/eztw_sane.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const SANE_SEAM* s_seam = nullptr;
const EZTW_SANE_CALLS* s_library = nullptr;
std::atomic<long> s_read_bytes{0}, s_reads{0};
std::atomic<bool> s_first_read{true};

SANE_Status seam_control(SANE_Handle h, SANE_Int option, SANE_Action action, void* value,
                         SANE_Int* info) {
    if (action == SANE_ACTION_SET_VALUE && !s_seam->set_refused.empty()) {
        const SANE_Option_Descriptor* d = s_library->get_option_descriptor(h, option);
        if (d && d->name && s_seam->set_refused == d->name) return SANE_STATUS_INVAL;
    }
    return s_library->control_option(h, option, action, value, info);
}

SANE_Status seam_start(SANE_Handle h) {
    s_read_bytes = 0;
    s_first_read = true;
    return s_library->start(h);
}

SANE_Status seam_read(SANE_Handle h, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
    s_reads++;
    if (s_seam->read_delay_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(s_seam->read_delay_ms));
    // The exchange lets on_read run once after each start, before that frame's first data is read.
    if (s_seam->on_read && s_first_read.exchange(false)) s_seam->on_read();
    // A negative fail_after turns this off. The count is checked before reading: with a limit of
    // 100 and reads of 64 bytes, two succeed and the third fails at 128.
    if (s_seam->fail_after >= 0 && s_read_bytes >= s_seam->fail_after) {
        *length = 0;
        return SANE_STATUS_IO_ERROR;
    }
    const SANE_Status st = s_library->read(h, data, max, length);
    if (st == SANE_STATUS_GOOD) s_read_bytes += *length;
    return st;
}

EZTW_SANE_CALLS s_calls;

} // namespace

SaneSeam::SaneSeam(const SANE_SEAM& seam) {
    s_seam = &seam;
    s_library = eztw_sane_library();
    s_calls = *s_library;
    s_calls.control_option = seam_control;
    s_calls.start = seam_start;
    s_calls.read = seam_read;
    s_reads = 0;
    eztw_sane_set_calls(&s_calls);
}

SaneSeam::~SaneSeam() {
    eztw_sane_set_calls(nullptr);
    s_seam = nullptr;
}

long SaneSeam::reads() {
    return s_reads;
}
