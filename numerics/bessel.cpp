// numerics/bessel.cpp — Bessel functions J, Y, I, K of real order and their
// derivatives (Temme's series for small x, Steed's continued fractions for large
// x, the Wronskian for the normalisation), and their builtins.
#include <cmath>
#include "numerics/special_functions.h"
#include "session/general_builtins.h"

namespace {

const double cheb_c1[7] = {-1.142022680371172, 0.006516511267076, 0.000308709017308, -3.470626964e-06,
                           6.943764e-09,       3.678e-11,         -1.36e-13};
const double cheb_c2[8] = {1.843740587300906, -0.076852840844786, 0.001271927136655, -4.971736704e-06,
                           -3.312612e-08,     2.4231e-10,         -1.7e-13,          -1e-15};

const double pi = 3.141592653589793;
// Less than the gap between 1 and its neighbouring doubles, so a test such as fabs(del - 1) <
// tolerance holds only once del has rounded to exactly 1.
const double tolerance = 1e-16;
// Stands in for zero denominators in the continued fractions and starts the downward recurrences,
// whose scale is divided out later.
const double tiny = 1e-30;
// A loop that ends without break leaves its counter at 10001, which the test after it recognises
// as no convergence.
const int max_iterations = 10000;
const double switch_point = 2;
// Orders from here on would overflow the count of recurrence steps.
const double largest_order = 2147483000.0;

// Not to be used after a false return: an interruption in the last recurrence leaves f and fp set
// but g and gp not.
struct bessel_values {
    double f, g, fp, gp;  // J, Y, J', Y' or I, K, I', K'
};

// The messages of one of the two routines, in the order of the failures.
struct bessel_messages {
    const char *bad_arguments, *first_fraction, *series, *second_fraction;
};
const bessel_messages jy_messages = {"bad arguments in bessel\n", "x too large in bessel\n",
                                     "bessrl series failed to converge\n", "cf2 failed in bessjy\n"};
const bessel_messages ik_messages = {"bad arguments in bessik\n", "x too large in bessik\n",
                                     "bessk series failed to converge\n", "bessik: failure to converge in cf2\n"};

// Clenshaw's recurrence, from the highest coefficient down, with c[0] counted half. For two
// coefficients it gives y c[1] + c[0] / 2. The length n is deduced from the table.
template <int n>
double chebyshev_sum(const double (&c)[n], double y) {
    double d = 0, dd = 0, y2 = 2 * y;
    for (int j = n - 1; j >= 1; j--) {
        double sv = d;
        d = y2 * d - dd + c[j];
        dd = sv;
    }
    return y * d - dd + 0.5 * c[0];
}

// The gamma-related coefficients of Temme's series for |mu| <= 1/2:
// gam1 = (1/Gamma(1-mu) - 1/Gamma(1+mu))/(2 mu), gam2 = (1/Gamma(1-mu) + 1/Gamma(1+mu))/2,
// gampl = 1/Gamma(1+mu), gammi = 1/Gamma(1-mu).
bool temme_coefficients(double mu, double *gam1, double *gam2, double *gampl, double *gammi) {
    // Maps mu to the range of the Chebyshev sums: 0 gives -1, and 1/2 or -1/2 gives 1.
    double y = 8 * mu * mu - 1;
    // Written as a negation so that a NaN is refused too.
    if (!(y >= -1 && y <= 1)) {
        report_error(1, "x not in range in routine bessel\n");
        return false;
    }
    *gam1 = chebyshev_sum(cheb_c1, y);
    *gam2 = chebyshev_sum(cheb_c2, y);
    *gampl = *gam2 - mu * *gam1;
    *gammi = *gam2 + mu * *gam1;
    return true;
}

// What Temme's series for J, Y and for I, K start from at x and |mu| <= 1/2:
// x/2, pi mu, the factor pi mu / sin(pi mu), e = mu ln(2/x), the bracket
// gam1 cosh(e) + gam2 (sinh(e)/e) ln(2/x), and 1/Gamma(1+mu), 1/Gamma(1-mu).
struct temme_start {
    double x2, pimu, fact, e, bracket, gampl, gammi;
};

bool begin_temme_series(double mu, double x, temme_start *t) {
    t->x2 = 0.5 * x;
    t->pimu = pi * mu;
    // For whole orders mu is 0 and the quotient would be 0 / 0; its limit is 1.
    t->fact = fabs(t->pimu) < tolerance ? 1 : t->pimu / sin(t->pimu);
    double d = -log(t->x2);
    t->e = mu * d;
    // The same limit for sinh(e) / e, where e vanishes for mu = 0 and also for x = 2, whose
    // logarithm d is 0.
    double fact2 = fabs(t->e) < tolerance ? 1 : sinh(t->e) / t->e;
    double gam1, gam2;
    if (!temme_coefficients(mu, &gam1, &gam2, &t->gampl, &t->gammi)) return false;
    t->bracket = gam1 * cosh(t->e) + gam2 * fact2 * d;
    return true;
}

// Returns false so that a caller can report and leave in one statement. The message goes through
// %s, so a percent sign in it would not be read as a format.
bool fail(const char *message) {
    report_error(1, "%s", message);
    return false;
}

bool good_arguments(double nu, double x, const bessel_messages &m) {
    // Each comparison is negated, so a NaN order or argument is refused. x = 0 must not pass, as
    // both routines start with 1 / x.
    if (!(x > 0) || !(nu >= 0) || !(nu < largest_order)) return fail(m.bad_arguments);
    return true;
}

bool bessel_jy(double nu, double x, bessel_values *out) {
    const bessel_messages &m = jy_messages;
    if (!good_arguments(nu, x, m)) return false;
    double above = nu - x + 1.5;  // converted only when positive: for huge x it is no int
    // The number of recurrence steps. Below 2 the order is rounded, so |mu| <= 1/2 as the series
    // needs: 10.3 gives 10 and mu = 0.3. From 2 on, mu only has to fall below about x, where the
    // second fraction converges quickly: order 10.3 at x = 5 gives 6 and mu = 4.3, order 3 at x =
    // 20 gives 0 and mu = 3.
    int nl = x < switch_point ? static_cast<int>(nu + 0.5) : above > 0 ? static_cast<int>(above) : 0;
    double mu = nu - nl, mu2 = mu * mu;
    // w = 2 / (pi x) is the Wronskian J Y' - J' Y, used below to scale J.
    double xi = 1 / x, xi2 = 2 * xi, w = xi2 / pi;

    // First continued fraction: J'/J at order nu, and the sign of J.
    int isign = 1;
    double h = nu * xi;
    // Order 0 would start the product at zero, and every later factor would leave it there.
    if (h < tiny) h = tiny;
    double b = xi2 * nu, d = 0, c = h;
    int i = 1;
    for (; i <= max_iterations; i++) {
        b += xi2;
        d = b - d;
        if (fabs(d) < tiny) d = tiny;
        c = b - 1 / c;
        if (fabs(c) < tiny) c = tiny;
        d = 1 / d;
        double del = c * d;
        h *= del;
        // Each negative denominator flips the sign of J at order nu, which the ratio h alone does
        // not show.
        if (d < 0) isign = -isign;
        if (fabs(del - 1) < tolerance) break;
    }
    // The fraction needs roughly x steps, so running out of them means that x is too large.
    if (i > max_iterations) return fail(m.first_fraction);

    // Downward recurrence to order mu from unnormalised start values.
    double rjl = isign * tiny, rjpl = h * rjl, rjl1 = rjl, rjp1 = rjpl, fact = nu * xi;
    for (int l = nl; l >= 1; l--) {
        // The order may be near two thousand million, so both recurrences can run long and must
        // remain interruptible.
        if (long_loop_interrupted(l)) return false;
        // One order down: J(n-1) = (n/x) J(n) + J'(n), then J'(n-1) = ((n-1)/x) J(n-1) - J(n).
        // fact holds n/x and loses 1/x between the two.
        double rjtemp = fact * rjl + rjpl;
        fact -= xi;
        rjpl = fact * rjtemp - rjl;
        rjl = rjtemp;
    }
    // Keeps the quotient f = J'/J finite when the recurrence ends on a zero of J.
    if (rjl == 0) rjl = tolerance;
    double f = rjpl / rjl;
    double rjmu, rymu, rymup, ry1;
    if (x < switch_point) {
        temme_start t;
        if (!begin_temme_series(mu, x, &t)) return false;
        double x2 = t.x2, pimu = t.pimu, gampl = t.gampl, gammi = t.gammi;
        double ff = 2 / pi * t.fact * t.bracket;
        double e = exp(t.e);
        double p = e / (gampl * pi), q = 1 / (e * pi * gammi), pimu2 = 0.5 * pimu;
        double fact3 = fabs(pimu2) < tolerance ? 1 : sin(pimu2) / pimu2;
        double r = pi * pimu2 * fact3 * fact3;
        c = 1;
        d = -x2 * x2;
        double sum = ff + r * q, sum1 = p;
        // Sums two series at once: sum tends to -Y at order mu, and sum1 times 2/x to -Y at mu +
        // 1. c is the power of -x²/4 over the factorial, so after the second pass it is d * d / 2.
        for (i = 1; i <= max_iterations; i++) {
            // The divisor cannot vanish, since i >= 1 and |mu| <= 1/2 keep it at 0.75 or more.
            ff = (i * ff + p + q) / (i * i - mu2);
            c *= d / i;
            p /= i - mu;
            q /= i + mu;
            double del = c * (ff + r * q);
            sum += del;
            double del1 = c * p - i * del;
            sum1 += del1;
            // The 1 added to |sum| lets the loop end even where Y is close to zero.
            if (fabs(del) < (1 + fabs(sum)) * tolerance) break;
        }
        if (i > max_iterations) return fail(m.series);
        rymu = -sum;
        ry1 = -sum1 * xi2;
        rymup = mu * xi * rymu - ry1;
        // The Wronskian solved for J, with J' replaced by f J.
        rjmu = w / (rymup - f * rymu);
    } else {
        // Second continued fraction p + iq = (J' + iY')/(J + iY) by Steed's method.
        double a = 0.25 - mu2, p = -0.5 * xi, q = 1, br = 2 * x, bi = 2;
        fact = a * xi / (p * p + q * q);
        double cr = br + q * fact, ci = bi + p * fact;
        double den = br * br + bi * bi, dr = br / den, di = -bi / den;
        double dlr = cr * dr - ci * di, dli = cr * di + ci * dr;
        double temp = p * dlr - q * dli;
        q = p * dli + q * dlr;
        p = temp;
        for (i = 2; i <= max_iterations; i++) {
            a += 2 * (i - 1);
            bi += 2;
            dr = a * dr + br;
            di = a * di + bi;
            // Keeps the division by den below away from zero; cr and ci are guarded likewise for
            // the next pass.
            if (fabs(dr) + fabs(di) < tiny) dr = tiny;
            fact = a / (cr * cr + ci * ci);
            cr = br + cr * fact;
            ci = bi - ci * fact;
            if (fabs(cr) + fabs(ci) < tiny) cr = tiny;
            den = dr * dr + di * di;
            dr /= den;
            di /= -den;
            dlr = cr * dr - ci * di;
            dli = cr * di + ci * dr;
            temp = p * dlr - q * dli;
            q = p * dli + q * dlr;
            p = temp;
            if (fabs(dlr - 1) + fabs(dli) < tolerance) break;
        }
        if (i > max_iterations) return fail(m.second_fraction);
        // gam is Y/J at order mu, found by setting the real part p against the ratio f from the
        // first fraction.
        double gam = (p - f) / q;
        // The Wronskian yields only the square of J, so the sign is taken from the recurrence.
        rjmu = copysign(sqrt(w / ((p - f) * gam + q)), rjl);
        rymu = rjmu * gam;
        rymup = rymu * (p + q / gam);
        ry1 = mu * xi * rymu - rymup;
    }
    // True J over unnormalised J at order mu; the same factor corrects the values kept from order
    // nu.
    fact = rjmu / rjl;
    out->f = rjl1 * fact;
    out->fp = rjp1 * fact;
    for (i = 1; i <= nl; i++) {  // upward recurrence of Y, which is stable
        if (long_loop_interrupted(i)) return false;
        // After i steps rymu belongs to order mu + i and ry1 to the next one, so at the end they
        // hold Y at nu and nu + 1, from which the derivative follows.
        double rytemp = (mu + i) * xi2 * ry1 - rymu;
        rymu = ry1;
        ry1 = rytemp;
    }
    out->g = rymu;
    out->gp = nu * xi * rymu - ry1;
    return true;
}

bool bessel_ik(double nu, double x, bessel_values *out) {
    const bessel_messages &m = ik_messages;
    if (!good_arguments(nu, x, m)) return false;
    // Rounded for every x, as both ways to K work with |mu| <= 1/2: order 2.7 gives 3 steps and mu
    // = -0.3.
    int nl = static_cast<int>(nu + 0.5);
    double mu = nu - nl, mu2 = mu * mu, xi = 1 / x, xi2 = 2 * xi;

    // First continued fraction: I'/I at order nu.
    double h = nu * xi;
    if (h < tiny) h = tiny;
    double b = xi2 * nu, d = 0, c = h;
    int i = 1;
    for (; i <= max_iterations; i++) {
        b += xi2;
        // b, c and d stay positive, so these denominators need no replacement by tiny.
        d = 1 / (b + d);
        c = b + 1 / c;
        double del = c * d;
        h *= del;
        if (fabs(del - 1) < tolerance) break;
    }
    if (i > max_iterations) return fail(m.first_fraction);

    double ril = tiny, ripl = h * ril, ril1 = ril, rip1 = ripl, fact = nu * xi;
    for (int l = nl; l >= 1; l--) {
        if (long_loop_interrupted(l)) return false;
        double ritemp = fact * ril + ripl;
        fact -= xi;
        ripl = fact * ritemp + ril;
        ril = ritemp;
    }
    double f = ripl / ril;
    double rkmu, rk1;
    if (x < switch_point) {
        temme_start t;
        if (!begin_temme_series(mu, x, &t)) return false;
        double x2 = t.x2;
        double ff = t.fact * t.bracket;
        double sum = ff;
        double e = exp(t.e);
        double p = 0.5 * e / t.gampl, q = 0.5 / (e * t.gammi);
        c = 1;
        d = x2 * x2;
        double sum1 = p;
        // As in the series for Y, but without a change of sign: sum tends to K at order mu and
        // sum1 times 2/x to K at mu + 1.
        for (i = 1; i <= max_iterations; i++) {
            ff = (i * ff + p + q) / (i * i - mu2);
            c *= d / i;
            p /= i - mu;
            q /= i + mu;
            double del = c * ff;
            sum += del;
            double del1 = c * (p - i * ff);
            sum1 += del1;
            // Relative to the sum alone, unlike the test for Y, because K has no zeros for
            // positive x.
            if (fabs(del) < fabs(sum) * tolerance) break;
        }
        if (i > max_iterations) return fail(m.series);
        rkmu = sum;
        rk1 = sum1 * xi2;
    } else {
        // Second continued fraction for K (Steed's method with Temme's normalisation).
        b = 2 * (1 + x);
        d = 1 / b;
        h = d;
        // a1 = 1/4 - mu² vanishes for mu = 1/2 or -1/2. Then c and q stay 0 and s stays 1, and
        // rkmu below is exactly the closed form sqrt(pi / (2x)) e^-x.
        double delh = d, q1 = 0, q2 = 1, a1 = 0.25 - mu2, q = a1, a = -a1, s = 1 + q * delh;
        c = a1;
        for (i = 2; i <= max_iterations; i++) {
            a -= 2 * (i - 1);
            c = -a * c / i;
            double qnew = (q1 - b * q2) / a;
            q1 = q2;
            q2 = qnew;
            q += c * qnew;
            b += 2;
            d = 1 / (b + a * d);
            delh = (b * d - 1) * delh;
            h += delh;
            double dels = q * delh;
            s += dels;
            if (fabs(dels / s) < tolerance) break;
        }
        if (i > max_iterations) return fail(m.second_fraction);
        h = a1 * h;
        rkmu = sqrt(pi / (2 * x)) * exp(-x) / s;
        rk1 = rkmu * (mu + x + 0.5 - h) * xi;
    }
    double rkmup = mu * xi * rkmu - rk1;
    double rimu = xi / (f * rkmu - rkmup);
    out->f = rimu * ril1 / ril;
    out->fp = rimu * rip1 / ril;
    for (i = 1; i <= nl; i++) {
        if (long_loop_interrupted(i)) return false;
        // K grows with the order, so the upward direction is the stable one, as for Y.
        double rktemp = (mu + i) * xi2 * rk1 + rkmu;
        rkmu = rk1;
        rk1 = rktemp;
    }
    out->g = rkmu;
    out->gp = nu * xi * rkmu - rk1;
    return true;
}

// Element functions of the builtins: x first, the order second.
void element_j(const double *x, const double *nu, double *r) {
    // A false return gives 0, so r is set in any case.
    bessel_values v;
    *r = bessel_jy(*nu, *x, &v) ? v.f : 0;
}
void element_y(const double *x, const double *nu, double *r) {
    bessel_values v;
    *r = bessel_jy(*nu, *x, &v) ? v.g : 0;
}
void element_i(const double *x, const double *nu, double *r) {
    bessel_values v;
    *r = bessel_ik(*nu, *x, &v) ? v.f : 0;
}
void element_k(const double *x, const double *nu, double *r) {
    bessel_values v;
    *r = bessel_ik(*nu, *x, &v) ? v.g : 0;
}

// Four real results in place of the two scalar arguments.
void return_four(header *first, const bessel_values &v) {
    // results marks the first of four consecutive values, so the order of the pushes is the order
    // of the results: both functions, then both derivatives.
    header *results = push_real(v.f, "");
    if (error) return;
    push_real(v.g, "");
    if (error) return;
    push_real(v.fp, "");
    if (error) return;
    push_real(v.gp, "");
    if (error) return;
    move_results(first, results);
}

void all_of_order(header *first, bool (*routine)(double, double, bessel_values *), const char *name) {
    double a[2];
    if (!read_real_scalars(first, 2, a, name)) return;
    bessel_values v;
    // Swapped on purpose: the user gives x first, while the routines take the order first.
    if (!routine(a[1], a[0], &v)) return;
    return_four(first, v);
}

}  // namespace

void builtin_besselj(header *first) { real_pair_builtin(first, element_j, "besselj"); }

void builtin_bessely(header *first) { real_pair_builtin(first, element_y, "bessely"); }

void builtin_besseli(header *first) { real_pair_builtin(first, element_i, "besseli"); }

void builtin_besselk(header *first) { real_pair_builtin(first, element_k, "besselk"); }

void builtin_besselallr(header *first) { all_of_order(first, bessel_jy, "besselall"); }

void builtin_besselmodallr(header *first) { all_of_order(first, bessel_ik, "besselmodall"); }
