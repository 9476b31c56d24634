// numerics/runge.cpp — the runge1 and runge2 builtins: y' = f(t, y) integrated by
// the classical Runge-Kutta method with fixed steps, and by the Cash-Karp pair of
// orders 5 and 4 with adaptive step control.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include "numerics/minimisation_ode.h"
#include "numerics/named_function.h"
#include "session/general_builtins.h"
#include "session/session.h"

namespace {

const int max_adaptive_steps = 10000;

// The start value y0 of a wrapper: a real or a 1 x m matrix.
bool state_dimension(header *y0, int *m) {
    if (y0->type == T_REAL) {
        *m = 1;
        return true;
    }
    if (y0->type == T_MATRIX && matrix_dims(y0)->rows == 1 && matrix_dims(y0)->cols >= 1) {
        *m = matrix_dims(y0)->cols;
        return true;
    }
    return false;
}

const double *state_data(header *y0) { return y0->type == T_REAL ? real_data(y0) : matrix_elements(y0); }

// The state y pushed in the kind of y0; null after a failed push.
header *push_state(header *y0, const double *y, int m) {
    if (y0->type == T_REAL) return push_real(y[0], "");
    header *h = push_matrix(1, m, "");
    if (error) return nullptr;
    memcpy(matrix_elements(h), y, sizeof(double) * static_cast<size_t>(m));
    return h;
}

// Resolves the count fixed arguments of a wrapper and checks the kinds of all but y0,
// which is the one at state_at.
bool read_fixed(header *first, int count, int state_at, header **values, named_function *f, int *m,
                const char *name) {
    if (!resolve_fixed_arguments(first, count, values, f, name)) return false;
    bool good = take_function_name(values[0], f) && state_dimension(values[state_at], m);
    for (int i = 1; i < count; i++)
        if (i != state_at && values[i]->type != T_REAL) good = false;
    if (!good) report_wrong_arguments(name);
    return good;
}

// y + h (sum of the weights times the stages), into out.
void combine(int m, const double *y, double h, int stages, const double *const *k, const double *w, double *out) {
    for (int i = 0; i < m; i++) {
        double s = 0;
        for (int j = 0; j < stages; j++)
            if (w[j] != 0) s += w[j] * k[j][i];
        out[i] = y[i] + h * s;
    }
}

// One classical Runge-Kutta step; work holds three vectors of length m.
void rk4_step(named_function *f, int m, const double *y, const double *dydx, double t, double h, double *yout,
              double *work) {
    double *yt = work, *dyt = work + m, *dym = work + 2 * m;
    double hh = h / 2, h6 = h / 6;
    for (int i = 0; i < m; i++) yt[i] = y[i] + hh * dydx[i];
    call_derivative(f, t + hh, yt, m, dyt);
    if (error) return;
    for (int i = 0; i < m; i++) yt[i] = y[i] + hh * dyt[i];
    call_derivative(f, t + hh, yt, m, dym);
    if (error) return;
    for (int i = 0; i < m; i++) {
        yt[i] = y[i] + h * dym[i];
        dym[i] += dyt[i];
    }
    call_derivative(f, t + h, yt, m, dyt);
    if (error) return;
    for (int i = 0; i < m; i++) yout[i] = y[i] + h6 * (dydx[i] + dyt[i] + 2 * dym[i]);
}

// The Cash-Karp tableau.
const double ck_c[6] = {0, 1.0 / 5, 3.0 / 10, 3.0 / 5, 1, 7.0 / 8};
const double ck_a[6][5] = {{0, 0, 0, 0, 0},
                           {1.0 / 5, 0, 0, 0, 0},
                           {3.0 / 40, 9.0 / 40, 0, 0, 0},
                           {3.0 / 10, -9.0 / 10, 6.0 / 5, 0, 0},
                           {-11.0 / 54, 5.0 / 2, -70.0 / 27, 35.0 / 27, 0},
                           {1631.0 / 55296, 175.0 / 512, 575.0 / 13824, 44275.0 / 110592, 253.0 / 4096}};
const double ck_b5[6] = {37.0 / 378, 0, 250.0 / 621, 125.0 / 594, 0, 512.0 / 1771};
const double ck_b4[6] = {2825.0 / 27648, 0, 18575.0 / 48384, 13525.0 / 55296, 277.0 / 14336, 1.0 / 4};

// The work vectors of runge2, each of length m, in one heap block.
struct adaptive_work {
    double *y, *yscal, *dydx, *ytemp, *yerr, *k[6], *stage;
};

void cash_karp_step(named_function *f, int m, adaptive_work *w, double x, double h) {
    w->k[0] = w->dydx;
    for (int s = 1; s < 6; s++) {
        combine(m, w->y, h, s, w->k, ck_a[s], w->stage);
        call_derivative(f, x + ck_c[s] * h, w->stage, m, w->k[s]);
        if (error) return;
    }
    combine(m, w->y, h, 6, w->k, ck_b5, w->ytemp);
    for (int i = 0; i < m; i++) {
        double e = 0;
        for (int s = 0; s < 6; s++) e += (ck_b5[s] - ck_b4[s]) * w->k[s][i];
        w->yerr[i] = h * e;
    }
}

// Integrates from a to b; the result is left in w->y, the proposed next step in *hnext.
void adaptive_integrate(named_function *f, int m, adaptive_work *w, double a, double b, double eps, double h1,
                        double *hnext) {
    double h = b - a >= 0 ? fabs(h1) : -fabs(h1), x = a;
    for (int nstp = 0;; nstp++) {
        if (nstp >= max_adaptive_steps) {
            report_error(1, "Two many steps in runge2\n");
            return;
        }
        if (escape_pressed()) return;
        call_derivative(f, x, w->y, m, w->dydx);
        if (error) return;
        for (int i = 0; i < m; i++) w->yscal[i] = fabs(w->y[i]) + fabs(h * w->dydx[i]) + 1e-30;
        if ((x + h - a) * (x + h - b) > 0) h = b - x;
        double errmax;
        for (;;) {
            cash_karp_step(f, m, w, x, h);
            if (error) return;
            errmax = 0;
            for (int i = 0; i < m; i++) errmax = std::max(errmax, fabs(w->yerr[i] / w->yscal[i]));
            errmax /= eps;
            if (errmax <= 1) break;
            double htemp = 0.9 * h * pow(errmax, -0.25);
            h = htemp >= 0.1 * htemp ? htemp : 0.1 * htemp;
            // A step that no longer moves x, or that is no number at all (the
            // function gave no finite values), cannot make progress.
            if (x + h == x || std::isnan(h)) {
                report_error(1, "Stepsize underflow in runge2\n");
                return;
            }
        }
        *hnext = errmax > 0.000189 ? 0.9 * h * pow(errmax, -0.2) : 5 * h;
        x += h;
        memcpy(w->y, w->ytemp, sizeof(double) * static_cast<size_t>(m));
        if ((x - b) * (b - a) >= -fabs(0.0001 * *hnext)) return;
        h = *hnext;
    }
}

}  // namespace

