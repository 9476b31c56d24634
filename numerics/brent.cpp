// numerics/brent.cpp — the brent builtin: a local minimum of a function of one
// variable, bracketed by constant steps and found by Brent's parabolic
// interpolation with golden-section steps.
#include <cmath>
#include "numerics/minimisation_ode.h"
#include "numerics/named_function.h"
#include "session/general_builtins.h"
#include "session/session.h"

namespace {

const int max_iterations = 1000;
// Golden-section fraction: a fallback step covers about 38.2% of the larger part of the interval.
const double golden = 0.3819660112501051;  // (3 - sqrt 5)/2

// The minimum stays between a and b. x is the best point so far, w and v are earlier points for
// the parabola, and fx, fw and fv must move together with them.
double brent_minimize(named_function *f, double ax, double bx, double cx, double tol) {
    double a = ax < cx ? ax : cx, b = ax < cx ? cx : ax;
    double x = bx, w = bx, v = bx;
    double fx = call_objective(f, &x, 0);
    if (error) return 0;
    double fw = fx, fv = fx, d = 0, e = 0;
    for (int iteration = 0; iteration < max_iterations; iteration++) {
        if (escape_pressed()) return 0;
        // The epsilon term keeps the tolerance above zero when the minimum lies at x = 0.
        double xm = (a + b) / 2, tol1 = tol * fabs(x) + epsilon, tol2 = 2 * tol1;
        // Equivalent to both ends lying within tol2 of x.
        if (fabs(x - xm) <= tol2 - (b - a) / 2) return x;
        bool golden_step = true;
        if (fabs(e) > tol1) {
            // The parabola through x, w and v has its vertex at x + p / q; making q non-negative
            // lets the bounds below be tested without dividing.
            double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw), p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = fabs(q);
            double etemp = e;
            e = d;
            // A parabolic step must stay inside the interval and be shorter than half the step
            // before last. When q is 0 the first test holds, so p / q is never formed.
            if (!(fabs(p) >= fabs(q * etemp / 2) || p <= q * (a - x) || p >= q * (b - x))) {
                golden_step = false;
                d = p / q;
                double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = xm - x < 0 ? -tol1 : tol1;
            }
        }
        if (golden_step) {
            // With the bracket 2, 3, 4, x equals xm, so e = -1, d is about -0.382 and the next
            // trial is 2.618.
            e = x < xm ? b - x : a - x;
            d = golden * e;
        }
        // Trial points keep at least tol1 away from x.
        double u = fabs(d) >= tol1 ? x + d : d < 0 ? x - tol1 : x + tol1;
        double fu = call_objective(f, &u, 0);
        if (error) return 0;
        if (fu <= fx) {
            if (u < x) b = x;
            else a = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x) a = u;
            else b = u;
            // At the start w and v coincide with x, so the equality tests let worse points replace
            // these duplicates.
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    report_error(1, "Too many iterations in brent\n");
    return 0;
}

// Walks from a with the constant step d downhill until the function rises again;
// the three last points bracket a minimum.
void bracket(named_function *f, double a, double d, double *xl, double *xm, double *xr) {
    double y0 = call_objective(f, &a, 0);
    if (error) return;
    double right = a + d;
    double y1 = call_objective(f, &right, 0);
    if (error) return;
    if (y1 < y0) {
        *xl = a;
        *xm = a + d;
        *xr = a + 2 * d;
        double ym = y1, yr = call_objective(f, xr, 0);
        if (error) return;
        // For (x - 3)^2 with a = 0 and d = 1 the triple moves from 0, 1, 2 to 2, 3, 4. Equal
        // values end the walk too.
        while (yr < ym) {
            if (escape_pressed()) return;
            *xl = *xm;
            *xm = *xr;
            *xr += d;
            ym = yr;
            yr = call_objective(f, xr, 0);
            if (error) return;
        }
    } else {
        *xl = a - d;
        *xm = a;
        *xr = a + d;
        double ym = y0, yl = call_objective(f, xl, 0);
        if (error) return;
        while (yl < ym) {
            if (escape_pressed()) return;
            *xr = *xm;
            *xm = *xl;
            *xl -= d;
            ym = yl;
            yl = call_objective(f, xl, 0);
            if (error) return;
        }
    }
}

}  // namespace

void builtin_brent(header *first) {
    header *values[4];
    named_function f;
    if (!resolve_fixed_arguments(first, 4, values, &f, "brent")) return;
    if (!take_function_name(values[0], &f) || values[1]->type != T_REAL || values[2]->type != T_REAL ||
        values[3]->type != T_REAL) {
        report_wrong_arguments("brent");
        return;
    }
    double a = *real_data(values[1]), d = *real_data(values[2]), tol = *real_data(values[3]);
    // A zero or negative step becomes epsilon; bracket picks the direction itself.
    if (d <= epsilon) d = epsilon;
    double xl, xm, xr;
    bracket(&f, a, d, &xl, &xm, &xr);
    if (error) return;
    double x = brent_minimize(&f, xl, xm, xr, tol);
    // Failure also returns 0, so only error tells it from a minimum at 0.
    if (error) return;
    return_real(first, x);
}
