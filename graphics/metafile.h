// graphics/metafile.h — the graphics command stream: a recorder of drawing
// primitives in a flat byte buffer, and the wrappers the plotting code calls.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Record codes of the stream.
enum meta_record_code {
    meta_clear = 1,
    meta_line = 10,
    meta_marker = 20,
    meta_polygon = 30,
    meta_quad_hue = 31,
    meta_rect_hue = 32,
    meta_bar = 33,
    meta_text = 40,
    meta_text_down = 41,
    meta_text_up = 42,
    meta_scale = 50
};

// The most corners a polygon record may hold; readers keep room for this many.
const int meta_max_corners = 8;

// The recorder. A front end that draws derives from it: its overrides record
// through the base operation first and draw only when that returns non-zero.
class Meta {
public:
    explicit Meta(int megabytes);
    virtual ~Meta() { free(buffer_start); }
    virtual int clear_graphics(int pass_through);
    virtual int draw_line(int pass_through, double x1, double y1, double x2, double y2, int color, int style,
                          int width);
    virtual int draw_marker(int pass_through, double x, double y, int color, int type);
    // points holds n (x, y) pairs; edge_flags[i] outlines the edge from corner i to i + 1.
    virtual int fill_polygon(int pass_through, const double *points, int side, int n, const int *edge_flags);
    virtual int fill_quad_hue(int pass_through, const double *points, double hue, int color, int outline);
    virtual int fill_rect_hue(int pass_through, double x1, double y1, double x2, double y2, double hue,
                              int color, int outline);
    virtual int draw_bar(int pass_through, double x1, double y1, double x2, double y2, int color, int style);
    virtual int draw_text(int pass_through, double x, double y, const char *text, int color, int alignment);
    virtual int draw_text_down(int pass_through, double x, double y, const char *text, int color, int alignment);
    virtual int draw_text_up(int pass_through, double x, double y, const char *text, int color, int alignment);
    virtual int set_scale(int pass_through, double factor);
    virtual void play_back(int pass_through);
    // Write errors show in the file's error indicator; the caller checks it.
    virtual void write_stream(FILE *file);
    virtual void export_postscript(FILE *file);
    virtual void export_svg(FILE *file);

    unsigned char *buffer_start;
    unsigned char *write_pos;
    int capacity;
    int recording;
    int overflow;

protected:
    // Starts a record of the given size; false when it is not to be written.
    bool begin_record(unsigned char command, long record_bytes);
    int record_text(unsigned char command, double x, double y, const char *text, int color, int alignment);
};

// One record read back from the stream, coordinates as doubles.
struct meta_record {
    int code;
    double x1, y1, x2, y2;             // line, marker (x1, y1), rectangles, bar, text (x1, y1)
    double points[2 * meta_max_corners];  // polygon and hue quadrilateral corners
    int edge_flags[meta_max_corners];
    int corners;
    double hue;  // scale factor for a scale record
    int color, style, width;  // style: line style, marker type, bar style, alignment, side or outline
    const char *text;
};

// Reads the record at p (below end) into r; returns the position after it, or
// null when p holds no complete record of a known kind.
const unsigned char *meta_read_record(const unsigned char *p, const unsigned char *end, meta_record *r);

extern Meta *graphics_stream;

int graphics_clear();
int graphics_line(double x1, double y1, double x2, double y2, int color, int style, int width);
int graphics_marker(double x, double y, int color, int type);
int graphics_fill(const double *points, int side, int n, const int *edge_flags);
int graphics_fill_hue(const double *points, double hue, int color, int outline);
int graphics_bar_hue(double x1, double y1, double x2, double y2, double hue, int color, int outline);
int graphics_bar(double x1, double y1, double x2, double y2, int color, int style);
int graphics_text(double x, double y, const char *text, int color, int alignment);
int graphics_text_down(double x, double y, const char *text, int color, int alignment);
int graphics_text_up(double x, double y, const char *text, int color, int alignment);
int graphics_scale(double factor);
void graphics_write_meta(FILE *file);
void graphics_write_postscript(FILE *file);
void graphics_write_svg(FILE *file);

// The PostScript page in centimetres (pswindow).
extern double ps_page_width, ps_page_height;
void graphics_set_pswindow(double width, double height);
