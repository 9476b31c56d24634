// tests/unit/test_plot_interrupt.cpp — an interrupt stops drawing where it is: a
// plot silently after the current curve, the surfaces with their message.
#include "memory_fixture.h"
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"

namespace {

// Sets interrupt_pending before a drawing builtin is called, so the builtin meets the interrupt at
// its first check. The plot is judged by the line records left in the shared graphics_stream, the
// surfaces by their error and message. SetUp empties the stream and TearDown clears both interrupt
// flags, because these globals outlive a test.
class PlotInterrupt : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        // Created once and then kept for later tests; the clear below removes what an earlier one
        // recorded.
        if (!graphics_stream) graphics_stream = new Meta(1);
        graphics_stream->clear_graphics(0);
    }
    void TearDown() override {
        interrupt_pending = 0;
        user_interrupt = 0;
        MemoryTest::TearDown();
    }
    header *push_rows(long rows, long cols) {
        header *m = push_matrix(rows, cols, "");
        for (long k = 0; k < rows * cols; k++) matrix_elements(m)[k] = static_cast<double>(k % 7);
        return m;
    }
    long recorded_lines() {
        long n = 0;
        meta_record r;
        const unsigned char *p = graphics_stream->buffer_start;
        // The reader returns null at the end of the recorded bytes, which ends the walk.
        while ((p = meta_read_record(p, graphics_stream->write_pos, &r)))
            if (r.code == meta_line) n++;
        return n;
    }
};

TEST_F(PlotInterrupt, PlotStopsAfterTheCurrentCurveWithoutAMessage) {
    header *first = push_rows(1, 5);
    push_rows(3, 5);
    interrupt_pending = 1;
    builtin_plot(first);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(output(), "");
    // Five points make four segments per curve, and the frame adds four lines; three finished
    // curves would give 4 + 12.
    EXPECT_EQ(recorded_lines(), 4 + 4);  // the frame and the first of three curves
    expect_shape(first, T_MATRIX, 1, 4);
}

TEST_F(PlotInterrupt, SurfacesStopWithTheirMessage) {
    void (*surfaces[])(header *) = {builtin_mesh, builtin_solid3, builtin_wire, builtin_density};
    // Number of matrix arguments for the builtin at the same index in surfaces; the two arrays
    // must stay in step.
    int counts[] = {1, 3, 3, 1};
    for (int s = 0; s < 4; s++) {
        // Drops the previous builtin's values, so each round starts with its own arguments.
        memory_reset();
        error = 0;
        header *first = push_rows(4, 4);
        for (int k = 1; k < counts[s]; k++) push_rows(4, 4);
        interrupt_pending = 1;
        surfaces[s](first);
        EXPECT_EQ(error, 1) << s;
        EXPECT_EQ(output(), "User interrupted!\n") << s;
        EXPECT_EQ(interrupt_pending, 0);
    }
}

}  // namespace
