// tests/unit/test_svg.cpp — the SVG written for small pictures: the document
// frame, lines and fills in the colours of the PostScript, texts escaped for XML.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "exported_text.h"
#include "graphics/metafile.h"

namespace {

// Draws a few primitives into a Meta, exports them as SVG text through exported_text and compares
// that text literally. The empty picture fixes the whole document; the other tests search for a
// fragment, and print the full export when it is missing.
std::string exported(Meta &m) { return exported_text(m, &Meta::export_svg); }

TEST(Svg, EmptyPicture) {
    Meta m(1);
    m.clear_graphics(0);
    EXPECT_EQ(exported(m),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"15cm\" height=\"15cm\" "
              "viewBox=\"0 0 1024 1024\" preserveAspectRatio=\"none\">\n"
              "<g fill=\"none\" stroke-width=\"1\">\n</g>\n</svg>\n");
}

TEST(Svg, PrimitivesInTheirColours) {
    Meta m(1);
    m.draw_line(0, 0, 0, 1024, 1024, 1, 1, 1);
    m.draw_line(0, 0, 0, 10, 10, 99, 3, 2);  // no such colour: colour 1
    m.draw_line(0, 0, 0, 10, 10, 1, 0, 1);   // invisible
    // The corners arrive with the larger x and y first; the expected rectangle starts at 10,20 and
    // is 20 wide and 40 high.
    m.fill_rect_hue(0, 30, 60, 10, 20, 0.5, 10, 1);
    double tri[6] = {0, 0, 10, 0, 0, 10};
    // Only the first edge is flagged, so the outline is the single path from 0,0 to 10,0 although
    // the fill covers the triangle.
    int flags[3] = {1, 0, 0};
    m.fill_polygon(0, tri, 1, 3, flags);
    std::string s = exported(m);
    // One unbroken string also proves the drawing order and that the invisible line left nothing
    // behind.
    EXPECT_NE(s.find("<line x1=\"0\" y1=\"0\" x2=\"1024\" y2=\"1024\" stroke=\"rgb(0,0,0)\" stroke-width=\"2\"/>\n"
                     "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" stroke=\"rgb(0,0,0)\" stroke-width=\"2\" "
                     "stroke-dasharray=\"8 8\"/>\n"
                     "<rect x=\"10\" y=\"20\" width=\"20\" height=\"40\" fill=\"rgb(238,168,168)\" "
                     "stroke=\"rgb(0,0,0)\"/>\n"
                     "<polygon points=\"0,0 10,0 0,10\" fill=\"rgb(80,220,80)\"/>\n"
                     "<path d=\"M0 0L10 0\" fill=\"none\" stroke=\"rgb(0,0,0)\"/>\n</g>"),
              std::string::npos)
        << s;
}

TEST(Svg, TextsAreEscapedForXml) {
    Meta m(1);
    // Byte 0x01 comes out as a question mark, 0xe4 as the reference &#228;, and 0x99 leaves
    // nothing.
    m.draw_text(0, 5, 6, "a<b>&\x01\xe4\x99", 1, 2);
    std::string s = exported(m);
    EXPECT_NE(s.find("text-anchor=\"end\" xml:space=\"preserve\" fill=\"rgb(0,0,0)\">a&lt;b&gt;&amp;?&#228;</text>"),
              std::string::npos)
        << s;
}

}  // namespace
