// numerics/poly_roots.cpp — complex roots of polynomials: Bauhuber's method for
// one root, with deflation for all of them; the builtins polysolve and polyroot.
#include <cmath>
#include "frontend/frontend.h"
#include "numerics/polynomials.h"
#include "numerics/work_storage.h"
#include "session/session.h"

struct cplx {
    double re, im;
};

static cplx operator+(cplx a, cplx b) { return {a.re + b.re, a.im + b.im}; }
static cplx operator-(cplx a, cplx b) { return {a.re - b.re, a.im - b.im}; }
static cplx operator*(cplx a, cplx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
static cplx operator*(double s, cplx a) { return {s * a.re, s * a.im}; }
// The plain quotient, through |b|^2.
static cplx operator/(cplx a, cplx b) {
    double norm = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / norm, (a.im * b.re - a.re * b.im) / norm};
}
// The quotient with both divided through by the larger part of b first.
static cplx scaled_divide(cplx a, cplx b) {
    double s = std::fmax(std::fabs(b.re), std::fabs(b.im));
    cplx as = {a.re / s, a.im / s}, bs = {b.re / s, b.im / s};
    return as / bs;
}
static double modulus(cplx w) {
    if (w.re == 0) return std::fabs(w.im);
    if (w.im == 0) return std::fabs(w.re);
    return std::sqrt(w.re * w.re + w.im * w.im);
}

// The coefficients lo ... n, as separate real and imaginary parts.
struct poly_coefficients {
    double *re, *im;
    cplx at(int i) const { return {re[i], im[i]}; }
};

// p, p' and p'' at z, and the error scale e of the value.
struct poly_values {
    cplx p, p1, p2;
    double e;
};

static poly_values poly_eval_derivs(const poly_coefficients &a, int n, int lo, cplx z) {
    poly_values v = {a.at(n), {0, 0}, {0, 0}, 0};
    double m = modulus(v.p);
    int k = n - lo;
    for (int i = n - 1; i >= lo; i--) {
        if (i < n - 1) {
            v.p2 = 2.0 * v.p1 + z * v.p2;
            v.p1 = z * v.p1;
        }
        v.p1 = v.p1 + v.p;
        v.p = z * v.p + a.at(i);
        double largest = std::fmax(modulus(v.p1), modulus(v.p));
        if (largest > m) {
            m = largest;
            k = i - lo;
        }
    }
    const double scale = 1.4210854715202004e-14;  // 2^-46
    if (z.re == 0 && z.im == 0) v.e = scale * modulus(v.p1);
    else v.e = scale * (k + 1) * std::pow(modulus(z), k);
    return v;
}

// Degree 1 or 2: the root of smaller modulus from the closed form.
static cplx closed_form_root(const poly_coefficients &a, int n, int lo) {
    cplx A = {0, 0}, B, C;
    if (n - lo == 2) {
        A = a.at(n);
        B = a.at(n - 1);
        C = a.at(n - 2);
    } else {
        B = a.at(n);
        C = a.at(n - 1);
    }
    cplx D = B * B - 4.0 * (A * C);
    double md = modulus(D);
    cplx s = {std::sqrt(std::fmax((md + D.re) / 2, 0.0)), std::sqrt(std::fmax((md - D.re) / 2, 0.0))};
    if (D.im < 0) s.im = -s.im;
    if (B.re * s.re + B.im * s.im > 0) s = -1.0 * s;
    return (2.0 * C) / (s - B);
}

// Steps after which an iteration that still moves is given up: a hundred rounds
// of 200, far beyond what any convergent case needs.
const long max_root_steps = 20000;
// Doublings of a search step: enough to pass from the smallest double to the largest.
const int max_search_doublings = 2200;

