// tests/unit/test_postscript.cpp — the exact PostScript written for small pictures:
// header, procedures written once before their first use, and the primitive lines.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "exported_text.h"
#include "graphics/metafile.h"

namespace {

// Records a small picture in a Meta, exports it through export_postscript and compares the
// resulting text. body cuts off the header, which contains a creation date, and count shows how
// often a procedure definition or call appears. Heights are flipped on export, y becoming 1024 -
// y, so expected lines differ from the coordinates drawn.
std::string exported(Meta &m) { return exported_text(m, &Meta::export_postscript); }

// What follows the header line that sets the font.
std::string body(const std::string &ps) {
    const std::string font = "/Helvetica findfont 20 scalefont setfont\n";
    size_t at = ps.find(font);
    // A text without the font line yields a marker that matches no expected body, so the
    // comparison fails visibly.
    return at == std::string::npos ? "no header" : ps.substr(at + font.size());
}

size_t count(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

TEST(PostScript, EmptyPictureIsHeaderAndEnd) {
    Meta m(1);
    m.clear_graphics(0);
    std::string ps = exported(m);
    // rfind with position 0 tests for a prefix; it stops before the date, which differs from run
    // to run.
    EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 425 425\n%%CreationDate: ", 0), 0u);
    EXPECT_NE(ps.find("\n%%Creator Orven\n%%EndComments\n/colors [\n1 1 1\n0 0 0\n"), std::string::npos);
    EXPECT_NE(ps.find("] def\n/sc {"), std::string::npos);
    // The scale maps the 1024 units of the picture to 1024 * 0.415231, about 425 points, the size
    // given in the bounding box.
    EXPECT_NE(ps.find("%%Beginning of the flag page\ngsave newpath 0.415231 0.415231 scale\n"), std::string::npos);
    EXPECT_EQ(body(ps), "stroke grestore showpage\n");
    // Exporting must leave the stream recording, or later drawing would be lost.
    EXPECT_EQ(m.recording, 1);
}

TEST(PostScript, LinesWriteTheirProcedureOnce) {
    Meta m(1);
    m.clear_graphics(0);
    m.draw_line(0, 0, 0, 1024, 1024, 1, 1, 1);
    m.draw_line(0, 0, 10, 20, 30.5, 4, 1, 2);
    m.draw_line(0, 0, 0, 1, 1, 1, 0, 1);  // invisible: nothing
    std::string b = body(exported(m));
    EXPECT_EQ(b.rfind("/l {", 0), 0u);
    EXPECT_EQ(count(b, "/l {"), 1u);
    // The second line runs from y = 10 to 30.5, which gives 1024 - 10 = 1014 and 1024 - 30.5 =
    // 993.5. Colour and width follow the bracket.
    EXPECT_NE(b.find("} def\n[ 0 1024 1024 0 ] 1 1 l\n[ 0 1014 20 993.5 ] 4 2 l\nstroke grestore showpage\n"),
              std::string::npos);
}

TEST(PostScript, EveryKindOfRecord) {
    Meta m(1);
    m.draw_line(0, 1, 2, 3, 4, 2, 3, 1);
    m.draw_line(0, 1, 2, 3, 4, 2, 4, 1);
    m.draw_marker(0, 5, 24, 1, 1);
    m.draw_marker(0, 5, 24, 1, 3);
    m.draw_marker(0, 5, 24, 1, 7);  // no such marker: nothing
    double tri[6] = {0, 0, 10, 0, 0, 10};
    int flags[3] = {1, 0, 1};
    m.fill_polygon(0, tri, 1, 3, flags);
    m.fill_polygon(0, tri, 0, 3, flags);
    double quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    m.fill_quad_hue(0, quad, 0.25, 2, 1);
    m.fill_rect_hue(0, 10, 20, 30, 60, 0.5, 3, 0);
    m.draw_bar(0, 10, 20, 30, 60, 3, 5);
    m.draw_bar(0, 10, 20, 30, 60, 99, 2);  // no such colour: colour 1
    m.set_scale(0, 2);
    m.draw_text_up(0, 100, 24, "a(b)\\", 2, 1);
    m.draw_text(0, 100, 24, "x", 2, 5);  // no such alignment: no text line
    std::string b = body(exported(m));
    // The expected lines in drawing order. The bar from (10, 20) to (30, 60) becomes left edge 10,
    // 1024 - 20 = 1004, width 20 and height 40. Brackets and the backslash in the text are
    // escaped, since a PostScript string ends at an unmatched closing bracket.
    const char *lines[] = {
        "[ 1 1022 3 1020 ] 2 1 ld\n", "[ 1 1022 3 1020 ] 2 1 la\n", "5 1000 10 1 mcir\n", "5 1000 1 mdot\n",
        "[ 0 1024 1 10 1024 0 0 1014 1 ] 11 pf\n", "[ 0 1024 1 10 1024 0 0 1014 1 ] 3 pf\n",
        "0 1024 1 1024 1 1023 0 1023 2 0.25 ffillh\n", "10 1004 20 40 3 0.5 bar\n", "10 1004 20 40 3 fb1d1\n",
        "10 1004 20 40 1 fbar2\n", "100 1000 90 (a\\(b\\)\\\\) 2 Cstr\nstroke grestore showpage\n"};
    // Each search starts where the previous line was found, which checks the order too. A missing
    // line leaves the position alone, so the remaining lines are still tested.
    size_t at = 0;
    for (const char *line : lines) {
        size_t found = b.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(count(b, "mstr"), 0u);
    EXPECT_EQ(count(b, "/shc {"), 1u);
    // The definition of shc has to come before that of ffillh, not merely be present.
    EXPECT_LT(b.find("/shc {"), b.find("/ffillh {"));
    EXPECT_EQ(count(b, "/drawarrow {"), 1u);
}

TEST(PostScript, BytesAbove127AreReencodedForTheirTextOnly) {
    Meta m(1);
    m.draw_text(0, 0, 0, "\xe4\x80", 1, 0);
    // Repeats one of the two bytes: its table must list that byte alone, while the ReEncodeSmall
    // procedure is still written once.
    m.draw_text(0, 0, 0, "\xe4", 1, 0);
    std::string b = body(exported(m));
    EXPECT_EQ(count(b, "/ReEncodeSmall {"), 1u);
    // The byte 0xe4 is 344 in octal and 0x80 is 200, the form used in the table.
    EXPECT_NE(b.find("gsave /scan-vec [\n8#344 /adieresis\n8#200 /quotesinglbase\n] def\n"
                     "/Helvetica /Helvetica-8 scan-vec ReEncodeSmall\n/Helvetica-8 findfont 20 scalefont setfont\n"),
              std::string::npos);
    EXPECT_NE(b.find("0 1024 0 (\xe4\x80) 1 Lstr\ngrestore\ngsave /scan-vec [\n8#344 /adieresis\n] def\n"),
              std::string::npos);
}

}  // namespace
