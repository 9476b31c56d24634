// core/matrix_literal.cpp — the matrix literal [a, b; c, d], built in place on the
// stack, widening rows and converting the element kind as elements arrive.
#include <cstring>
#include "core/evaluator.h"
#include "session/session.h"

namespace {

// The literal being built: elements start at base, rows of width elements are
// finished, the current row holds n; element_bytes is 8, or 16 for complex and
// interval elements.
struct literal {
    header *matrix;
    char *base;
    long rows, width, n;
    int type;
    long element_bytes;
};

bool fits(const literal &m, char *end) { return end <= ramend && end >= m.base; }

// A line of the literal ended at the end of the text: the literal goes on in the
// next line.
void continue_on_next_line() {
    next_line();
    if (error) return;
    if (quit_flag) {
        error = 1;
        return;
    }
    skip_blanks();
}

// Turns the elements written so far into complex (imaginary part 0) or interval
// ([x, x]) elements; the element value above them moves up to make room.
header *widen_elements(literal &m, header *value, int type) {
    long count = m.rows * m.width + m.n;
    long grow = count * 8;
    char *value_start = reinterpret_cast<char *>(value);
    if (!fits(m, value_start + value->size + grow) || value_start + value->size + grow + 16 > ramend) {
        report_error(16, "Memory overflow!\n");
        return value;
    }
    memmove(value_start + grow, value_start, value->size);
    double *e = reinterpret_cast<double *>(m.base);
    for (long k = count - 1; k >= 0; k--) {
        double x = e[k];
        e[2 * k] = x;
        e[2 * k + 1] = type == T_CMATRIX ? 0 : x;
    }
    m.type = type;
    m.element_bytes = 16;
    return entry(value_start + grow);
}

// Appends the elements of a scalar or a one-row matrix of the literal's kind, or of
// real kind, which is converted.
void append_value(literal &m, header *value) {
    int rows, cols;
    double *data;
    matrix_parts(value, &rows, &cols, &data);
    if (error) return;
    if (rows != 1 || cols < 1) {
        report_error(16, "Illegal matrix element\n");
        return;
    }
    bool value_real = value->type == T_REAL || value->type == T_MATRIX;
    char *slot = m.base + (m.rows * m.width + m.n) * m.element_bytes;
    if (value_real && m.element_bytes == 16) {
        // Each element doubles in width; the source is moved clear of the
        // destination first, so that a forward copy never overwrites unread ones.
        long gap = static_cast<long>(cols) * 8;
        char *value_start = reinterpret_cast<char *>(value);
        if (value_start + value->size + gap > ramend) {
            report_error(16, "Memory overflow!\n");
            return;
        }
        memmove(value_start + gap, value_start, value->size);
        data = reinterpret_cast<double *>(reinterpret_cast<char *>(data) + gap);
        double *d = reinterpret_cast<double *>(slot);
        for (long k = 0; k < cols; k++) {
            double x = data[k];
            d[2 * k] = x;
            d[2 * k + 1] = m.type == T_CMATRIX ? 0 : x;
        }
    } else {
        memmove(slot, data, static_cast<size_t>(cols) * m.element_bytes);
    }
    m.n += cols;
    if (m.n > 2147483646L) {
        report_error(17, "Matrix has more than %d columns!\n", 2147483647);
        return;
    }
    char *end = m.base + (m.rows * m.width + m.n) * m.element_bytes;
    if (end + 16 > ramend) {
        report_error(16, "Memory overflow!\n");
        return;
    }
    newram = end;
}

void parse_element(literal &m) {
    newram = m.base + (m.rows * m.width + m.n) * m.element_bytes;
    header *value = parse_element_values();
    if (error) return;
    if (!keep_first_value(value)) return;
    int t = value->type;
    bool complex_value = t == T_COMPLEX || t == T_CMATRIX;
    bool interval_value = t == T_INTERVAL || t == T_IMATRIX;
    if (complex_value && m.type == T_IMATRIX) {
        report_error(16, "Cannot make an interval matrix complex.\n");
        return;
    }
    if (interval_value && m.type == T_CMATRIX) {
        report_error(16, "Cannot make a complex matrix interval.\n");
        return;
    }
    if (!complex_value && !interval_value && t != T_REAL && t != T_MATRIX) {
        report_error(-1, "Illegal vector!\n");
        return;
    }
    if (complex_value && m.type == T_MATRIX) value = widen_elements(m, value, T_CMATRIX);
    if (interval_value && m.type == T_MATRIX) value = widen_elements(m, value, T_IMATRIX);
    if (error) return;
    append_value(m, value);
}

// Ends the current row: the finished rows or the current one are padded with
// zeros to the common width. Zero bits are 0, 0+0i and [0, 0] alike.
void end_row(literal &m) {
    long cols = m.n > m.width ? m.n : m.width;
    long room = (ramend - m.base) / m.element_bytes;
    if (cols > 0 && m.rows + 1 > room / cols) {
        report_error(18, "Memory overflow!\n");
        return;
    }
    long b = m.element_bytes;
    if (m.n > m.width) {
        if (m.rows > 0) {
            memmove(m.base + m.rows * m.n * b, m.base + m.rows * m.width * b, m.n * b);
            for (long i = m.rows - 1; i >= 0; i--) {
                memmove(m.base + i * m.n * b, m.base + i * m.width * b, m.width * b);
                memset(m.base + (i * m.n + m.width) * b, 0, (m.n - m.width) * b);
            }
        }
        m.width = m.n;
    } else if (m.n < m.width) {
        memset(m.base + (m.rows * m.width + m.n) * b, 0, (m.width - m.n) * b);
    }
    if (m.rows + 1 > 2147483646L) {
        report_error(18, "Matrix has more than %d rows!\n", 2147483647);
        return;
    }
    m.rows++;
    m.n = 0;
    newram = m.base + m.rows * m.width * b;
}

}  // namespace

header *parse_matrix() {
    literal m;
    m.matrix = push_matrix(0, 0, "");
    if (error) return m.matrix;
    m.base = reinterpret_cast<char *>(matrix_elements(m.matrix));
    m.rows = m.width = m.n = 0;
    m.type = T_MATRIX;
    m.element_bytes = 8;
    for (;;) {
        skip_blanks();
        if (!error && *scan_pos == 0) continue_on_next_line();
        if (error) return m.matrix;
        char c = *scan_pos;
        if (c == ';' || c == ']') {
            end_row(m);
            if (error) return m.matrix;
            scan_pos++;
            if (c == ';') continue;
            if (m.width == 0) m.rows = 0;
            matrix_dims(m.matrix)->rows = static_cast<int32_t>(m.rows);
            matrix_dims(m.matrix)->cols = static_cast<int32_t>(m.width);
            long size = 40 + m.rows * m.width * m.element_bytes;
            m.matrix->size = static_cast<int32_t>(size);
            m.matrix->type = m.type;
            newram = reinterpret_cast<char *>(m.matrix) + size;
            return m.matrix;
        }
        if (c == ',') {
            scan_pos++;
            skip_blanks();
            if (!error && *scan_pos == 0) continue_on_next_line();
            if (error) return m.matrix;
        }
        parse_element(m);
        if (error) return m.matrix;
    }
}
