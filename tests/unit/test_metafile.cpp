// tests/unit/test_metafile.cpp — the bytes the graphics stream records, the
// overflow rule, and play_back through overridden operations.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "graphics/metafile.h"
#include "memory_fixture.h"

namespace {

// Checks the recorder by drawing into a Meta and comparing the bytes between buffer_start and
// write_pos with a list built by hand through add32 and add16. Coordinates are stored as int32
// thousandths and small values as int16, each after a one-byte record code. Later tests move
// write_pos close to the end of the buffer to reach the overflow rule, and replay a recording
// through a subclass that logs the calls. The last one hands cut-off byte arrays straight to
// meta_read_record.
std::vector<int> recorded(const Meta &m) { return std::vector<int>(m.buffer_start, m.write_pos); }

// The little-endian bytes of an int32 and an int16.
void add32(std::vector<int> *v, int32_t x) {
    // Going through unsigned keeps the shifts below well defined for negative values: -5000 must
    // come out as its two's complement bytes, low byte first.
    uint32_t u = static_cast<uint32_t>(x);
    for (int k = 0; k < 4; k++) v->push_back((u >> (8 * k)) & 255);
}
// Keeps the low 16 bits only, so -1 becomes 255, 255, as the marker record further down expects.
void add16(std::vector<int> *v, int x) {
    v->push_back(x & 255);
    v->push_back((x >> 8) & 255);
}

// The record is 1 code byte, four int32 and three int16, 1 + 16 + 6 = 23 bytes, and the coordinate
// 1024 is stored as 1024000.
TEST(Metafile, LineRecordBytes) {
    Meta m(1);
    EXPECT_EQ(m.draw_line(0, 0, 0, 1024, 1024, 1, 1, 1), 1);
    std::vector<int> want = {10};
    for (int32_t x : {0, 0, 1024000, 1024000}) add32(&want, x);
    for (int x : {1, 1, 1}) add16(&want, x);
    EXPECT_EQ(recorded(m), want);
}

TEST(Metafile, RecordsOfEveryKind) {
    Meta m(1);
    m.clear_graphics(0);
    EXPECT_EQ(recorded(m), std::vector<int>({1}));  // a clear leaves exactly its own record
    m.draw_text(0, 10.5, 20, "ab", 2, 1);
    std::vector<int> want = {1, 40};
    add32(&want, 10500);
    add32(&want, 20000);
    add16(&want, 2);
    add16(&want, 1);
    // The text goes in as its characters plus the closing NUL, which is how a reader finds the end
    // of the record.
    for (int c : {97, 98, 0}) want.push_back(c);
    double quad[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m.fill_quad_hue(0, quad, 2.75, 1, 0);
    want.push_back(31);
    for (int k = 1; k <= 8; k++) add32(&want, k * 1000);
    add32(&want, 750);  // only the fractional part of the hue
    add16(&want, 1);
    add16(&want, 0);
    m.fill_rect_hue(0, 1, 2, 3, 4, 2.75, 5, 1);
    want.push_back(32);
    for (int k = 1; k <= 4; k++) add32(&want, k * 1000);
    add32(&want, 2750);  // the whole hue
    add16(&want, 5);
    add16(&want, 1);
    double tri[6] = {0, 0, 10, 0, -5, 7.25};
    int flags[3] = {1, 0, 1};
    // The corner count comes first, then x, y and flag for each corner, and the side argument
    // last, although the call passes side before the count.
    m.fill_polygon(0, tri, 1, 3, flags);
    want.push_back(30);
    add16(&want, 3);
    for (int k = 0; k < 3; k++) {
        add32(&want, static_cast<int32_t>(tri[2 * k] * 1000));
        add32(&want, static_cast<int32_t>(tri[2 * k + 1] * 1000));
        add16(&want, flags[k]);
    }
    add16(&want, 1);
    m.draw_marker(0, 3, 4, -1, 6);
    want.push_back(20);
    add32(&want, 3000);
    add32(&want, 4000);
    add16(&want, -1);
    add16(&want, 6);
    m.draw_bar(0, 1, 2, 3, 4, 3, 7);
    want.push_back(33);
    for (int k = 1; k <= 4; k++) add32(&want, k * 1000);
    add16(&want, 3);
    add16(&want, 7);
    m.set_scale(0, 0.5);
    // The scale is stored in millionths, not in thousandths like the coordinates: 0.5 becomes
    // 500000.
    want.push_back(50);
    add32(&want, 500000);
    EXPECT_EQ(recorded(m), want);
}

// The limit of 10000 is inclusive on both sides: 10000 and -10000 are recorded, 10000.5 and -10001
// are not. A refused primitive returns 0 and leaves write_pos where it was, so no partial record
// can remain.
TEST(Metafile, CoordinatesOutOfRangeMakeThePrimitiveVanish) {
    Meta m(1);
    EXPECT_EQ(m.draw_line(0, 10000.5, 0, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(m.draw_line(0, 0, -INFINITY, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(m.draw_line(0, 0, 0, NAN, 1, 1, 1, 1), 0);
    double quad[8] = {0, 0, 1, 1, 2, 2, 3, -10001};
    EXPECT_EQ(m.fill_quad_hue(0, quad, 0.5, 1, 0), 0);
    EXPECT_EQ(m.write_pos, m.buffer_start);
    EXPECT_EQ(m.draw_line(0, 10000, -10000, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(m.write_pos - m.buffer_start, 23);
}

// Primitives without a range check store what cannot be converted as the smallest int32.
TEST(Metafile, ValuesThatDoNotFitAreStoredAsTheSmallestInt) {
    Meta m(1);
    m.draw_marker(0, NAN, 1e300, 1, 0);
    m.fill_rect_hue(0, 0, 0, 1, 1, -INFINITY, 1, 0);
    std::vector<int> want = {20};
    add32(&want, INT32_MIN);
    add32(&want, INT32_MIN);
    add16(&want, 1);
    add16(&want, 0);
    want.push_back(32);
    for (int x : {0, 0, 1000, 1000}) add32(&want, x);
    add32(&want, INT32_MIN);
    add16(&want, 1);
    add16(&want, 0);
    EXPECT_EQ(recorded(m), want);
}

class MetafileMessages : public MemoryTest {};

TEST_F(MetafileMessages, PolygonsWithTooManyCornersAreRefused) {
    Meta m(1);
    // Room for nine corners, so the arrays really hold what the refused call announces.
    double points[18] = {};
    int flags[9] = {};
    EXPECT_EQ(m.fill_polygon(0, points, 1, 9, flags), 0);
    EXPECT_EQ(output(), "A polygon may have at most 8 corners!\n");
    EXPECT_EQ(error, 1);
    error = 0;
    // Zero corners are refused too; the buffer is still empty after both calls.
    EXPECT_EQ(m.fill_polygon(0, points, 1, 0, flags), 0);
    EXPECT_EQ(m.write_pos, m.buffer_start);
    EXPECT_EQ(m.fill_polygon(0, points, 1, 8, flags), 1);
    // Eight corners take 1 + 2 + 8 * 10 + 2 = 85 bytes: code, count, corners and side.
    EXPECT_EQ(m.write_pos - m.buffer_start, 85);
}

TEST(Metafile, OverflowStopsRecordingUntilTheNextClear) {
    Meta m(1);
    // Fill up to just 512 bytes short of the end: the next record still fits.
    m.write_pos = m.buffer_start + m.capacity - 512;
    m.draw_marker(0, 1, 1, 1, 1);
    EXPECT_EQ(m.overflow, 0);
    m.draw_marker(0, 1, 1, 1, 1);  // now fewer than 512 bytes are left
    EXPECT_EQ(m.overflow, 1);
    unsigned char *end = m.write_pos;
    // This record needs only 23 bytes and would fit in the 499 that are left, but once overflow is
    // set nothing more is recorded, so a picture has no gap followed by later records.
    m.draw_line(0, 0, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(m.write_pos, end);
    m.clear_graphics(0);
    EXPECT_EQ(m.overflow, 0);
    // The clear rewinds the buffer and then records itself, which is the single byte.
    EXPECT_EQ(m.write_pos - m.buffer_start, 1);
}

// A text longer than the space left is never written past the buffer.
TEST(Metafile, LongTextThatDoesNotFitIsOverflow) {
    Meta m(1);
    m.write_pos = m.buffer_start + m.capacity - 2000;
    std::string text(5000, 'x');
    // The 2000 free bytes satisfy the 512-byte rule, but the text needs 5001 with its NUL. The
    // call still returns 1, so the return value does not tell whether the record was stored;
    // overflow does.
    EXPECT_EQ(m.draw_text(0, 1, 1, text.c_str(), 1, 0), 1);
    EXPECT_EQ(m.overflow, 1);
    EXPECT_EQ(m.write_pos, m.buffer_start + m.capacity - 2000);
}

// Counts the calls play_back makes and whether they would be recorded again.
class CountingMeta : public Meta {
public:
    CountingMeta() : Meta(1) {}
    std::string calls;
    // The overrides log the call and then forward to Meta, so a replay that recorded again would
    // show up as a longer buffer.
    int clear_graphics(int pass_through) override {
        calls += "clear ";
        return Meta::clear_graphics(pass_through);
    }
    int draw_line(int p, double x1, double y1, double x2, double y2, int c, int s, int w) override {
        calls += "line(" + std::to_string(x1) + "," + std::to_string(y2) + "," + std::to_string(p) + ") ";
        return Meta::draw_line(p, x1, y1, x2, y2, c, s, w);
    }
    int draw_text_up(int p, double x, double y, const char *text, int c, int a) override {
        calls += std::string("up(") + text + ") ";
        return Meta::draw_text_up(p, x, y, text, c, a);
    }
    int fill_polygon(int p, const double *points, int side, int n, const int *flags) override {
        calls += "polygon(" + std::to_string(n) + "," + std::to_string(side) + "," + std::to_string(flags[n - 1]) +
                 ") ";
        return Meta::fill_polygon(p, points, side, n, flags);
    }
};

TEST(Metafile, PlayBackCallsTheOperationsWithoutRecording) {
    CountingMeta m;
    m.clear_graphics(0);
    m.draw_line(0, 1.5, 2, 3, 4.25, 1, 1, 1);
    // No override logs the scale, so it is missing from the expected calls; the replay must still
    // step over its record to reach the text.
    m.set_scale(0, 2);
    m.draw_text_up(0, 5, 6, "hi", 1, 0);
    double tri[6] = {0, 0, 1, 0, 0, 1};
    int flags[3] = {1, 0, 1};
    m.fill_polygon(0, tri, 0, 3, flags);
    size_t length = m.write_pos - m.buffer_start;
    // The drawing calls above were logged as well; only those made by play_back may remain.
    m.calls.clear();
    // The argument reaches the operations as their first parameter, which is why the line is
    // logged with 7 although it was recorded with 0.
    m.play_back(7);
    EXPECT_EQ(m.calls, "clear line(1.500000,4.250000,7) up(hi) polygon(3,0,1) ");
    EXPECT_EQ(static_cast<size_t>(m.write_pos - m.buffer_start), length);
    EXPECT_EQ(m.recording, 1);
}

TEST(Metafile, PlayBackStopsAtAnUnknownRecord) {
    CountingMeta m;
    m.draw_line(0, 1, 1, 2, 2, 1, 1, 1);
    *m.write_pos++ = 99;
    // A valid record behind the unknown code 99. The length of an unknown record cannot be known,
    // so the replay has to end there and this line is not drawn.
    m.draw_line(0, 1, 1, 2, 2, 1, 1, 1);
    m.calls.clear();
    m.play_back(0);
    EXPECT_EQ(m.calls, "line(1.000000,2.000000,0) ");
}

TEST(Metafile, TruncatedRecordsAreNotRead) {
    meta_record r;
    unsigned char line[23] = {10};
    EXPECT_EQ(meta_read_record(line, line + 22, &r), nullptr);
    // With the full 23 bytes the reader returns the position just past the record, from which the
    // next one is read.
    EXPECT_EQ(meta_read_record(line, line + 23, &r), line + 23);
    unsigned char text[15] = {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'};  // no NUL
    EXPECT_EQ(meta_read_record(text, text + 15, &r), nullptr);
    // The array has the full 5 + 9 * 10 bytes, so the refusal comes from the corner count and not
    // from a short buffer.
    unsigned char polygon[5 + 90] = {30, 9, 0};  // nine corners is more than any reader keeps
    EXPECT_EQ(meta_read_record(polygon, polygon + sizeof polygon, &r), nullptr);
}

}  // namespace
