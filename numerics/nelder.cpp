// numerics/nelder.cpp — the nelder builtin: a minimum of a function of several
// variables by the downhill simplex method of Nelder and Mead.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "numerics/minimisation_ode.h"
#include "numerics/named_function.h"
#include "session/general_builtins.h"
#include "session/session.h"

namespace {

const int max_evaluations = 5000;

// The simplex of n + 1 vertices of n coordinates, row by row, with the function
// values, the coordinate sums and a trial point, all in one heap block.
struct simplex {
    int n;
    double *p, *y, *psum, *ptry;
    double *vertex(int i) { return p + static_cast<long>(i) * n; }
};

void sum_coordinates(simplex *s) {
    for (int j = 0; j < s->n; j++) {
        double sum = 0;
        for (int i = 0; i <= s->n; i++) sum += s->vertex(i)[j];
        s->psum[j] = sum;
    }
}

// Moves the worst vertex through the opposite face by the factor fac (-1
// reflects, 2 expands, 0.5 contracts); the trial replaces it when it is better.
double trial_move(named_function *f, simplex *s, int ihi, double fac) {
    int n = s->n;
    double fac1 = (1 - fac) / n, fac2 = fac1 - fac;
    double *worst = s->vertex(ihi);
    for (int j = 0; j < n; j++) s->ptry[j] = s->psum[j] * fac1 - worst[j] * fac2;
    double ytry = call_objective(f, s->ptry, n);
    if (error) return 0;
    if (ytry < s->y[ihi]) {
        s->y[ihi] = ytry;
        for (int j = 0; j < n; j++) {
            s->psum[j] += s->ptry[j] - worst[j];
            worst[j] = s->ptry[j];
        }
    }
    return ytry;
}

void swap_vertices(simplex *s, int a, int b) {
    double t = s->y[a];
    s->y[a] = s->y[b];
    s->y[b] = t;
    double *pa = s->vertex(a), *pb = s->vertex(b);
    for (int j = 0; j < s->n; j++) {
        t = pa[j];
        pa[j] = pb[j];
        pb[j] = t;
    }
}

// Ends with the best vertex first, or with error set.
void downhill_simplex(named_function *f, simplex *s, double eps) {
    int n = s->n, nfunk = 0;
    sum_coordinates(s);
    for (;;) {
        if (escape_pressed()) return;
        int ilo = 0, ihi, inhi;
        if (s->y[0] > s->y[1]) {
            ihi = 0;
            inhi = 1;
        } else {
            ihi = 1;
            inhi = 0;
        }
        for (int i = 0; i <= n; i++) {
            if (s->y[i] <= s->y[ilo]) ilo = i;
            if (s->y[i] > s->y[ihi]) {
                inhi = ihi;
                ihi = i;
            } else if (s->y[i] > s->y[inhi] && i != ihi) {
                inhi = i;
            }
        }
        if (2 * fabs(s->y[ihi] - s->y[ilo]) < eps) {
            swap_vertices(s, 0, ilo);
            return;
        }
        if (nfunk >= max_evaluations) {
            report_error(1, "Two many iterations in nelder\n");
            return;
        }
        double ytry = trial_move(f, s, ihi, -1);
        if (error) return;
        if (ytry <= s->y[ilo]) {
            trial_move(f, s, ihi, 2);
            if (error) return;
            nfunk += 2;
        } else if (ytry >= s->y[inhi]) {
            double ysave = s->y[ihi];
            ytry = trial_move(f, s, ihi, 0.5);
            if (error) return;
            nfunk += 2;
            if (ytry >= ysave) {  // no better point on the line: shrink towards the best vertex
                double *best = s->vertex(ilo);
                for (int i = 0; i <= n; i++) {
                    if (i == ilo) continue;
                    double *v = s->vertex(i);
                    for (int j = 0; j < n; j++) v[j] = (v[j] + best[j]) / 2;
                    s->y[i] = call_objective(f, v, n);
                    if (error) return;
                }
                nfunk += n;
                sum_coordinates(s);
            }
        } else {
            nfunk += 1;
        }
    }
}

// Builds the start simplex around v, evaluates it and runs the search; false
// with error set when something failed, after the messages.
bool search(named_function *f, simplex *s, const double *v, double d, double eps) {
    int n = s->n;
    for (int i = 0; i <= n; i++) {
        memcpy(s->vertex(i), v, sizeof(double) * static_cast<size_t>(n));
        if (i < n) s->vertex(i)[i] += d;
    }
    for (int i = 0; i <= n; i++) {
        s->y[i] = call_objective(f, s->vertex(i), n);
        if (error) {
            report_error(error, "Function call failed in nelder.\n");
            return false;
        }
    }
    downhill_simplex(f, s, eps);
    if (error) {
        report_error(error, "Error in nelder\n");
        return false;
    }
    return true;
}

}  // namespace

void builtin_nelder(header *first) {
    header *values[4];
    named_function f;
    if (!resolve_fixed_arguments(first, 4, values, &f, "nelder")) return;
    header *v = values[1];
    if (!take_function_name(values[0], &f) || v->type != T_MATRIX || matrix_dims(v)->rows != 1 ||
        matrix_dims(v)->cols < 2 || values[2]->type != T_REAL || values[3]->type != T_REAL) {
        report_wrong_arguments("nelder");
        return;
    }
    double d = *real_data(values[2]), eps = *real_data(values[3]);
    if (d <= 0) d = epsilon;
    if (eps <= 0) eps = epsilon;
    simplex s;
    s.n = matrix_dims(v)->cols;
    long n = s.n;
    double *block = work_array((n + 1) * n + (n + 1) + 2 * n, "nelder");
    if (!block) return;
    s.p = block;
    s.y = s.p + (n + 1) * n;
    s.psum = s.y + (n + 1);
    s.ptry = s.psum + n;
    bool found = search(&f, &s, matrix_elements(v), d, eps);
    if (found) {
        header *result = push_matrix(1, n, "");
        if (!error) {
            memcpy(matrix_elements(result), s.p, sizeof(double) * static_cast<size_t>(n));
            move_result(first, result);
        }
    }
    free(block);
}