void builtin_runge1(header *first) {
    header *values[5];
    named_function f;
    int m = 0;
    if (!read_fixed(first, 5, 4, values, &f, &m, "runge1")) return;
    double a = *real_data(values[1]), b = *real_data(values[2]), steps = *real_data(values[3]);
    long n = steps >= 1 ? (steps < 2147483647.0 ? static_cast<long>(steps) : 2147483647L) : 1;
    double h = (b - a) / n;
    double *block = work_array(5L * m, "runge1");
    if (!block) return;
    double *y = block, *dydx = block + m, *work = block + 2 * m;
    memcpy(y, state_data(values[4]), sizeof(double) * static_cast<size_t>(m));
    double t = a;
    for (long step = 0; step < n; step++) {
        if (escape_pressed()) break;
        call_derivative(&f, t, y, m, dydx);
        if (error) break;
        rk4_step(&f, m, y, dydx, t, h, y, work);  // y is read before each element of yout is written
        if (error) break;
        t += h;
    }
    if (error) report_error(error, "Error in runge1\n");
    else {
        header *result = push_state(values[4], y, m);
        if (!error) move_result(first, result);
    }
    free(block);
}

void builtin_runge2(header *first) {
    header *values[6];
    named_function f;
    int m = 0;
    if (!read_fixed(first, 6, 3, values, &f, &m, "runge2")) return;
    double a = *real_data(values[1]), b = *real_data(values[2]);
    double eps = *real_data(values[4]), step = *real_data(values[5]);
    double *block = work_array(12L * m, "runge2");
    if (!block) return;
    adaptive_work w;
    double *p = block;
    for (double **v : {&w.y, &w.yscal, &w.dydx, &w.ytemp, &w.yerr, &w.stage}) {
        *v = p;
        p += m;
    }
    for (int s = 1; s < 6; s++, p += m) w.k[s] = p;
    memcpy(w.y, state_data(values[3]), sizeof(double) * static_cast<size_t>(m));
    double hnext = 0;
    adaptive_integrate(&f, m, &w, a, b, eps, step, &hnext);
    if (error) {
        report_error(error, "Error in runge2\n");
    } else {
        header *result = push_state(values[3], w.y, m);
        if (!error) push_real(hnext, "");
        if (!error) move_results(first, result);
    }
    free(block);
}
