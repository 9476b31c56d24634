// graphics/postscript.cpp — Encapsulated PostScript from the graphics stream: the
// header, the procedures (each written just before its first use) and one line of
// PostScript per recorded primitive.
#include <cmath>
#include <cstring>
#include <ctime>
#include "frontend/frontend.h"
#include "graphics/glyph_names.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"

// The values index both procedure_text and the pending flags, so a new procedure needs its entry
// at the same position in the enum and in the table. ps_procedure_count must stay last because it
// sizes both arrays.
enum ps_procedure {
    ps_shc, ps_l, ps_ld, ps_la, ps_mcrs, ps_mcir, ps_mdia, ps_mdot, ps_mpls, ps_msqr, ps_mstr,
    ps_bar, ps_fbar, ps_bar1, ps_fbar1, ps_fbar2, ps_fb1d1, ps_fb1d2, ps_fb1c, ps_fillh, ps_ffillh, ps_pf,
    ps_reencode, ps_lstr, ps_cstr, ps_rstr, ps_procedure_count
};

// The rectangle path of the bar procedures from their operands x, y, w, h
// (w to the right and h down), bound to bx, by, bw, bh.
#define PS_RECT_OPERANDS "/bh exch def /bw exch def /by exch def /bx exch def\n"
// h is negated because it counts downward while PostScript's y grows upward.
#define PS_RECT_PATH " newpath bx by moveto bw 0 rlineto 0 bh neg rlineto bw neg 0 rlineto closepath"
// pts is a flat array x, y, x, y and so on. For the four numbers of one line the loop runs once,
// with i = 2, and draws to the second point.
#define PS_POLYLINE \
    " /pts exch def newpath pts 0 get pts 1 get moveto\n" \
    " 2 2 pts length 1 sub { /i exch def pts i get pts i 1 add get lineto } for stroke"
// Operands are popped from the last one back: sc takes the colour, then come the size, y and x.
// The callers must write them in the order x, y, size, colour.
#define PS_MARKER_OPERANDS " sc /ms exch def /my exch def /mx exch def newpath"
#define PS_CROSS \
    " mx ms sub my ms sub moveto mx ms add my ms add lineto" \
    " mx ms sub my ms add moveto mx ms add my ms sub lineto"
#define PS_PLUS " mx ms sub my moveto mx ms add my lineto mx my ms sub moveto mx my ms add lineto"
// 103 lines start on the left edge x = 0, at heights from -1024 to 1016 in steps of 20, and rise
// 1024 over a width of 1024. Together they hatch the whole 1024 square; the clip path cuts them
// down to the bar.
#define PS_RISING " 0 1 102 { 20 mul 1024 sub 0 exch moveto 1024 1024 rlineto } for"
#define PS_FALLING " 0 1 102 { 20 mul 0 exch moveto 1024 -1024 rlineto } for"
// newpath after clip drops the rectangle, so that only the hatching is stroked. The first grestore
// lifts the clip before the outline is drawn, and the second keeps the outline's colour and width
// from leaking into later primitives.
#define PS_HATCHED(lines)                                                                     \
    " sc " PS_RECT_OPERANDS " gsave" PS_RECT_PATH " clip newpath" lines " stroke grestore\n" \
    " gsave" PS_RECT_PATH " 1 sc 2 setlinewidth stroke grestore } def"
// The text is measured as an outline at the origin, inside its own gsave, before it is moved and
// turned. tw and th are negative: a text 60 wide and 12 high gives about -60 and -12. Lstr then
// starts at (0, -6), right of the point and centred on it vertically; Cstr starts at (-30, -12),
// centred below it; Rstr starts at (-60, -6), so the text ends there.
#define PS_TEXT(move)                                                                             \
    " sc /ts exch def /ta exch def /ty exch def /tx exch def\n"                                   \
    " gsave newpath 0 0 moveto ts false charpath flattenpath pathbbox\n"                           \
    " /ury exch def /urx exch def /lly exch def /llx exch def grestore\n"                          \
    " /tw llx urx sub def /th lly ury sub def\n"                                                   \
    " gsave tx ty translate ta rotate newpath " move " moveto ts show grestore } def"

// The colour table is flat, three numbers per colour: colour 2 reads entries 6, 7 and 8. Many
// procedures call sc, so the header writes it unconditionally instead of tracking it as pending.
static const char *const sc_text =
    "/sc { 3 mul dup colors exch get exch dup 1 add colors exch get exch 2 add colors exch get setrgbcolor } def";

