// graphics/metafile.cpp — the recorder behind the graphics command stream.
#include <cstdlib>
#include "graphics/metafile.h"

Meta *graphics_stream;

Meta::Meta(int megabytes) {
    capacity = megabytes * (1 << 20);
    buffer_start = static_cast<unsigned char *>(malloc(static_cast<size_t>(capacity)));
    if (!buffer_start) capacity = 0;  // nothing can be recorded; drawing still works
    write_pos = buffer_start;
    recording = 1;
    overflow = 0;
}

bool Meta::begin_record(unsigned char command, long record_bytes) {
    if (!recording || overflow) return false;
    long used = write_pos - buffer_start;
    // The whole record must fit beside the reserve kept for fixed-size records.
    if (used > capacity - 512 || record_bytes > capacity - used) {
        overflow = 1;
        return false;
    }
    *write_pos++ = command;
    return true;
}

int Meta::clear_graphics(int) {
    if (!recording) return 1;
    write_pos = buffer_start;
    overflow = 0;
    begin_record(1, 1);
    return 1;
}

int graphics_clear() { return graphics_stream->clear_graphics(0); }