// One root of the polynomial a_lo ... a_n from z0. Sets error 700 when the user
// interrupts, 311 when the iteration cannot go on (its values are no longer
// numbers, or it has not settled within max_root_steps).
static cplx bauhuber_root(const poly_coefficients &a, int n, int lo, cplx z0) {
    if (n - lo <= 2) return closed_form_root(a, n, lo);
    const double eps = epsilon;
    cplx z = z0;
    poly_values v = poly_eval_derivs(a, n, lo, z);
    long it = 1, steps = 0;
    double fp = modulus(v.p);
    if (fp == 0) return z;
    double fp_old = fp, fp_check = -1;
    cplx z_prev = {0, 0}, dz = {0, 0};
    int streak = 0;
    double tol = 2096 * 64 * eps * (1 + modulus(z));
    for (;;) {
        double fp1 = modulus(v.p1);
        it++;
        if (fp <= fp_old) {
            double r = 1 + modulus(z);
            cplx h = v.p1 * v.p1 - v.p * v.p2;
            if (fp1 > 10 * v.e && modulus(h) > 100 * v.e * v.e) {  // a Newton step on p/p'
                streak = streak + 1 < 2 ? streak + 1 : 2;
                if (h.re != 0 || h.im != 0) dz = scaled_divide(-1.0 * (v.p * v.p1), h);
                double mdz = modulus(dz);
                if (mdz > r) {
                    dz = (r / mdz) * dz;
                    streak = 0;
                }
                mdz = modulus(dz);
                if (streak == 2 && mdz > 0 && mdz < tol / (64 * eps)) {
                    cplx w = (z - z_prev) / dz + cplx{1, 0};
                    cplx extra = dz / (w * w);
                    if (modulus(extra) < 50 * tol) {
                        dz = dz + extra;
                        streak = 0;
                    }
                }
                z_prev = z;
                fp_old = fp;
            } else {  // a search step of length r in the direction of p
                z_prev = z;
                fp_old = fp;
                streak = 0;
                dz = (r / fp) * v.p;
                for (int doubling = 0;; doubling++) {
                    cplx q = poly_eval_derivs(a, n, lo, z_prev + dz).p;
                    dz = 2.0 * dz;
                    double change = std::fabs(modulus(q) / fp - 1);
                    if (change >= 64 * eps) break;
                    if (!(change == change) || doubling >= max_search_doublings) {
                        error = 311;
                        return z;
                    }
                }
            }
        } else {  // |p| grew: turn and shrink the step
            dz = dz * cplx{0.1, 0.8};
            streak = 0;
        }
        z = z_prev + dz;
        tol = 2096 * 64 * eps * (1 + modulus(z_prev));
        v = poly_eval_derivs(a, n, lo, z);
        fp = modulus(v.p);
        if (fp == 0) return z;
        if (modulus(dz) < tol && fp < 1e-05 && it > 5) return z;
        if (!std::isfinite(fp) || ++steps > max_root_steps) {
            error = 311;
            return z;
        }
        if (it > 200) {
            it = 0;
            if (fp <= fp_check) return z;  // no progress over the last 200 steps
            fp_check = fp;
            if (key_check_escape() == key_escape) {
                error = 700;
                return z;
            }
        }
    }
}

// p(z) and p'(z) of the polynomial c_0 ... c_n given as (re, im) pairs.
static void value_and_slope(const double *c, int n, cplx z, cplx *p, cplx *slope) {
    cplx v = {c[2 * n], c[2 * n + 1]}, d = {0, 0};
    for (int i = n - 1; i >= 0; i--) {
        d = d * z + v;
        v = v * z + cplx{c[2 * i], c[2 * i + 1]};
    }
    *p = v;
    *slope = d;
}