static const char *const procedure_text[ps_procedure_count] = {
    // shc: colour c lightened towards white by the hue (0 black, 0.5 half-way).
    "/shc { /shhue exch def 3 mul /shi exch def\n"
    " colors shi get 127.5 mul 128 add 2 mul shhue mul 255 div\n"
    " colors shi 1 add get 127.5 mul 128 add 2 mul shhue mul 255 div\n"
    " colors shi 2 add get 127.5 mul 128 add 2 mul shhue mul 255 div setrgbcolor } def",
    "/l { 2 mul setlinewidth sc" PS_POLYLINE " } def",
    "/ld { setlinewidth sc [8 8] 0 setdash" PS_POLYLINE " [] 0 setdash } def",
    "/cos20 20 cos def /sin20 20 sin def\n"
    "/drawarrow { /asz exch def /ay2 exch def /ax2 exch def /ay1 exch def /ax1 exch def\n"
    " newpath ax2 ay2 moveto ax1 ay1 lineto stroke\n"
    " /adx ax2 ax1 sub def /ady ay2 ay1 sub def /alen adx adx mul ady ady mul add sqrt def\n"
    " alen 1e-8 ge {\n"
    "  /ux adx alen div def /uy ady alen div def /as asz 10 div def\n"
    "  /apx ax2 as cos20 mul ux mul add def /apy ay2 as cos20 mul uy mul add def\n"
    "  newpath apx apy moveto\n"
    "  apx as cos20 ux mul neg sin20 uy mul sub mul add apy as sin20 ux mul cos20 uy mul sub mul add lineto\n"
    "  apx as cos20 ux mul neg sin20 uy mul add mul add apy as sin20 ux mul neg cos20 uy mul sub mul add lineto\n"
    "  closepath fill } if } def\n"
    "/la { setlinewidth sc /apts exch def\n"
    " 0 2 apts length 4 sub { /ai exch def\n"
    "  apts ai get apts ai 1 add get apts ai 2 add get apts ai 3 add get 150 drawarrow } for } def",
    "/mcrs {" PS_MARKER_OPERANDS PS_CROSS " stroke } def",
    "/mcir {" PS_MARKER_OPERANDS " mx my ms 0 360 arc stroke } def",
    "/mdia {" PS_MARKER_OPERANDS
    " mx ms sub my moveto mx my ms add lineto mx ms add my lineto mx my ms sub lineto closepath stroke } def",
    "/mdot { sc newpath moveto 1 0 rlineto stroke } def",
    "/mpls {" PS_MARKER_OPERANDS PS_PLUS " stroke } def",
    "/msqr {" PS_MARKER_OPERANDS
    " mx ms sub my ms sub moveto mx ms add my ms sub lineto mx ms add my ms add lineto"
    " mx ms sub my ms add lineto closepath stroke } def",
    "/mstr {" PS_MARKER_OPERANDS PS_CROSS PS_PLUS " stroke } def",
    "/bar { shc " PS_RECT_OPERANDS PS_RECT_PATH " fill } def",
    "/fbar { shc " PS_RECT_OPERANDS PS_RECT_PATH " gsave fill grestore 0 0 0 setrgbcolor stroke } def",
    "/bar1 { 0.5 shc " PS_RECT_OPERANDS PS_RECT_PATH " fill } def",
    "/fbar1 { 0.5 shc " PS_RECT_OPERANDS PS_RECT_PATH " gsave fill grestore 1 sc stroke } def",
    "/fbar2 { sc " PS_RECT_OPERANDS PS_RECT_PATH " stroke } def",
    "/fb1d1 {" PS_HATCHED(PS_RISING),
    "/fb1d2 {" PS_HATCHED(PS_FALLING),
    "/fb1c {" PS_HATCHED(PS_RISING PS_FALLING),
    "/fillh { shc newpath moveto lineto lineto lineto closepath fill } def",
    "/ffillh { shc newpath moveto lineto lineto lineto closepath gsave fill grestore 0 0 0 setrgbcolor stroke } def",
    // pf: fill in colour c, then outline in colour 1 only the edges whose flag is 1.
    "/pf { sc /fpts exch def /fn fpts length 3 idiv def\n"
    " newpath fpts 0 get fpts 1 get moveto\n"
    " 1 1 fn 1 sub { 3 mul /fi exch def fpts fi get fpts fi 1 add get lineto } for closepath fill\n"
    " 1 sc newpath fpts 0 get fpts 1 get moveto\n"
    " 0 1 fn 2 sub { 3 mul /fi exch def fpts fi 3 add get fpts fi 4 add get\n"
    "  fpts fi 2 add get 1 eq { lineto } { moveto } ifelse } for\n"
    " fpts fn 1 sub 3 mul 2 add get 1 eq { fpts 0 get fpts 1 get lineto } if stroke } def",
    // ReEncodeSmall: a copy of a font (its encoding copied, not shared) with some
    // codes given other glyphs.
    "/reencsmalldict 12 dict def\n"
    "/ReEncodeSmall { reencsmalldict begin\n"
    " /newcodesandnames exch def /newfontname exch def /basefontname exch def\n"
    " /basefontdict basefontname findfont def /newfont basefontdict maxlength dict def\n"
    " basefontdict { exch dup /FID ne { dup /Encoding eq { exch dup length array copy newfont 3 1 roll put }\n"
    "  { exch newfont 3 1 roll put } ifelse } { pop pop } ifelse } forall\n"
    " newfont /FontName newfontname put\n"
    " newcodesandnames aload pop newcodesandnames length 2 idiv { newfont /Encoding get 3 1 roll put } repeat\n"
    " newfontname newfont definefont pop end } def",
    "/Lstr {" PS_TEXT("0 th 2 div"),
    "/Cstr {" PS_TEXT("tw 2 div th"),
    "/Rstr {" PS_TEXT("tw th 2 div"),
};

