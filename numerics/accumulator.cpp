// numerics/accumulator.cpp — the accumulator state and the builtins accuload,
// accuadd, accu and accuim: exact sums and scalar products of real, complex and
// interval vectors, rounded once.
#include <cmath>
#include "core/interval.h"
#include <type_traits>
#include "numerics/accumulator.h"
#include "numerics/exact_dot.h"
#include "numerics/exact_sums.h"

long_number accu_a = {0, 0, 1, {0}};
long_number accu_b = {0, 0, 1, {0}};
int accu_kind = T_REAL;

void accu_reset() {
    long_set_zero(&accu_a);
    long_set_zero(&accu_b);
    accu_kind = T_REAL;
}

int accu_kind_of(int type) {
    if (type == T_REAL || type == T_MATRIX) return T_REAL;
    if (type == T_COMPLEX || type == T_CMATRIX) return T_COMPLEX;
    if (type == T_INTERVAL || type == T_IMATRIX) return T_INTERVAL;
    return -1;
}

// A resolved row vector of one of the three kinds: its kind, length and elements.
static bool vector_argument(header *v, int *kind, int *n, double **data) {
    *kind = accu_kind_of(v->type);
    if (*kind < 0) {
        report_error(1, "Wrong argument for accuload.\n\n");
        return false;
    }
    int rows;
    matrix_parts(v, &rows, n, data);
    if (rows != 1) {
        report_error(1, "Accuload needs one or two vectors.\n");
        return false;
    }
    return true;
}

// The rounded accumulators as a scalar of the kind, in place of the arguments;
// widen moves interval bounds outward after rounding.
static void return_accumulator(header *first, int kind, bool widen) {
    double a = long_to_double(&accu_a);
    header *result;
    if (kind == T_REAL) {
        result = push_real(a, "");
    } else {
        double b = long_to_double(&accu_b);
        if (kind == T_COMPLEX) result = push_complex(a, b, "");
        else if (widen) result = push_interval(widen_down(a), widen_up(b), "");
        else result = push_interval(a, b, "");
    }
    if (error) return;
    move_result(first, result);
}

// accuadd: the accumulators take the kind of the data added to them.
static bool convert_accumulators(int kind) {
    if (kind == T_COMPLEX) {
        if (accu_kind == T_INTERVAL) {
            report_error(1, "Cannot add complex to an interval accu.\n");
            return false;
        }
        if (accu_kind == T_REAL) long_set_zero(&accu_b);
    } else if (kind == T_INTERVAL) {
        if (accu_kind == T_COMPLEX) {
            report_error(1, "Cannot add interval to a complex accu.\n");
            return false;
        }
        if (accu_kind == T_REAL) accu_b = accu_a;  // the real sum becomes a point interval
    }
    accu_kind = kind;
    return true;
}

// Adds the elements of v (n of the kind) to the accumulators.
static void add_elements(int kind, int n, const double *x) {
    run_exact(&accu_a, &accu_b, [&](auto &adder) {
        if (kind == T_REAL) {
            for (int k = 0; k < n; k++)
                if (int s = adder.add_double(0, x[k], false)) return s;
        } else {  // complex parts or interval bounds: the first to a, the second to b
            for (int k = 0; k < n; k++) {
                if (int s = adder.add_double(0, x[2 * k], false)) return s;
                if (int s = adder.add_double(1, x[2 * k + 1], false)) return s;
            }
        }
        return exact_ok;
    });
}

// Adds the products of the elements of v and w to the accumulators.
static void add_products(int kind, int n, const double *x, const double *y) {
    run_exact(&accu_a, &accu_b, [&](auto &adder) {
        if (kind == T_REAL) {
            if constexpr (std::is_same<std::decay_t<decltype(adder)>, fast_adder>::value)
                return exact_real_dot(adder, x, y, n);
            for (int k = 0; k < n; k++)
                if (int s = adder.add_product(0, x[k], y[k], false)) return s;
        } else if (kind == T_COMPLEX) {
            for (int k = 0; k < n; k++) {
                double ar = x[2 * k], ai = x[2 * k + 1], br = y[2 * k], bi = y[2 * k + 1];
                if (int s = adder.add_product(0, ar, br, false)) return s;
                if (int s = adder.add_product(0, ai, bi, true)) return s;
                if (int s = adder.add_product(1, ar, bi, false)) return s;
                if (int s = adder.add_product(1, ai, br, false)) return s;
            }
        } else {
            for (int k = 0; k < n; k++)
                if (int s = interval_product_into(adder, x[2 * k], x[2 * k + 1], y[2 * k], y[2 * k + 1])) return s;
        }
        return exact_ok;
    });
}

// Loading clears the accumulators for values of the given kind; adding brings them
// to that kind first. False after the error.
static bool begin_accumulation(int kind, bool load) {
    if (!load) return convert_accumulators(kind);
    long_set_zero(&accu_a);
    long_set_zero(&accu_b);
    accu_kind = kind;
    return true;
}

static void accumulate_vector(header *first, bool load) {
    header *v = resolve_value(first);
    if (error) return;
    int kind, n;
    double *x;
    if (!vector_argument(v, &kind, &n, &x)) return;
    if (!begin_accumulation(kind, load)) return;
    add_elements(kind, n, x);
    if (error) return;
    return_accumulator(first, kind, true);
}

static void accumulate_products(header *first, bool load) {
    header *v = first, *w = next_entry(first);
    fetch_pair(&v, &w);
    if (error) return;
    int kind, n, w_kind, w_n;
    double *x, *y;
    if (!vector_argument(v, &kind, &n, &x) || !vector_argument(w, &w_kind, &w_n, &y)) return;
    if (n != w_n || n == 0) {
        report_error(1, "Wrong vectors in accuload.\n");
        return;
    }
    if (!begin_accumulation(kind, load)) return;
    add_products(kind, n, x, y);
    if (error) return;
    return_accumulator(first, kind, false);
}

void builtin_accuload1(header *first) { accumulate_vector(first, true); }
void builtin_accuadd1(header *first) { accumulate_vector(first, false); }
void builtin_accuload2(header *first) { accumulate_products(first, true); }
void builtin_accuadd2(header *first) { accumulate_products(first, false); }

// The digits of l from the most significant down, each with its weight and the
// sign: exact doubles whose sum is l.
static void return_digits(header *first, const long_number *l) {
    int n = l->hi - l->lo + 1;
    header *result = push_matrix(1, n, "");
    if (error) return;
    double *out = matrix_elements(result);
    for (int k = 0; k < n; k++) {
        int i = l->hi - k;
        out[k] = l->sign * std::ldexp(static_cast<double>(long_digit(l, i)), 16 * i);
    }
    move_result(first, result);
}

void builtin_accu(header *first) { return_digits(first, &accu_a); }

void builtin_accuim(header *first) {
    if (accu_kind == T_REAL) {
        report_error(1, "Accu is real.\n");
        return;
    }
    return_digits(first, &accu_b);
}