// The iteration stops once its steps are small against the tolerance, and a root
// found on a deflated polynomial carries the rounding of every division before
// it. A few Newton steps on the polynomial itself remove both; a step is kept
// only when it is small and lowers |p|, so a root never wanders off to a
// neighbour.
static cplx polish_root(const double *c, int n, cplx z) {
    cplx p, slope;
    value_and_slope(c, n, z, &p, &slope);
    for (int step = 0; step < 4 && (p.re != 0 || p.im != 0); step++) {
        if (slope.re == 0 && slope.im == 0) break;
        cplx dz = scaled_divide(p, slope);
        if (!(modulus(dz) <= 1e-4 * (1 + modulus(z)))) break;
        cplx next = z - dz, next_p, next_slope;
        value_and_slope(c, n, next, &next_p, &next_slope);
        if (!(modulus(next_p) < modulus(p))) break;
        z = next;
        p = next_p;
        slope = next_slope;
    }
    return z;
}

// Roots of c_0 ... c_n (n >= 1) from start, all of them or only the first, into
// roots (pairs); the coefficients are copied into scratch storage first.
static void poly_roots(const double *c, int n, cplx start, bool all, double *roots) {
    work_start(newram);
    poly_coefficients a;
    a.re = work_carve_doubles(n + 1);
    if (!a.re) return;
    a.im = work_carve_doubles(n + 1);
    if (!a.im) return;
    for (int i = 0; i <= n; i++) {
        a.re[i] = c[2 * i];
        a.im[i] = c[2 * i + 1];
    }
    cplx s = start;
    int count = all ? n : 1;
    for (int k = 0; k < count; k++) {
        cplx z = bauhuber_root(a, n, k, s);
        if (error) {
            report_error(311, "Bauhuber-Iteration failed!\n");
            return;
        }
        a.re[k] = z.re;  // the slot of c_k is free now
        a.im[k] = z.im;
        for (int j = n - 1; j >= k + 1; j--) {  // divide by (x - z)
            cplx cj = a.at(j) + z * a.at(j + 1);
            a.re[j] = cj.re;
            a.im[j] = cj.im;
        }
        s = {z.re, -z.im};
    }
    for (int k = 0; k < count; k++) {
        cplx z = polish_root(c, n, a.at(k));
        roots[2 * k] = z.re;
        roots[2 * k + 1] = z.im;
    }
}

// The resolved polynomial at first, a real matrix made complex first; false
// with the error set when it cannot be had.
static bool complex_polynomial(header *first, header **p) {
    *p = resolve_value(first);
    if (error) return false;
    if ((*p)->type == T_MATRIX) {
        make_complex(first);
        if (error) return false;
        *p = resolve_value(first);
        if (error) return false;
    }
    return true;
}

static bool check_complex_polynomial(header *p) {
    if (p->type != T_CMATRIX || matrix_dims(p)->rows != 1 || matrix_dims(p)->cols < 2) {
        report_error(300, "Need a complex polynomial\n");
        return false;
    }
    return true;
}

void builtin_polysolve(header *first) {
    header *p;
    if (!complex_polynomial(first, &p)) return;
    if (!check_complex_polynomial(p)) return;
    int n = matrix_dims(p)->cols - 1;
    header *result = push_cmatrix(1, n, "");
    if (error) return;
    poly_roots(matrix_elements(p), n, {0, 0}, true, matrix_elements(result));
    if (error) return;
    move_result(first, result);
}

void builtin_polyroot(header *first) {
    header *p;
    if (!complex_polynomial(first, &p)) return;
    header *z0 = resolve_value(next_entry(first));  // located after the conversion moved it
    if (error) return;
    if (z0->type != T_REAL && z0->type != T_COMPLEX) {
        report_error(300, "Need a starting value!\n");
        return;
    }
    cplx start = {real_data(z0)[0], z0->type == T_COMPLEX ? real_data(z0)[1] : 0.0};
    if (!check_complex_polynomial(p)) return;
    header *result = push_complex(0.0, 0.0, "");
    if (error) return;
    poly_roots(matrix_elements(p), matrix_dims(p)->cols - 1, start, false, real_data(result));
    if (error) return;
    move_result(first, result);
}