// The state of one export. The colours and sizes are copied once at the start, and the file
// belongs to the caller. A pending flag is true as long as its procedure has not been written.
struct ps_writer {
    double colors[16][3];
    int fill_color_1, fill_color_2;
    int font_size;
    FILE *file;
    int width_cm, height_cm;
    bool pending[ps_procedure_count];
};

// Writes the definition at most once per file. It must be called before the first operand of a
// primitive is printed, or the definition would land in the middle of the operands.
static void use_procedure(ps_writer *w, ps_procedure p) {
    if (!w->pending[p]) return;
    w->pending[p] = false;
    fprintf(w->file, "%s\n", procedure_text[p]);
}

// Colour numbers index the colour table of the file: one outside it would stop
// the PostScript, so it is drawn in colour 1, as the screen does.
static int ps_color(int c) { return c >= 0 && c < 16 ? c : 1; }

// Graphics rows grow downward from 0 to 1024, PostScript's y grows upward: row 100 becomes 924.
// Only positions are flipped, not heights.
static double flipped(double y) { return 1024 - y; }

static void write_header(ps_writer *w) {
    FILE *f = w->file;
    fprintf(f, "%%!PS-Adobe-2.0 EPSF-2.0\n");
    // Centimetres become points, 72 to the inch of 2.54 cm: 10 cm give 283.
    fprintf(f, "%%%%BoundingBox: 0 0 %d %d\n", static_cast<int>(w->width_cm * 72 / 2.54),
            static_cast<int>(w->height_cm * 72 / 2.54));
    time_t now = time(nullptr);
    char date[32] = "";
    const char *text = ctime(&now);
    if (text) {
        // The buffer starts zeroed and its last byte is never copied to, so the text is always
        // terminated. The newline ctime appends is removed below to keep the comment on one line.
        strncpy(date, text, sizeof date - 1);
        char *newline = strchr(date, '\n');
        if (newline) *newline = 0;
    }
    fprintf(f, "%%%%CreationDate: %s\n", date);
    fprintf(f, "%%%%Creator Orven\n");
    fprintf(f, "%%%%EndComments\n");
    fprintf(f, "/colors [\n");
    for (int c = 0; c < 16; c++) fprintf(f, "%g %g %g\n", w->colors[c][0], w->colors[c][1], w->colors[c][2]);
    fprintf(f, "] def\n");
    fprintf(f, "%s\n", sc_text);
    fprintf(f, "%%%%Beginning of the flag page\n");
    // 2600.96 is 1024 * 2.54, so 1024 graphics units fill exactly the size given in the
    // BoundingBox. This gsave is closed by the grestore at the end of export_postscript.
    fprintf(f, "gsave newpath %g %g scale\n", w->width_cm * 72 / 2600.96, w->height_cm * 72 / 2600.96);
    fprintf(f, "/Helvetica findfont %d scalefont setfont\n", w->font_size * 2 / 3);
    // The flags have no value before this loop, so the header must be written before any record.
    for (bool &p : w->pending) p = true;
}

