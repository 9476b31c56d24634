// graphics/meta_reader.cpp — reading the records of the graphics stream back,
// and play_back, which redraws them through the stream's own operations.
#include <cstring>
#include "graphics/metafile.h"

// Turns the recorded byte buffer back into drawing calls. meta_read_record decodes one record into
// a meta_record, checks its length against the bytes left, and returns the position of the next
// record. play_back feeds that position back in until it gets null, and hands each decoded record
// to the matching virtual drawing operation. The get_ helpers build each number byte by byte,
// lowest first, so neither alignment nor the byte order of the machine matters.
static inline int32_t get_int32(const unsigned char *p) {
    uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(u);
}

// The cast through int16_t restores the sign: bytes FF FF come back as -1, not 65535. A number
// recorded from outside -32768..32767 comes back wrapped, so 40000 reads as -25536.
static inline int get_int16(const unsigned char *p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// Coordinates are stored in thousandths, so a stored 12345 is 12.345.
static inline double get_coordinate(const unsigned char *p) { return get_int32(p) / 1000.0; }

// The four int32 fields at p+1 as x1, y1, x2, y2.
static void get_corners(const unsigned char *p, meta_record *r) {
    r->x1 = get_coordinate(p + 1);
    r->y1 = get_coordinate(p + 5);
    r->x2 = get_coordinate(p + 9);
    r->y2 = get_coordinate(p + 13);
}

// The fields at p+1 of a marker or a text: x1, y1, then the colour and the style.
static void get_point_color_style(const unsigned char *p, meta_record *r) {
    r->x1 = get_coordinate(p + 1);
    r->y1 = get_coordinate(p + 5);
    r->color = get_int16(p + 9);
    r->style = get_int16(p + 11);
}

// Only the fields that belong to the record's kind are set; the others keep what an earlier record
// left there, so a caller must look at code first. The code itself is set even when the rest turns
// out to be cut short and null is returned.
const unsigned char *meta_read_record(const unsigned char *p, const unsigned char *end, meta_record *r) {
    if (p >= end) return nullptr;
    long left = end - p;
    r->code = *p;
    switch (*p) {
    case meta_clear:
        return p + 1;
    case meta_line:
        // The lengths include the code byte: 1 + 4 * 4 for the corners + 3 * 2 for colour, style
        // and width = 23.
        if (left < 23) return nullptr;
        get_corners(p, r);
        r->color = get_int16(p + 17);
        r->style = get_int16(p + 19);
        r->width = get_int16(p + 21);
        return p + 23;
    case meta_marker:
        if (left < 13) return nullptr;
        get_point_color_style(p, r);
        return p + 13;
    case meta_polygon: {
        if (left < 3) return nullptr;
        int n = get_int16(p + 1);
        // A corner takes 4 + 4 + 2 = 10 bytes, and the code, the count and the style 5 more, so a
        // triangle needs 35. The upper limit on n also keeps the loop inside points and
        // edge_flags.
        if (n < 1 || n > meta_max_corners || left < 5 + 10L * n) return nullptr;
        r->corners = n;
        const unsigned char *q = p + 3;
        for (int k = 0; k < n; k++, q += 10) {
            r->points[2 * k] = get_coordinate(q);
            r->points[2 * k + 1] = get_coordinate(q + 4);
            r->edge_flags[k] = get_int16(q + 8);
        }
        r->style = get_int16(q);
        return q + 2;
    }
    case meta_quad_hue:
        if (left < 41) return nullptr;
        r->corners = 4;
        for (int k = 0; k < 8; k++) r->points[k] = get_coordinate(p + 1 + 4 * k);
        r->hue = get_coordinate(p + 33);
        r->color = get_int16(p + 37);
        r->style = get_int16(p + 39);
        return p + 41;
    case meta_rect_hue:
        if (left < 25) return nullptr;
        get_corners(p, r);
        r->hue = get_coordinate(p + 17);
        r->color = get_int16(p + 21);
        r->style = get_int16(p + 23);
        return p + 25;
    case meta_bar:
        if (left < 21) return nullptr;
        get_corners(p, r);
        r->color = get_int16(p + 17);
        r->style = get_int16(p + 19);
        return p + 21;
    case meta_text:
    case meta_text_down:
    case meta_text_up: {
        if (left < 14) return nullptr;
        // The search stops at the end of the stream, so a text without its terminating zero is
        // refused. An empty text has its zero at p + 13 and makes a record of 14 bytes.
        const void *nul = memchr(p + 13, 0, static_cast<size_t>(left - 13));
        if (!nul) return nullptr;
        get_point_color_style(p, r);
        // The text is not copied: it points into the stream and holds only as long as those bytes
        // do.
        r->text = reinterpret_cast<const char *>(p + 13);
        return static_cast<const unsigned char *>(nul) + 1;
    }
    case meta_scale:
        if (left < 5) return nullptr;
        r->hue = get_int32(p + 1) / 1000000.0;
        return p + 5;
    // The length of an unknown record cannot be told, so reading cannot go on past it.
    default:
        return nullptr;
    }
}

void Meta::play_back(int pass_through) {
    // With recording off the base operations return 1 and leave the buffer alone, so overrides
    // still draw. Otherwise the first clear record would reset write_pos and the redrawn
    // primitives would overwrite the records being read.
    recording = 0;
    const unsigned char *p = buffer_start, *end = write_pos;
    meta_record r;
    while ((p = meta_read_record(p, end, &r))) {
        switch (r.code) {
        case meta_clear:
            clear_graphics(pass_through);
            break;
        case meta_line:
            draw_line(pass_through, r.x1, r.y1, r.x2, r.y2, r.color, r.style, r.width);
            break;
        case meta_marker:
            draw_marker(pass_through, r.x1, r.y1, r.color, r.style);
            break;
        case meta_polygon:
            fill_polygon(pass_through, r.points, r.style, r.corners, r.edge_flags);
            break;
        case meta_quad_hue:
            fill_quad_hue(pass_through, r.points, r.hue, r.color, r.style);
            break;
        case meta_rect_hue:
            fill_rect_hue(pass_through, r.x1, r.y1, r.x2, r.y2, r.hue, r.color, r.style);
            break;
        case meta_bar:
            draw_bar(pass_through, r.x1, r.y1, r.x2, r.y2, r.color, r.style);
            break;
        case meta_text:
            draw_text(pass_through, r.x1, r.y1, r.text, r.color, r.style);
            break;
        case meta_text_down:
            draw_text_down(pass_through, r.x1, r.y1, r.text, r.color, r.style);
            break;
        case meta_text_up:
            draw_text_up(pass_through, r.x1, r.y1, r.text, r.color, r.style);
            break;
        default:  // scale records change nothing on the screen
            break;
        }
    }
    // Recording is on after every playback, whatever it was before.
    recording = 1;
}
