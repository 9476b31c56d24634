// graphics/svg.cpp — an SVG 1.1 document from the graphics stream: the same page,
// coordinates, colours, line styles, fills and texts as the PostScript export.
#include <cmath>
#include <cstring>
#include "frontend/frontend.h"
#include "graphics/glyph_names.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"

// Replays the recorded graphics stream as SVG elements. The export loop decodes one record at a
// time and hands it to the writer for its code, which prints straight to the file; nothing is
// collected in memory. The small state passed along holds the output file, the font size derived
// from the number of text lines, and the counter that keeps clip path names apart. Later records
// paint over earlier ones, so the order of the stream is the order of the drawing.
struct svg_writer {
    FILE *file;
    int font_size;
    int clip_count;  // clip paths written so far, for their names
};

struct svg_color {
    int rgb[3];
};

// Colour numbers outside 0 to 15 fall back to colour 1, so a bad number in a record does not reach
// color_component.
static double component(int c, int k) { return color_component(c >= 0 && c < 16 ? c : 1, k); }

static svg_color plain_color(int c) {
    svg_color s;
    // A component of 0.5 gives 127.5, which lround takes to 128; a plain cast would cut it to 127.
    for (int k = 0; k < 3; k++) s.rgb[k] = static_cast<int>(std::lround(component(c, k) * 255));
    return s;
}

// The shaded colour of the hue fills: 0 is black, 0.5 the colour half-way to white.
static svg_color shaded_color(int c, double hue) {
    svg_color s;
    for (int k = 0; k < 3; k++) {
        // At hue 0.5 a component of 0 gives 128 / 255, which ends as level 128, half-way to white.
        double v = (127.5 * component(c, k) + 128) * 2 * hue / 255;
        // The upper limit matters even at hue 0.5: a component of 1 gives 255.5 / 255, just above
        // 1, and would print 256 without it.
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        s.rgb[k] = static_cast<int>(std::lround(v * 255));
    }
    return s;
}

static void put_color(FILE *f, const char *attribute, svg_color c) {
    fprintf(f, " %s=\"rgb(%d,%d,%d)\"", attribute, c.rgb[0], c.rgb[1], c.rgb[2]);
}

// Styles 1 to 4 draw a line and others nothing. Style 1 doubles the width, 2 and 3 share one dash
// pattern, and 4 adds an arrow head in the colour of the line.
static void write_line(svg_writer *w, const meta_record &r) {
    if (r.style < 1 || r.style > 4) return;
    FILE *f = w->file;
    double width = r.style == 1 ? 2.0 * r.width : r.width;
    fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"", r.x1, r.y1, r.x2, r.y2);
    put_color(f, "stroke", plain_color(r.color));
    fprintf(f, " stroke-width=\"%g\"%s/>\n", width, r.style == 2 || r.style == 3 ? " stroke-dasharray=\"8 8\"" : "");
    if (r.style != 4) return;
    // The arrow head: a triangle 15 units long whose base passes through the tip.
    double dx = r.x2 - r.x1, dy = r.y2 - r.y1, length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to divide by. The negated test also stops a NaN
    // length.
    if (!(length >= 1e-8)) return;
    const double c = std::cos(20 * M_PI / 180), s = std::sin(20 * M_PI / 180), size = 15;
    double ux = dx / length, uy = dy / length;
    // The point a lies beyond the end of the line, b and e on either side of that end. A line
    // running right to (100, 50) gives about a = (114.1, 50), b = (100, 55.1) and e = (100, 44.9);
    // the two slanted sides are 15 long.
    double ax = r.x2 + size * c * ux, ay = r.y2 + size * c * uy;
    double bx = ax + size * (-c * ux - s * uy), by = ay + size * (s * ux - c * uy);
    double ex = ax + size * (-c * ux + s * uy), ey = ay + size * (-s * ux - c * uy);
    fprintf(f, "<polygon points=\"%g,%g %g,%g %g,%g\"", ax, ay, bx, by, ex, ey);
    put_color(f, "fill", plain_color(r.color));
    fprintf(f, "/>\n");
}

