// numerics/linear_systems.cpp — the operator a\b and the builtins lu and lusolve:
// argument kinds and shapes, the result values, and the state that a
// factorisation leaves for its caller.
#include <cstring>
#include "core/engine.h"
#include "numerics/linear_systems.h"
#include "numerics/work_storage.h"
#include "session/general_builtins.h"

double **lu_rows = nullptr;
int32_t *lu_perm = nullptr;
int32_t *lu_pivot_col = nullptr;
int lu_rank = 0;
int lu_det_sign = 1;
double lu_det[2] = {1.0, 0.0};

static bool is_real_kind(int type) { return type == T_REAL || type == T_MATRIX; }
static bool is_complex_kind(int type) { return type == T_COMPLEX || type == T_CMATRIX; }
static bool is_interval_kind(int type) { return type == T_INTERVAL || type == T_IMATRIX; }

// The kind both resolved operands share: T_REAL, T_COMPLEX, T_INTERVAL, or -1.
static int common_kind(const header *a, const header *b) {
    if (is_real_kind(a->type) && is_real_kind(b->type)) return T_REAL;
    if (is_complex_kind(a->type) && is_complex_kind(b->type)) return T_COMPLEX;
    if (is_interval_kind(a->type) && is_interval_kind(b->type)) return T_INTERVAL;
    return -1;
}

static header *push_of_kind(int kind, int rows, int cols) {
    if (kind == T_COMPLEX) return push_cmatrix(rows, cols, "");
    if (kind == T_INTERVAL) return push_imatrix(rows, cols, "");
    return push_matrix(rows, cols, "");
}

// A square matrix a of at least one row and a right-hand side with as many rows;
// pushes the result, n x cols(b). Null with the error set otherwise.
static header *push_solution(int kind, header *a, header *b, const char *name, int *n, int *b_cols, double **a_data,
                             double **b_data) {
    int a_rows, a_cols, b_rows;
    matrix_parts(a, &a_rows, &a_cols, a_data);
    matrix_parts(b, &b_rows, b_cols, b_data);
    if (error || a_rows < 1 || a_rows != a_cols || b_rows != a_rows) {
        report_wrong_arguments(name);
        return nullptr;
    }
    *n = a_rows;
    header *result = push_of_kind(kind, *n, *b_cols);
    if (error) return nullptr;
    work_start(newram);
    return result;
}

void solve_system(header *first) {
    header *a = first, *b = right_operand(first);
    if (error) return;
    if (!b) {
        report_wrong_arguments("\\");
        return;
    }
    fetch_pair(&a, &b);
    if (error) return;
    int kind = common_kind(a, b);
    if (kind < 0) {
        report_wrong_arguments("\\");
        return;
    }
    int n, b_cols;
    double *a_data, *b_data;
    header *result = push_solution(kind, a, b, "\\", &n, &b_cols, &a_data, &b_data);
    if (!result) return;
    double *x = matrix_elements(result);
    if (kind == T_REAL) solve_real(a_data, n, b_data, b_cols, x);
    else if (kind == T_COMPLEX) solve_complex(a_data, n, b_data, b_cols, x);
    else solve_interval(a_data, n, b_data, b_cols, x);
    if (error) return;
    move_result(first, result);
}

void builtin_lusolve(header *first) {
    header *second = next_entry(first);
    // A real factor with a complex matrix, or the other way round, is converted
    // and taken again; the conversion moves the entries above it.
    for (int attempt = 0; attempt < 3; attempt++) {
        header *factor = resolve_value(first);
        if (error) return;
        header *rhs = resolve_value(second);
        if (error) return;
        if (is_real_kind(factor->type) && rhs->type == T_CMATRIX) {
            make_complex(first);
        } else if (is_complex_kind(factor->type) && is_real_kind(rhs->type)) {
            make_complex(second);
        } else {
            int kind = common_kind(factor, rhs);
            if (kind != T_REAL && kind != T_COMPLEX) break;
            int n, b_cols;
            double *lu_data, *b_data;
            header *result = push_solution(kind, factor, rhs, "lu", &n, &b_cols, &lu_data, &b_data);
            if (!result) return;
            double *x = matrix_elements(result);
            if (kind == T_REAL) lusolve_real(lu_data, n, b_data, b_cols, x);
            else lusolve_complex(lu_data, n, b_data, b_cols, x);
            if (error) return;
            move_result(first, result);
            return;
        }
        if (error) return;
        second = next_entry(first);
    }
    report_wrong_arguments("lu");
}

// Moves the consecutive-in-order values down to first, one after the other;
// every value lies at or above the place it goes to.
static void move_values_down(header *first, header **values, int count) {
    char *dest = reinterpret_cast<char *>(first);
    for (int i = 0; i < count; i++) {
        size_t size = static_cast<size_t>(values[i]->size);
        memmove(dest, values[i], size);
        dest += size;
    }
    newram = dest;
}

void builtin_lu(header *first) {
    header *a = resolve_value(first);
    if (error) return;
    int rows, cols;
    double *elements;
    bool complex = is_complex_kind(a->type);
    if (!is_real_kind(a->type) && !complex) {
        report_wrong_arguments("lu");
        return;
    }
    matrix_parts(a, &rows, &cols, &elements);
    if (error || rows < 1) {
        report_wrong_arguments("lu");
        return;
    }
    header *factor = complex ? push_cmatrix(rows, cols, "") : push_matrix(rows, cols, "");
    if (error) return;
    double *f = matrix_elements(factor);
    memcpy(f, elements, sizeof(double) * (complex ? 2 : 1) * rows * cols);
    work_start(newram);
    if (complex) clu_factor(f, rows, cols, lu_rank_mode);
    else lu_factor(f, rows, cols, lu_rank_mode);
    if (error) return;
    newram = work_end();  // the arrays stay while the results are built
    header *pivot_rows = push_matrix(1, lu_rank, "");
    if (error) return;
    for (int i = 0; i < lu_rank; i++) matrix_elements(pivot_rows)[i] = lu_perm[i] + 1;
    header *pivot_cols = push_matrix(1, cols, "");
    if (error) return;
    for (int j = 0; j < cols; j++) matrix_elements(pivot_cols)[j] = lu_pivot_col[j];
    header *det = complex ? push_complex(lu_det[0], lu_det[1], "") : push_real(lu_det[0], "");
    if (error) return;
    header *results[4] = {factor, pivot_rows, pivot_cols, det};
    move_values_down(first, results, 4);
}
