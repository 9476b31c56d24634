// core/concat.cpp — the concatenations a | b (side by side, also joining strings)
// and a _ b (one below the other).
#include <cstring>
#include "core/matrix_kinds.h"
#include "core/matrix_ops.h"

// The string holding the text of a followed by the text of b.
static header *push_joined_string(header *a, header *b) {
    size_t length_a = strlen(string_text(a)), length_b = strlen(string_text(b));
    long size = string_entry_size(static_cast<long>(length_a + length_b));
    if (size < 0 || size > ramend - newram) return stack_overflow();
    header *h = entry(newram);
    write_header(h, size, "", T_STRING);
    newram += size;
    memcpy(string_text(h), string_text(a), length_a);  // both texts lie below the new entry
    memcpy(string_text(h) + length_a, string_text(b), length_b);
    string_text(h)[length_a + length_b] = 0;
    return h;
}

// Resolves the two operands at first and the entry after it and brings them to one
// element kind, converting a real operand's stack entry in place when the other
// one is complex or interval. Returns false after an error.
static bool fetch_operands(header *first, bool join_strings, header **va, header **vb) {
    for (int conversions = 0;; conversions++) {
        // The second operand is found before the first is resolved: resolving may
        // push a temporary, which must not be taken for a missing second operand.
        if (!value_pushed(first)) return false;
        header *second = next_entry(first);
        if (!second) return missing_value();  // the right operand gave no value
        char *top = newram;
        *va = resolve_value(first);
        if (error) return false;
        *vb = resolve_value(second);
        if (error) return false;
        if (join_strings && (*va)->type == T_STRING && (*vb)->type == T_STRING) return true;
        element_kind kind_a = kind_of(*va), kind_b = kind_of(*vb);
        if (kind_a == kind_b && kind_a != KIND_NONE) return true;
        // Complex beside interval, an operand of no kind, or kinds that still
        // differ after one conversion.
        if (kind_a == KIND_NONE || kind_b == KIND_NONE || (kind_a != KIND_REAL && kind_b != KIND_REAL) ||
            conversions > 0) {
            report_error(26, "Wrong argument\n");
            return false;
        }
        newram = top;  // drop what resolving pushed; the conversion moves everything above
        header *real_operand = kind_a == KIND_REAL ? first : second;
        if (kind_a == KIND_COMPLEX || kind_b == KIND_COMPLEX) make_complex(real_operand);
        else make_interval(real_operand);
        if (error) return false;
    }
}

void concat_horizontal(header *a) {
    header *va, *vb;
    if (!fetch_operands(a, true, &va, &vb)) return;
    if (va->type == T_STRING) {
        header *joined = push_joined_string(va, vb);
        if (error) return;
        move_result(a, joined);
        return;
    }
    long ra, ca, rb, cb;
    double *elements_a, *elements_b;
    value_shape(va, &ra, &ca, &elements_a);
    value_shape(vb, &rb, &cb, &elements_b);
    if (ca != 0 && ra != rb) {
        report_error(26, "Wrong argument\n");
        return;
    }
    element_kind kind = kind_of(va);
    header *result = push_matrix_of_kind(kind, rb, ca + cb);
    if (error) return;
    size_t element_bytes = sizeof(double) * doubles_per_element(kind);
    size_t row_a = ca * element_bytes, row_b = cb * element_bytes;
    const char *from_a = reinterpret_cast<const char *>(elements_a);
    const char *from_b = reinterpret_cast<const char *>(elements_b);
    char *to = reinterpret_cast<char *>(matrix_elements(result));
    for (long i = 0; i < rb; i++) {
        memcpy(to, from_a + i * row_a, row_a);
        memcpy(to + row_a, from_b + i * row_b, row_b);
        to += row_a + row_b;
    }
    move_result(a, result);
}

void concat_vertical(header *a) {
    header *va, *vb;
    if (!fetch_operands(a, false, &va, &vb)) return;
    long ra, ca, rb, cb;
    double *elements_a, *elements_b;
    value_shape(va, &ra, &ca, &elements_a);
    value_shape(vb, &rb, &cb, &elements_b);
    if (ra != 0 && ca != cb) {
        report_error(26, "Wrong argument\n");
        return;
    }
    element_kind kind = kind_of(va);
    header *result = push_matrix_of_kind(kind, ra + rb, cb);
    if (error) return;
    size_t element_bytes = sizeof(double) * doubles_per_element(kind);
    // With ra = 0 a has no elements, whatever its column count.
    size_t bytes_a = ra * ca * element_bytes, bytes_b = rb * cb * element_bytes;
    char *to = reinterpret_cast<char *>(matrix_elements(result));
    memcpy(to, elements_a, bytes_a);
    memcpy(to + bytes_a, elements_b, bytes_b);
    move_result(a, result);
}
