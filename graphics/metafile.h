// graphics/metafile.h — the graphics command stream: a recorder of drawing
// primitives in a flat byte buffer, and the wrappers the plotting code calls.
#pragma once
#include <cstdint>

class Meta {
public:
    explicit Meta(int megabytes);
    virtual ~Meta() {}
    virtual int clear_graphics(int pass_through);

    unsigned char *buffer_start;
    unsigned char *write_pos;
    int capacity;
    int recording;
    int overflow;

protected:
    // Starts a record of the given size; false when it is not to be written.
    bool begin_record(unsigned char command, long record_bytes);
};

extern Meta *graphics_stream;

int graphics_clear();
