// graphics/metafile.cpp — the recorder behind the graphics command stream: each
// primitive appended as one record of fixed little-endian fields, and the wrappers.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "core/memory.h"
#include "graphics/metafile.h"

// Appends drawing primitives to a flat byte buffer, from which the picture can be redrawn or
// written out. An operation of Meta asks begin_record for room, which also writes the code byte,
// then fills in the fields with the put_ helpers and moves write_pos past them. The result tells a
// deriving front end whether to draw: 0 for a refused primitive, 1 otherwise, even when nothing
// was recorded. The graphics_ wrappers go through graphics_stream, which must be set before a
// primitive or an export is asked for.
Meta *graphics_stream;
double ps_page_width = 15, ps_page_height = 15;

// The product is computed as an int, so megabytes must stay below 2048. The stream starts empty,
// without even a clear record.
Meta::Meta(int megabytes) {
    capacity = megabytes * (1 << 20);
    buffer_start = static_cast<unsigned char *>(malloc(static_cast<size_t>(capacity)));
    if (!buffer_start) capacity = 0;  // nothing can be recorded; drawing still works
    write_pos = buffer_start;
    recording = 1;
    overflow = 0;
}

// A coordinate beyond 10000 in magnitude makes the primitive vanish; so does one
// that is not a number, which has no place on the picture at all.
static inline bool out_of_range(double c) { return !(std::fabs(c) <= 10000); }