// The path styles only fill d and share the output at the end; the circle is an element of its own
// and returns early. An unknown style writes nothing.
static void write_marker(svg_writer *w, const meta_record &r) {
    FILE *f = w->file;
    double x = r.x1, y = r.y1, m = 10;
    // Large enough for the longest case, style 6: 16 numbers of at most 13 characters in %g, 8
    // letters and 8 spaces make 224.
    char d[256];
    switch (r.style) {
    case 0: snprintf(d, sizeof d, "M%g %gL%g %gM%g %gL%g %g", x - m, y - m, x + m, y + m, x - m, y + m, x + m, y - m); break;
    case 1:
        fprintf(f, "<circle cx=\"%g\" cy=\"%g\" r=\"10\" fill=\"none\"", x, y);
        put_color(f, "stroke", plain_color(r.color));
        fprintf(f, "/>\n");
        return;
    case 2: snprintf(d, sizeof d, "M%g %gL%g %gL%g %gL%g %gZ", x - m, y, x, y - m, x + m, y, x, y + m); break;
    // A dot, drawn as a stroke one unit long because a path without length may not show.
    case 3: snprintf(d, sizeof d, "M%g %gL%g %g", x, y, x + 1, y); break;
    case 4: snprintf(d, sizeof d, "M%g %gL%g %gM%g %gL%g %g", x - m, y, x + m, y, x, y - m, x, y + m); break;
    case 5: snprintf(d, sizeof d, "M%g %gL%g %gL%g %gL%g %gZ", x - m, y - m, x + m, y - m, x + m, y + m, x - m, y + m); break;
    case 6:
        snprintf(d, sizeof d, "M%g %gL%g %gM%g %gL%g %gM%g %gL%g %gM%g %gL%g %g", x - m, y - m, x + m, y + m, x - m,
                 y + m, x + m, y - m, x - m, y, x + m, y, x, y - m, x, y + m);
        break;
    default: return;
    }
    fprintf(f, "<path d=\"%s\" fill=\"none\"", d);
    put_color(f, "stroke", plain_color(r.color));
    fprintf(f, "/>\n");
}

// The coordinates are interleaved, x of corner k at 2k and y at 2k + 1.
static void write_points(FILE *f, const double *points, int n) {
    for (int k = 0; k < n; k++) fprintf(f, "%s%g,%g", k ? " " : "", points[2 * k], points[2 * k + 1]);
}

// A filled polygon in a fill colour, then in colour 1 exactly the edges whose flag is set.
static void write_polygon(svg_writer *w, const meta_record &r) {
    FILE *f = w->file;
    fprintf(f, "<polygon points=\"");
    write_points(f, r.points, r.corners);
    fprintf(f, "\"");
    put_color(f, "fill", plain_color(r.style == 1 ? fill_colors[0] : fill_colors[1]));
    fprintf(f, "/>\n");
    bool any = false;
    // Looks for a flagged edge first, so that a polygon without one gets no path with empty data.
    for (int k = 0; k < r.corners; k++) any = any || r.edge_flags[k] == 1;
    if (!any) return;
    fprintf(f, "<path d=\"");
    for (int k = 0; k < r.corners; k++) {
        if (r.edge_flags[k] != 1) continue;
        // The last edge closes the polygon: with 4 corners, edge 3 runs from corner 3 to (3 + 1) %
        // 4 = 0.
        int next = (k + 1) % r.corners;
        fprintf(f, "M%g %gL%g %g", r.points[2 * k], r.points[2 * k + 1], r.points[2 * next], r.points[2 * next + 1]);
    }
    fprintf(f, "\" fill=\"none\"");
    put_color(f, "stroke", plain_color(1));
    fprintf(f, "/>\n");
}

