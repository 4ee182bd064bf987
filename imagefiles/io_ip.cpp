// io_ip.cpp - image processing into new native images (see io_ip.h).

#include "imagefiles/io_ip.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

int io_imgproc_write_hdr(ND_FILE* file, IO_SIZE size, int bytes) {
    uint8_t hdr[IO_TVX_HEADER_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(hdr, sizeof hdr, ND_ORDER_LITTLE);
    if (!ms) return 20;
    ndcore_ms_put_bytes(ms, "II", 2);
    ndcore_ms_put_u16(ms, (uint16_t)bytes);
    ndcore_ms_put_u32(ms, (uint32_t)size.width);
    ndcore_ms_put_u32(ms, (uint32_t)size.height);
    bool ok = !ndcore_memstream_failed(ms);
    ndcore_memstream_close(ms);
    if (!ok || ndcore_file_write(file, hdr, sizeof hdr) != (long)sizeof hdr) {
        SLOG("io_imgproc_write_hdr", SLOG_ERROR, "write data_header failed");
        return 20;
    }
    return 0;
}