// v times factor truncated toward zero, or the smallest int32 when that is not a
// number or does not fit (never a conversion of an unrepresentable value).
static inline int32_t stored_value(double v, double factor) {
    double p = v * factor;
    // The negated test also catches NaN, for which both comparisons are false. The lower limit
    // lies one below the smallest int32 because truncation still brings -2147483648.5 into range.
    if (!(p > -2147483649.0 && p < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(p);
}

// Returns the position after the field, so that calls can be chained or nested.
static inline unsigned char *put_int32(unsigned char *p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
    return p + 4;
}

// Only the low 16 bits are kept; -1 is stored as FF FF and read back as -1.
static inline unsigned char *put_int16(unsigned char *p, int v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    return p + 2;
}

static inline unsigned char *put_coordinate(unsigned char *p, double c) { return put_int32(p, stored_value(c, 1000)); }

static inline unsigned char *put_point(unsigned char *p, double x, double y) {
    return put_coordinate(put_coordinate(p, x), y);
}

// The two corners of a line, a box or a bar.
static inline unsigned char *put_two_points(unsigned char *p, double x1, double y1, double x2, double y2) {
    return put_point(put_point(p, x1, y1), x2, y2);
}

// record_bytes counts the code byte, which is all that is written here. After true the caller must
// write the remaining bytes and advance write_pos, or the reader loses its place. With a buffer of
// one megabyte (1048576 bytes) a record may start only while at most 1048064 are used; with
// capacity 0 the first record already sets overflow.
bool Meta::begin_record(unsigned char command, long record_bytes) {
    if (!recording || overflow) return false;
    long used = write_pos - buffer_start;
    // The whole record must fit beside the reserve kept for fixed-size records.
    if (used > capacity - 512 || record_bytes > capacity - used) {
        // The flag stays set until the next clear, so smaller records that would still fit are
        // left out too. The stream is then an unbroken beginning of the picture, without gaps in
        // the middle.
        overflow = 1;
        return false;
    }
    *write_pos++ = command;
    return true;
}

int Meta::clear_graphics(int) {
    // During playback the buffer is being read and must survive the clear records found in it.
    if (!recording) return 1;
    write_pos = buffer_start;
    // This must come before begin_record, which refuses everything while overflow is set.
    overflow = 0;
    begin_record(meta_clear, 1);
    return 1;
}

int Meta::draw_line(int, double x1, double y1, double x2, double y2, int color, int style, int width) {
    if (!recording) return 1;
    // The range is checked before begin_record, because a code byte once written must be followed
    // by the whole record. A result of 0 keeps the line off the screen as well as out of the
    // stream, whereas a full buffer gives 1 and the line is still drawn.
    if (out_of_range(x1) || out_of_range(y1) || out_of_range(x2) || out_of_range(y2)) return 0;
    if (!begin_record(meta_line, 23)) return 1;
    unsigned char *p = put_two_points(write_pos, x1, y1, x2, y2);
    p = put_int16(p, color);
    p = put_int16(p, style);
    write_pos = put_int16(p, width);
    return 1;
}

// Markers are not tested for range as lines are: 20000 is stored as it is, and a NaN is stored as
// the smallest int32.
int Meta::draw_marker(int, double x, double y, int color, int type) {
    if (!begin_record(meta_marker, 13)) return 1;
    unsigned char *p = put_point(write_pos, x, y);
    p = put_int16(p, color);
    write_pos = put_int16(p, type);
    return 1;
}

int Meta::fill_polygon(int, const double *points, int side, int n, const int *edge_flags) {
    if (!recording) return 1;
    if (n < 1) return 0;
    // The reader refuses records with more corners than this and would stop there, losing the rest
    // of the picture.
    if (n > meta_max_corners) {
        report_error(1, "A polygon may have at most %d corners!\n", meta_max_corners);
        return 0;
    }
    for (int k = 0; k < 2 * n; k++)
        if (out_of_range(points[k])) return 0;
    if (!begin_record(meta_polygon, 5 + 10L * n)) return 1;
    unsigned char *p = put_int16(write_pos, n);
    for (int k = 0; k < n; k++) {
        p = put_point(p, points[2 * k], points[2 * k + 1]);
        p = put_int16(p, edge_flags[k]);
    }
    // The side comes after the corners, so the reader finds it only once it has stepped over all n
    // of them.
    write_pos = put_int16(p, side);
    return 1;
}

int Meta::fill_quad_hue(int, const double *points, double hue, int color, int outline) {
    if (!recording) return 1;
    for (int k = 0; k < 8; k++)
        if (out_of_range(points[k])) return 0;
    if (!begin_record(meta_quad_hue, 41)) return 1;
    unsigned char *p = write_pos;
    for (int k = 0; k < 8; k++) p = put_coordinate(p, points[k]);
    // Only the fractional part of the hue is kept: 2.75 and -0.25 both become 0.75 and are stored
    // as 750.
    p = put_int32(p, stored_value(hue - std::floor(hue), 1000));
    p = put_int16(p, color);
    write_pos = put_int16(p, outline);
    return 1;
}

int Meta::fill_rect_hue(int, double x1, double y1, double x2, double y2, double hue, int color, int outline) {
    if (!begin_record(meta_rect_hue, 25)) return 1;
    unsigned char *p = put_two_points(write_pos, x1, y1, x2, y2);
    // Here the hue is stored whole, not reduced to its fraction: 2.75 becomes 2750.
    p = put_coordinate(p, hue);
    p = put_int16(p, color);
    write_pos = put_int16(p, outline);
    return 1;
}

// The layout is that of a hue rectangle without the hue, hence 21 bytes instead of 25.
int Meta::draw_bar(int, double x1, double y1, double x2, double y2, int color, int style) {
    if (!begin_record(meta_bar, 21)) return 1;
    unsigned char *p = put_two_points(write_pos, x1, y1, x2, y2);
    p = put_int16(p, color);
    write_pos = put_int16(p, style);
    return 1;
}

int Meta::record_text(unsigned char command, double x, double y, const char *text, int color, int alignment) {
    // The terminating zero is counted and copied, since the reader finds the end of the record by
    // it. The text "ab" makes 13 + 3 = 16 bytes.
    long length = static_cast<long>(strlen(text)) + 1;
    if (!begin_record(command, 13 + length)) return 1;
    unsigned char *p = put_point(write_pos, x, y);
    p = put_int16(p, color);
    p = put_int16(p, alignment);
    memcpy(p, text, static_cast<size_t>(length));
    write_pos = p + length;
    return 1;
}

// The three text operations differ only in the record code; the layout is shared.
int Meta::draw_text(int, double x, double y, const char *text, int color, int alignment) {
    return record_text(meta_text, x, y, text, color, alignment);
}

int Meta::draw_text_down(int, double x, double y, const char *text, int color, int alignment) {
    return record_text(meta_text_down, x, y, text, color, alignment);
}

int Meta::draw_text_up(int, double x, double y, const char *text, int color, int alignment) {
    return record_text(meta_text_up, x, y, text, color, alignment);
}

int Meta::set_scale(int, double factor) {
    if (!begin_record(meta_scale, 5)) return 1;
    // The factor is kept in millionths, so 1.5 is stored as 1500000. Factors beyond about 2147 in
    // magnitude do not fit and become the smallest int32.
    write_pos = put_int32(write_pos, stored_value(factor, 1000000));
    return 1;
}

void Meta::write_stream(FILE *file) {
    size_t bytes = static_cast<size_t>(write_pos - buffer_start);
    // The records go out just as they lie in memory, with no header. The test also covers a buffer
    // that could not be allocated, where both pointers are null.
    if (bytes > 0) fwrite(buffer_start, 1, bytes, file);
}

// The wrappers pass 0 for pass_through and call virtual operations, so a derived front end draws
// as well as records.
int graphics_clear() { return graphics_stream->clear_graphics(0); }
int graphics_line(double x1, double y1, double x2, double y2, int color, int style, int width) {
    return graphics_stream->draw_line(0, x1, y1, x2, y2, color, style, width);
}
int graphics_marker(double x, double y, int color, int type) {
    return graphics_stream->draw_marker(0, x, y, color, type);
}
int graphics_fill(const double *points, int side, int n, const int *edge_flags) {
    return graphics_stream->fill_polygon(0, points, side, n, edge_flags);
}
int graphics_fill_hue(const double *points, double hue, int color, int outline) {
    return graphics_stream->fill_quad_hue(0, points, hue, color, outline);
}
int graphics_bar_hue(double x1, double y1, double x2, double y2, double hue, int color, int outline) {
    return graphics_stream->fill_rect_hue(0, x1, y1, x2, y2, hue, color, outline);
}
int graphics_bar(double x1, double y1, double x2, double y2, int color, int style) {
    return graphics_stream->draw_bar(0, x1, y1, x2, y2, color, style);
}
int graphics_text(double x, double y, const char *text, int color, int alignment) {
    return graphics_stream->draw_text(0, x, y, text, color, alignment);
}
int graphics_text_down(double x, double y, const char *text, int color, int alignment) {
    return graphics_stream->draw_text_down(0, x, y, text, color, alignment);
}
int graphics_text_up(double x, double y, const char *text, int color, int alignment) {
    return graphics_stream->draw_text_up(0, x, y, text, color, alignment);
}
int graphics_scale(double factor) { return graphics_stream->set_scale(0, factor); }
void graphics_write_meta(FILE *file) { graphics_stream->write_stream(file); }
void graphics_write_postscript(FILE *file) { graphics_stream->export_postscript(file); }
void graphics_write_svg(FILE *file) { graphics_stream->export_svg(file); }

// The sizes are taken unchecked; builtin_pswindow limits them before it calls this.
void graphics_set_pswindow(double width, double height) {
    ps_page_width = width;
    ps_page_height = height;
}
