// numerics/simplex.cpp — linear programmes: minimise c.x subject to A.x <= b and
// x >= 0, by exchange steps on a tableau with the smallest-label rule.
#include <cmath>
#include <cstring>
#include "frontend/frontend.h"
#include "numerics/eigen_svd.h"
#include "numerics/work_storage.h"
#include "session/general_builtins.h"
#include "session/session.h"

enum simplex_status { optimum = 0, unbounded = 1, infeasible = -1, interrupted = 2 };

// The tableau in exchange form: basic variable i = b[i] - row i . nonbasic variables.
// Labels 0 ... n-1 name the problem variables, n ... n+m-1 the slacks.
struct tableau {
    long m, n;
    double *a, *b, *c;
    int32_t *basic, *nonbasic;
};

static void exchange(tableau &t, long r, long s) {
    long n = t.n;
    double *ar = t.a + r * n;
    double p = 1 / ar[s];
    ar[s] = p;
    for (long l = 0; l < n; l++)
        if (l != s) ar[l] *= p;
    t.b[r] *= p;
    for (long k = 0; k < t.m; k++) {
        if (k == r) continue;
        double *ak = t.a + k * n;
        double g = ak[s];
        for (long l = 0; l < n; l++)
            if (l != s) ak[l] -= ar[l] * g;
        t.b[k] -= t.b[r] * g;
    }
    double g = t.c[s];
    for (long l = 0; l < n; l++)
        if (l != s) t.c[l] -= ar[l] * g;
    for (long k = 0; k < t.m; k++)
        if (k != r) t.a[k * n + s] *= -p;
    t.c[s] *= -p;
    int32_t label = t.basic[r];
    t.basic[r] = t.nonbasic[s];
    t.nonbasic[s] = label;
}

// The smallest nonbasic label among the columns whose value passes the test, or -1.
static long smallest_column(const tableau &t, const double *values, long stride, bool (*eligible)(double)) {
    long best = -1;
    for (long j = 0; j < t.n; j++)
        if (eligible(values[j * stride]) && (best < 0 || t.nonbasic[j] < t.nonbasic[best])) best = j;
    return best;
}

static bool below_minus_epsilon(double v) { return v < -epsilon; }

// A pivot limit far above what the smallest-label rule needs; reached only when
// rounding makes the steps go round in circles.
static long pivot_limit(long m, long n) { return 1000 + 100 * (m + n); }

static int run_simplex(tableau &t, double *x) {
    long m = t.m, n = t.n;
    for (long i = 0; i < m; i++) {
        double *ai = t.a + i * n;
        double s = std::fabs(t.b[i]);
        for (long j = 0; j < n; j++) s += std::fabs(ai[j]);
        if (s > epsilon) {
            t.b[i] /= s;
            for (long j = 0; j < n; j++) ai[j] /= s;
        }
    }
    long limit = pivot_limit(m, n);
    bool feasible = false;  // phase 2 once phase 1 has ended
    for (long steps = 0;; steps++) {
        if (steps == limit) {
            report_error(1, "No convergence in simplex\n");
            return infeasible;
        }
        // Phase 1: the basic variable of smallest label that is negative.
        long r = -1;
        for (long i = 0; !feasible && i < m; i++)
            if (t.b[i] < -epsilon && (r < 0 || t.basic[i] < t.basic[r])) r = i;
        feasible = r < 0;
        long s;
        if (r >= 0) {
            s = smallest_column(t, t.a + r * n, 1, below_minus_epsilon);
            if (s < 0) return infeasible;
        } else {
            // Phase 2: the smallest label whose cost is negative, and the ratio test.
            s = smallest_column(t, t.c, 1, below_minus_epsilon);
            bool finished = s < 0;
            double h = 0;
            for (long k = 0; !finished && k < m; k++) {
                double v = t.a[k * n + s];
                if (!(v > epsilon)) continue;
                double ratio = t.b[k] / v;
                if (r < 0 || ratio < h - epsilon || (ratio <= h + epsilon && t.basic[k] < t.basic[r])) {
                    r = k;
                    h = ratio;
                }
            }
            if (finished || r < 0) {
                for (long i = 0; i < m; i++)
                    if (t.basic[i] < n) x[t.basic[i]] = t.b[i];
                return finished ? optimum : unbounded;
            }
        }
        exchange(t, r, s);
        if (key_check_escape() == key_escape) {
            error = 301;
            return interrupted;
        }
    }
}

// Two results: x (n x 1) and the status: 0 optimum, 1 unbounded, -1 no feasible
// point, 2 interrupted.
void builtin_simplex(header *first) {
    header *a = real_matrix_argument(first, "simplex");
    if (!a) return;
    header *b = real_matrix_argument(entry(entry_end(first)), "simplex");
    if (!b) return;
    header *c = real_matrix_argument(entry(entry_end(entry(entry_end(first)))), "simplex");
    if (!c) return;
    long m = matrix_dims(a)->rows, n = matrix_dims(a)->cols;
    if (matrix_dims(b)->rows != m || matrix_dims(b)->cols != 1 || matrix_dims(c)->rows != 1 ||
        matrix_dims(c)->cols != n) {
        report_wrong_arguments("simplex");
        return;
    }
    header *x = push_matrix(n, 1, "");
    if (error) return;
    memset(matrix_elements(x), 0, sizeof(double) * n);
    header *status = push_real(0, "");
    if (error) return;
    work_start(newram);
    tableau t = {m, n, work_carve_doubles(m * n), nullptr, nullptr, nullptr, nullptr};
    if (!t.a || !(t.b = work_carve_doubles(m)) || !(t.c = work_carve_doubles(n)) || !(t.basic = work_carve_ints(m)) ||
        !(t.nonbasic = work_carve_ints(n)))
        return;
    memcpy(t.a, matrix_elements(a), sizeof(double) * m * n);
    memcpy(t.b, matrix_elements(b), sizeof(double) * m);
    memcpy(t.c, matrix_elements(c), sizeof(double) * n);
    for (long j = 0; j < n; j++) t.nonbasic[j] = static_cast<int32_t>(j);
    for (long i = 0; i < m; i++) t.basic[i] = static_cast<int32_t>(n + i);
    int code = run_simplex(t, matrix_elements(x));
    if (error && code != interrupted) return;
    *real_data(status) = code;
    move_results(first, x);
}
