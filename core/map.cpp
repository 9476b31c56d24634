// core/map.cpp — the map builtin: calls a builtin or udf given by name once for
// every element position of its data arguments and gathers the results.
#include <cstring>
#include "core/engine.h"
#include "core/engine_results.h"
#include "session/builtins.h"
#include "session/udf.h"

namespace {

const int map_max_arguments = 15;

struct map_argument {
    element_kind kind;
    const double *data;
    int rows, cols;
};

// Pushes element (i, j) of every data argument as a scalar; a dimension of length
// 1 repeats.
void push_elements(const map_argument *arguments, int count, int i, int j) {
    for (int k = 0; k < count; k++) {
        const map_argument &a = arguments[k];
        long index = static_cast<long>(a.rows > 1 ? i : 0) * a.cols + (a.cols > 1 ? j : 0);
        push_scalar_of_kind(a.kind, a.data + doubles_per_element(a.kind) * index);
        if (error) return;
    }
}

// Calls the function on the count arguments from first up to newram: the builtin
// taking count arguments, else the udf of that name, which *udf then keeps for
// the later calls. Neither: error 1.
void call_function(const char *name, int count, header *first, header **udf) {
    if (!*udf) {
        if (call_builtin(name, count, first)) return;
        *udf = find_udf(name);
        if (!*udf) {
            error = 1;
            return;
        }
    }
    call_udf(*udf, first, count, 0);
}

// The scalar element of a call's result: a real, complex or interval scalar, or a
// 1x1 matrix of these kinds. False for anything else.
bool scalar_result(header *result, element_kind *kind, double *element) {
    element_kind k = kind_of(result);
    int rows, cols;
    double *data;
    if (k == KIND_NONE) return false;
    matrix_parts(result, &rows, &cols, &data);
    if (rows != 1 || cols != 1) return false;
    *kind = k;
    element[0] = data[0];
    if (k != KIND_REAL) element[1] = data[1];
    return true;
}

void illegal_result() { report_error(1, "Illegal function result in map.\n"); }

}  // namespace

void builtin_map(header *first) {
    if (reinterpret_cast<char *>(first) >= newram) {
        report_error(1, "Map needs arguments.\n");
        return;
    }
    // Count the entries before resolving, which may push values above them.
    header *entries[map_max_arguments];
    int count = 0;
    for (header *h = next_entry(first); h; h = next_entry(h)) {
        if (count == map_max_arguments) {
            count++;
            break;
        }
        entries[count++] = h;
    }
    if (count < 1 || count > map_max_arguments) {
        report_error(26, "Wrong arguments for %s\n", "map");
        return;
    }
    header *function = resolve_value(first);
    if (error) return;
    if (function->type != T_STRING) {
        report_error(1, "Map needs a string as first argument.\n");
        return;
    }
    // A private copy: the calls must not see a name changed under them. Function
    // names are short; a longer text names nothing.
    char name[64] = "";
    if (strlen(string_text(function)) < sizeof name) strcpy(name, string_text(function));

    map_argument arguments[map_max_arguments];
    int rows = 1, cols = 1;
    for (int k = 0; k < count; k++) {
        header *v = resolve_value(entries[k]);
        if (error) return;
        map_argument &a = arguments[k];
        a.kind = kind_of(v);
        if (a.kind == KIND_NONE) {
            report_error(26, "Wrong arguments for %s\n", "map");
            return;
        }
        double *data;
        matrix_parts(v, &a.rows, &a.cols, &data);
        a.data = data;
        if (a.rows != 1) {
            if (rows == 1) rows = a.rows;
            else if (a.rows != rows) {
                report_error(1, "Rows do not match in map!\n");
                return;
            }
        }
        if (a.cols != 1) {
            if (cols == 1) cols = a.cols;
            else if (a.cols != cols) {
                report_error(1, "Colums do not match in map!\n");
                return;
            }
        }
    }

    if (rows == 0 || cols == 0) {
        header *empty = push_matrix(rows, cols, "");
        if (error) return;
        move_result(first, empty);
        return;
    }

    header *udf = nullptr;
    header *result = nullptr;  // the result matrix, pushed after the first call
    element_kind result_kind = KIND_NONE;
    double *elements = nullptr;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < cols; j++) {
            header *call = entry(newram);
            push_elements(arguments, count, i, j);
            if (error) return;
            call_function(name, count, call, &udf);
            if (error) {
                report_error(error, "Error in map.\n");
                return;
            }
            if (reinterpret_cast<char *>(call) >= newram) {  // the call left no value
                illegal_result();
                return;
            }
            if (rows == 1 && cols == 1) {
                move_result(first, call);
                return;
            }
            element_kind kind;
            double element[2] = {0, 0};
            if (!scalar_result(call, &kind, element) || (result && kind != result_kind)) {
                illegal_result();
                return;
            }
            newram = reinterpret_cast<char *>(call);  // the next call reuses this space
            if (!result) {
                result_kind = kind;
                result = push_kind_result(kind, false, rows, cols, &elements);
                if (error) return;
            }
            long index = static_cast<long>(i) * cols + j;
            if (kind == KIND_REAL) {
                elements[index] = element[0];
            } else {
                elements[2 * index] = element[0];
                elements[2 * index + 1] = element[1];
            }
        }
    }
    move_result(first, result);
}