static void write_quad_hue(svg_writer *w, const meta_record &r) {
    FILE *f = w->file;
    fprintf(f, "<polygon points=\"");
    write_points(f, r.points, 4);
    fprintf(f, "\"");
    put_color(f, "fill", shaded_color(r.color, r.hue));
    // Style 0 leaves the stroke out, and as the enclosing group sets none either, the
    // quadrilateral has no outline.
    if (r.style != 0) fprintf(f, " stroke=\"rgb(0,0,0)\"");
    fprintf(f, "/>\n");
}

// The rectangle between two corners, as SVG attributes (no negative sizes).
static void put_rect(FILE *f, double x1, double y1, double x2, double y2) {
    fprintf(f, " x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\"", std::fmin(x1, x2), std::fmin(y1, y2),
            std::fabs(x2 - x1), std::fabs(y2 - y1));
}

static void write_rect_hue(svg_writer *w, const meta_record &r) {
    FILE *f = w->file;
    fprintf(f, "<rect");
    put_rect(f, r.x1, r.y1, r.x2, r.y2);
    put_color(f, "fill", shaded_color(r.color, r.hue));
    if (r.style != 0) fprintf(f, " stroke=\"rgb(0,0,0)\"");
    fprintf(f, "/>\n");
}

// Lines 20 units apart across the whole page, rising or falling to the right.
static void write_hatching(FILE *f, bool rising) {
    // Rising lines start at (0, 2048) to (1024, 1024) and end with (0, 8) to (1024, -1016);
    // falling ones run from (0, 1024) to (1024, 2048) up to (0, -1016) to (1024, 8). Both sets
    // thus reach every corner region of the page, and the caller must clip them to the bar.
    for (int i = 0; i <= 102; i++) {
        if (rising) fprintf(f, "M0 %dL1024 %d", 2048 - 20 * i, 1024 - 20 * i);
        else fprintf(f, "M0 %dL1024 %d", 1024 - 20 * i, 2048 - 20 * i);
    }
}

// Styles 0, 1, 3 and 4 are filled in the half-lightened colour, with an outline except for 0.
// Style 2 is only an outline, and 5 to 7 are hatched through a clip path.
static void write_bar(svg_writer *w, const meta_record &r) {
    FILE *f = w->file;
    int style = r.style;
    if (style < 0 || style > 7) return;
    if (style == 0 || style == 1 || style == 3 || style == 4) {
        fprintf(f, "<rect");
        put_rect(f, r.x1, r.y1, r.x2, r.y2);
        put_color(f, "fill", shaded_color(r.color, 0.5));
        if (style != 0) put_color(f, "stroke", plain_color(1));
        fprintf(f, "/>\n");
        return;
    }
    if (style == 2) {
        fprintf(f, "<rect");
        put_rect(f, r.x1, r.y1, r.x2, r.y2);
        fprintf(f, " fill=\"none\"");
        put_color(f, "stroke", plain_color(r.color));
        fprintf(f, "/>\n");
        return;
    }
    // Counted up before use, so the first is bar1. The names must differ within the document,
    // since the hatching finds its clip path by name.
    int id = ++w->clip_count;
    fprintf(f, "<clipPath id=\"bar%d\"><rect", id);
    put_rect(f, r.x1, r.y1, r.x2, r.y2);
    fprintf(f, "/></clipPath>\n<path clip-path=\"url(#bar%d)\" fill=\"none\"", id);
    put_color(f, "stroke", plain_color(r.color));
    fprintf(f, " d=\"");
    // Style 7 takes both branches and puts both directions into the same d attribute, which stays
    // open until the quote printed below.
    if (style == 5 || style == 7) write_hatching(f, true);
    if (style == 6 || style == 7) write_hatching(f, false);
    // The outline comes after the hatching and outside the clip path, so it covers the line ends
    // and keeps its full width.
    fprintf(f, "\"/>\n<rect");
    put_rect(f, r.x1, r.y1, r.x2, r.y2);
    fprintf(f, " fill=\"none\"");
    put_color(f, "stroke", plain_color(1));
    fprintf(f, " stroke-width=\"2\"/>\n");
}

