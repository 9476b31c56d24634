// tests/unit/memory_fixture.h — a fresh memory area for each test, with all
// output captured through a dump file so that messages can be compared.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "core/memory.h"
#include "session/session.h"

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool allocated = false;
        if (!allocated) allocated = memory_allocate(1 << 20);
        ASSERT_TRUE(allocated);
        area_end = ramstart + (1 << 20);
        ramend = area_end;
        memory_reset();
        error = 0;
        copy_submatrices = 0;
        use_global = 0;
        output_on = 0;
        output_suppressed = 0;
        dump_file = tmpfile();
    }
    void TearDown() override {
        if (dump_file) fclose(dump_file);
        dump_file = nullptr;
        ramend = area_end;
    }
    // Everything output since the last call.
    std::string output() {
        std::string text;
        if (!dump_file) return text;
        fflush(dump_file);
        long end = ftell(dump_file);
        rewind(dump_file);
        text.resize(static_cast<size_t>(end));
        if (end > 0 && fread(&text[0], 1, static_cast<size_t>(end), dump_file) != static_cast<size_t>(end)) text.clear();
        fclose(dump_file);
        dump_file = tmpfile();
        return text;
    }
    // The elements of a numeric value, two doubles each for complex and interval kinds.
    std::vector<double> elements(header *h) {
        int rows, cols;
        double *data;
        matrix_parts(h, &rows, &cols, &data);
        int per = (h->type == T_MATRIX || h->type == T_REAL) ? 1 : 2;
        return std::vector<double>(data, data + static_cast<long>(rows) * cols * per);
    }
    void expect_shape(header *h, int type, int rows, int cols) {
        EXPECT_EQ(h->type, type);
        EXPECT_EQ(matrix_dims(h)->rows, rows);
        EXPECT_EQ(matrix_dims(h)->cols, cols);
    }
    // Leaves exactly free_bytes between newram and ramend.
    void leave_free(long free_bytes) { ramend = newram + free_bytes; }
    long offset(const void *p) { return static_cast<const char *>(p) - ramstart; }

    char *area_end = nullptr;
};
