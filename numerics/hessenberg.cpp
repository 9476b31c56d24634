// numerics/hessenberg.cpp — reduction of a real or complex matrix to upper Hessenberg
// form by Gaussian similarity transformations with pivoting, and the characteristic
// polynomial read off that form.
#include <cmath>
#include <cstring>
#include <utility>
#include "core/operators.h"
#include "numerics/eigen_svd.h"
#include "numerics/work_storage.h"
#include "session/session.h"

struct complex_value {
    double re, im;
};

static inline double magnitude(double x) { return std::fabs(x); }
static inline double magnitude(complex_value z) { return std::sqrt(z.re * z.re + z.im * z.im); }
static inline double add(double a, double b) { return a + b; }
static inline double sub(double a, double b) { return a - b; }
static inline double mul(double a, double b) { return a * b; }
static inline double quotient(double a, double b) { return a / b; }
static inline double negative(double a) { return -a; }
static inline double one(double) { return 1; }
static inline complex_value add(complex_value a, complex_value b) { return {a.re + b.re, a.im + b.im}; }
static inline complex_value sub(complex_value a, complex_value b) { return {a.re - b.re, a.im - b.im}; }
static inline complex_value mul(complex_value a, complex_value b) {
    complex_value r;
    complex_multiply(&a.re, &b.re, &r.re);
    return r;
}
static inline complex_value quotient(complex_value a, complex_value b) {
    complex_value r;
    complex_divide(&a.re, &b.re, &r.re);
    return r;
}
static inline complex_value negative(complex_value a) { return {-a.re, -a.im}; }
static inline complex_value one(complex_value) { return {1, 0}; }

// Rows are exchanged through the row pointers s and columns addressed through p, with
// the same exchanges, so that row s[i] is row p[i] of the storage and the Hessenberg
// form is the storage read as H(p, p).
template <class T> static void reduce(T **s, int32_t *p, long n) {
    for (long i = 0; i + 2 < n; i++) {
        long k = p[i], best = i + 1;
        double largest = magnitude(s[i + 1][k]);
        for (long j = i + 2; j < n; j++)
            if (magnitude(s[j][k]) > largest) {
                largest = magnitude(s[j][k]);
                best = j;
            }
        if (largest < epsilon) continue;
        std::swap(s[i + 1], s[best]);
        std::swap(p[i + 1], p[best]);
        long pivot_col = p[i + 1];
        for (long j = i + 2; j < n; j++) {
            T d = negative(quotient(s[j][k], s[i + 1][k]));
            s[j][k] = d;  // the multiplier stays below the subdiagonal
            for (long l = i + 1; l < n; l++) s[j][p[l]] = add(s[j][p[l]], mul(d, s[i + 1][p[l]]));
            long col_j = p[j];
            for (long l = 0; l < n; l++) s[l][pivot_col] = sub(s[l][pivot_col], mul(d, s[l][col_j]));
        }
    }
}

// The coefficients of det(x I - A), lowest first, from the reduced form h(r, j) =
// s[r][p[j]]; the recurrence runs over the columns of h in place.
template <class T> static void characteristic(T **s, const int32_t *p, long n, T *c) {
    auto h = [s, p](long r, long j) -> T & { return s[r][p[j]]; };
    h(0, 0) = negative(h(0, 0));
    for (long i = 1; i < n; i++) {
        h(0, i) = negative(h(0, i));
        for (long j = 1; j <= i; j++) {
            T a = h(j, j - 1), b = negative(h(j, i));
            for (long k = 0; k < j; k++) h(k, i) = add(mul(a, h(k, i)), mul(b, h(k, j - 1)));
            h(j, i) = b;
        }
        for (long j = 0; j < i; j++) h(j + 1, i) = add(h(j + 1, i), h(j, i - 1));
    }
    for (long k = 0; k < n; k++) c[k] = h(k, n - 1);
    c[n] = one(c[0]);
}

// A real or complex n x n matrix, n >= 2: gives n, else 0 with the failure reported.
static long square_argument(header *a) {
    if ((a->type != T_MATRIX && a->type != T_CMATRIX) || matrix_dims(a)->rows != matrix_dims(a)->cols) {
        report_error(26, "Wrong argument\n");
        return 0;
    }
    return matrix_dims(a)->rows;
}

// Row pointers into the n x n elements and the column index, carved from the work storage.
template <class T> static bool carve_index(T *elements, long n, T ***s, int32_t **p) {
    *s = reinterpret_cast<T **>(work_carve_rows(n));
    if (!*s) return false;
    *p = work_carve_ints(n);
    if (!*p) return false;
    for (long i = 0; i < n; i++) {
        (*s)[i] = elements + i * n;
        (*p)[i] = static_cast<int32_t>(i);
    }
    return true;
}

template <class T> static bool hb_reduce(header *hm, header *index, long n) {
    T **s;
    int32_t *p;
    work_start(newram);
    if (!carve_index(reinterpret_cast<T *>(matrix_elements(hm)), n, &s, &p)) return false;
    reduce(s, p, n);
    for (long i = 0; i < n; i++) matrix_elements(index)[i] = p[i] + 1;
    return true;
}

// Two results: the reduced copy H and the 1-based index p, so that H(p, p) is the
// Hessenberg form.
void builtin_hb(header *first) {
    header *a = resolve_value(first);
    if (error) return;
    long n = square_argument(a);
    if (!n) return;
    bool complex = a->type == T_CMATRIX;
    header *hm = complex ? push_cmatrix(n, n, "") : push_matrix(n, n, "");
    if (error) return;
    memcpy(matrix_elements(hm), matrix_elements(a), sizeof(double) * n * n * (complex ? 2 : 1));
    header *index = push_matrix(1, n, "");
    if (error) return;
    if (!(complex ? hb_reduce<complex_value>(hm, index, n) : hb_reduce<double>(hm, index, n))) return;
    move_results(first, hm);
}

template <class T> static bool charpoly_of(const header *a, header *result, long n) {
    work_start(newram);
    T *copy = static_cast<T *>(work_carve(static_cast<long>(sizeof(T)) * n * n));
    if (!copy) return false;
    memcpy(copy, matrix_elements(const_cast<header *>(a)), sizeof(T) * n * n);
    T **s;
    int32_t *p;
    if (!carve_index(copy, n, &s, &p)) return false;
    reduce(s, p, n);
    characteristic(s, p, n, reinterpret_cast<T *>(matrix_elements(result)));
    return true;
}

void builtin_charpoly(header *first) {
    header *a = resolve_value(first);
    if (error) return;
    long n = square_argument(a);
    if (!n) return;
    bool complex = a->type == T_CMATRIX;
    header *result = complex ? push_cmatrix(1, n + 1, "") : push_matrix(1, n + 1, "");
    if (error) return;
    if (!(complex ? charpoly_of<complex_value>(a, result, n) : charpoly_of<double>(a, result, n))) return;
    move_result(first, result);
}