// Styles 2 and 3 are both exported as the same dashed line, and style 4 as an arrow. Other styles,
// 0 among them, write nothing.
static void write_line(ps_writer *w, const meta_record &r) {
    ps_procedure p;
    const char *name;
    if (r.style == 1) p = ps_l, name = "l";
    else if (r.style == 2 || r.style == 3) p = ps_ld, name = "ld";
    else if (r.style == 4) p = ps_la, name = "la";
    else return;
    use_procedure(w, p);
    fprintf(w->file, "[ %g %g %g %g ", r.x1, flipped(r.y1), r.x2, flipped(r.y2));
    fprintf(w->file, "] %d %d %s\n", ps_color(r.color), r.width, name);
}

static void write_marker(ps_writer *w, const meta_record &r) {
    static const ps_procedure procedures[] = {ps_mcrs, ps_mcir, ps_mdia, ps_mdot, ps_mpls, ps_msqr, ps_mstr};
    static const char *const names[] = {"mcrs", "mcir", "mdia", "mdot", "mpls", "msqr", "mstr"};
    // The style indexes both tables below, so anything outside 0 ... 6 has to be dropped first.
    if (r.style < 0 || r.style > 6) return;
    use_procedure(w, procedures[r.style]);
    // mdot takes no size operand; the other markers get a fixed 10, which for the circle is the
    // radius.
    if (r.style == 3) fprintf(w->file, "%g %g %d mdot\n", r.x1, flipped(r.y1), ps_color(r.color));
    else fprintf(w->file, "%g %g 10 %d %s\n", r.x1, flipped(r.y1), ps_color(r.color), names[r.style]);
}

// Each corner is written as x, y, flag, and pf divides the array length by 3 to count them. The
// flag belongs to the edge leading to the next corner, the last one to the closing edge: flags 1,
// 0, 1 on a triangle leave out the edge from the second to the third corner.
static void write_polygon(ps_writer *w, const meta_record &r) {
    use_procedure(w, ps_pf);
    fprintf(w->file, "[ ");
    for (int k = 0; k < r.corners; k++)
        fprintf(w->file, "%g %g %d ", r.points[2 * k], flipped(r.points[2 * k + 1]), r.edge_flags[k]);
    // No ps_color is applied here: builtin_fillcolor already limits both colours to 0 ... 15.
    fprintf(w->file, "] %d pf\n", r.style == 1 ? w->fill_color_1 : w->fill_color_2);
}

static void write_quad_hue(ps_writer *w, const meta_record &r) {
    ps_procedure p = r.style == 0 ? ps_fillh : ps_ffillh;
    // fillh and ffillh call shc, so it must be defined by the time either of them runs.
    use_procedure(w, ps_shc);
    use_procedure(w, p);
    // The procedure pops the corners from the last to the first, which traces the same outline in
    // reverse.
    for (int k = 0; k < 4; k++) fprintf(w->file, "%g %g ", r.points[2 * k], flipped(r.points[2 * k + 1]));
    fprintf(w->file, "%d %g %s\n", ps_color(r.color), r.hue, r.style == 0 ? "fillh" : "ffillh");
}

static void write_rect_hue(ps_writer *w, const meta_record &r) {
    ps_procedure p = r.style == 0 ? ps_bar : ps_fbar;
    use_procedure(w, ps_shc);
    use_procedure(w, p);
    // Rows 100 to 300 are written as y = 924 and h = 200; drawn downward, the bar ends at 724,
    // which is flipped(300).
    fprintf(w->file, "%g %g %g %g %d %g %s\n", r.x1, flipped(r.y1), r.x2 - r.x1, r.y2 - r.y1, ps_color(r.color),
            r.hue, r.style == 0 ? "bar" : "fbar");
}

// The style indexes both tables. Styles 3 and 4 are exported with the same procedure as style 1,
// and 5 to 7 are the hatched ones.
static void write_bar(ps_writer *w, const meta_record &r) {
    static const ps_procedure procedures[] = {ps_bar1, ps_fbar1, ps_fbar2, ps_fbar1,
                                              ps_fbar1, ps_fb1d1, ps_fb1d2, ps_fb1c};
    static const char *const names[] = {"bar1", "fbar1", "fbar2", "fbar1", "fbar1", "fb1d1", "fb1d2", "fb1c"};
    if (r.style < 0 || r.style > 7) return;
    if (r.style <= 4) use_procedure(w, ps_shc);
    use_procedure(w, procedures[r.style]);
    fprintf(w->file, "%g %g %g %g %d %s\n", r.x1, flipped(r.y1), r.x2 - r.x1, r.y2 - r.y1, ps_color(r.color),
            names[r.style]);
}