// The text as XML character data: bytes above 127 as the characters they stand
// for, markup characters escaped, control characters (not allowed in XML) as "?".
static void write_text_data(FILE *f, const char *text) {
    // Read as unsigned, since a signed char above 127 would be negative and land in the branch for
    // control characters. Such a byte without a Unicode value is left out.
    for (const unsigned char *b = reinterpret_cast<const unsigned char *>(text); *b; b++) {
        unsigned char c = *b;
        if (c == '&') fputs("&amp;", f);
        else if (c == '<') fputs("&lt;", f);
        else if (c == '>') fputs("&gt;", f);
        else if (c < 32) fputc(c == '\t' ? ' ' : '?', f);
        else if (c < 128) fputc(c, f);
        else if (glyph_unicode(c)) fprintf(f, "&#%d;", glyph_unicode(c));
    }
}

// Texts are placed as in the PostScript: alignment 0 starts at x and 2 ends there,
// both centred on y by height; alignment 1 is centred on x and hangs below y.
static void write_text(svg_writer *w, const meta_record &r, int angle) {
    static const char *const anchors[] = {"start", "middle", "end"};
    // Must come before the style is used as an index into anchors.
    if (r.style < 0 || r.style > 2) return;
    FILE *f = w->file;
    int size = w->font_size * 2 / 3;
    // SVG places text by its baseline, so it is moved down by half the height of capitals to
    // centre it on y, or by the whole height to hang it below. At size 20 that is 7.2 or 14.4.
    double baseline = r.style == 1 ? 0.72 * size : 0.36 * size;  // the height of capitals is about 0.72 em
    // The text is moved to its point and then turned about it. SVG angles grow clockwise because y
    // points down, hence the minus sign: 90 becomes rotate(-90), which reads upwards.
    fprintf(f, "<text transform=\"translate(%g,%g) rotate(%d)\" x=\"0\" y=\"%g\" font-family=\"Helvetica, Arial, "
               "sans-serif\" font-size=\"%d\" text-anchor=\"%s\" xml:space=\"preserve\"",
            r.x1, r.y1, -angle, baseline, size, anchors[r.style]);
    put_color(f, "fill", plain_color(r.color));
    fprintf(f, ">");
    write_text_data(f, r.text);
    fprintf(f, "</text>\n");
}

void Meta::export_svg(FILE *file) {
    recording = 0;
    // 25 text lines give a font size of 1024 / 25 = 40, which write_text reduces to 26. Without a
    // line count 30 is used, which also avoids a division by zero.
    svg_writer w = {file, graphics_font_lines > 0 ? 1024 / graphics_font_lines : 30, 0};
    fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
    fprintf(file, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%dcm\" height=\"%dcm\" "
                  "viewBox=\"0 0 1024 1024\" preserveAspectRatio=\"none\">\n",
            static_cast<int>(ps_page_width), static_cast<int>(ps_page_height));
    fprintf(file, "<g fill=\"none\" stroke-width=\"1\">\n");
    const unsigned char *p = buffer_start, *end = write_pos;
    meta_record r;
    // The reader returns the position after the record, and null ends the loop. The one record r
    // is reused, so a writer must be done with it when it returns.
    while ((p = meta_read_record(p, end, &r))) {
        switch (r.code) {
        case meta_line: write_line(&w, r); break;
        case meta_marker: write_marker(&w, r); break;
        case meta_polygon: write_polygon(&w, r); break;
        case meta_quad_hue: write_quad_hue(&w, r); break;
        case meta_rect_hue: write_rect_hue(&w, r); break;
        case meta_bar: write_bar(&w, r); break;
        case meta_text: write_text(&w, r, 0); break;
        case meta_text_down: write_text(&w, r, -90); break;
        case meta_text_up: write_text(&w, r, 90); break;
        default: break;  // clear and scale records draw nothing
        }
    }
    fprintf(file, "</g>\n</svg>\n");
    // Set to 1 whatever it was on entry, so an early return added above would leave recording off.
    recording = 1;
}