// The text as the inside of a PostScript string literal.
static void write_string_literal(FILE *f, const char *s) {
    for (; *s; s++) {
        // An unescaped parenthesis or backslash could end the literal early or change its content,
        // so a(b is written as a\(b.
        if (*s == '(' || *s == ')' || *s == '\\') fputc('\\', f);
        fputc(*s, f);
    }
}

static void write_text(ps_writer *w, const meta_record &r, int angle) {
    static const ps_procedure procedures[] = {ps_lstr, ps_cstr, ps_rstr};
    static const char *const names[] = {"Lstr", "Cstr", "Rstr"};
    bool reencoded = false;
    // Read as unsigned, since a plain char may be signed and the codes from 128 up would then be
    // negative.
    for (const unsigned char *b = reinterpret_cast<const unsigned char *>(r.text); *b; b++) {
        if (*b < 128) continue;
        // The definition can only be written at the first such byte, before the array is opened;
        // on later bytes it is no longer pending, so nothing but pairs gets into scan-vec.
        use_procedure(w, ps_reencode);
        if (!reencoded) fprintf(w->file, "gsave /scan-vec [\n");
        reencoded = true;
        // The code is written in octal: byte 228 becomes 8#344. A byte that occurs twice just adds
        // the same pair again.
        fprintf(w->file, "8#%o /%s\n", *b, glyph_name(*b));
    }
    if (reencoded)
        fprintf(w->file,
                "] def\n/Helvetica /Helvetica-8 scan-vec ReEncodeSmall\n/Helvetica-8 findfont %d scalefont setfont\n",
                w->font_size * 2 / 3);
    if (r.style >= 0 && r.style <= 2) {
        // Writing a definition between gsave and grestore is fine: grestore brings back the
        // graphics state, here the font, but does not undo definitions.
        use_procedure(w, procedures[r.style]);
        fprintf(w->file, "%g %g %d (", r.x1, flipped(r.y1), angle);
        write_string_literal(w->file, r.text);
        fprintf(w->file, ") %d %s\n", ps_color(r.color), names[r.style]);
    }
    // Brings back plain Helvetica for the following texts; it runs even when the alignment was out
    // of range, so each gsave is matched.
    if (reencoded) fprintf(w->file, "grestore\n");
}

void Meta::export_postscript(FILE *file) {
    // Recording is off while the buffer is read and is set to 1 at the end, whatever it was
    // before.
    recording = 0;
    ps_writer *w = new ps_writer;
    w->file = file;
    w->width_cm = static_cast<int>(ps_page_width);
    w->height_cm = static_cast<int>(ps_page_height);
    for (int c = 0; c < 16; c++)
        for (int k = 0; k < 3; k++) w->colors[c][k] = color_component(c, k);
    // Polygons are filled with the fill colours in force at export, not those set when they were
    // drawn.
    w->fill_color_1 = fill_colors[0];
    w->fill_color_2 = fill_colors[1];
    // With 40 lines the size is 1024 / 40 = 25, and the header scales the font to 25 * 2 / 3 = 16.
    // The test avoids a division by zero.
    w->font_size = graphics_font_lines > 0 ? 1024 / graphics_font_lines : 30;
    write_header(w);
    const unsigned char *p = buffer_start, *end = write_pos;
    meta_record r;
    // Each call fills r and returns the position of the next record; null ends the loop.
    while ((p = meta_read_record(p, end, &r))) {
        switch (r.code) {
        case meta_line: write_line(w, r); break;
        case meta_marker: write_marker(w, r); break;
        case meta_polygon: write_polygon(w, r); break;
        case meta_quad_hue: write_quad_hue(w, r); break;
        case meta_rect_hue: write_rect_hue(w, r); break;
        case meta_bar: write_bar(w, r); break;
        case meta_text: write_text(w, r, 0); break;
        // PostScript turns counterclockwise for positive angles, so -90 makes the text run
        // downward and 90 upward.
        case meta_text_down: write_text(w, r, -90); break;
        case meta_text_up: write_text(w, r, 90); break;
        default: break;  // clear and scale records draw nothing here
        }
    }
    fprintf(file, "stroke grestore showpage\n");
    delete w;
    recording = 1;
}
