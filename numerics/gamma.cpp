// numerics/gamma.cpp — the gamma function and its logarithm by rational
// approximations, the lower incomplete gamma and the regularised incomplete beta
// by series and continued fractions, and their builtins.
#include <cmath>
#include "numerics/special_functions.h"
#include "session/general_builtins.h"

namespace {

// Coefficients run from the highest power down to the constant, the order polevl reads. Both rows
// end in 1, so the quotient P/Q is 1 at argument 0, which stands for gamma(2).
const double gamma_p[7] = {0.00016011952247675185, 0.0011913514700658638, 0.010421379756176158,
                           0.04763678004571372,    0.20744822764843598,   0.4942148268014971,
                           1.0};
const double gamma_q[8] = {-2.3158187332412014e-05, 0.0005396055804933034, -0.004456419138517973,
                           0.011813978522206043,    0.035823639860549865,  -0.23459179571824335,
                           0.0714304917030273,      1.0};
const double gamma_stir[5] = {0.0007873113957930937, -0.00022954996161337813, -0.0026813261780578124,
                              0.0034722222160545866, 0.08333333333334822};
const double lgam_a[5] = {0.0008116141674705085, -0.0005950619042843014, 0.0007936503404577169,
                          -0.002777777777300997, 0.08333333333333319};
const double lgam_b[6] = {-1378.2515256912086, -38801.631513463784, -331612.9927388712,
                          -1162370.974927623,  -1721737.0082083966, -853555.6642457654};
// The leading 1 of this denominator is not stored, so it must be evaluated with p1evl and not with
// polevl.
const double lgam_c[6] = {-351.81570143652345, -17064.210665188115, -220528.59055385445,
                          -1139334.4436798252, -2532523.0717758294, -2018891.4143353277};

const double sqrt_two_pi = 2.5066282746310007;
const double log_sqrt_two_pi = 0.9189385332046728;
const double log_pi = 1.1447298858494002;
const double euler_gamma = 0.5772156649015329;
const double pi = 3.141592653589793;

// Horner's rule from the first coefficient; p1evl has an implied leading 1.
template <int n>
double polevl(double x, const double (&t)[n]) {
    double r = t[0];
    for (int i = 1; i < n; i++) r = r * x + t[i];
    return r;
}

template <int n>
double p1evl(double x, const double (&t)[n]) {
    double r = x + t[0];
    for (int i = 1; i < n; i++) r = r * x + t[i];
    return r;
}

// Stirling's formula with a correction series, for y > 33; the power is split in
// two above 143.01608 so that it does not overflow before the division.
double stirling(double y) {
    double w = 1 / y;
    w = 1 + w * polevl(w, gamma_stir);
    double e = exp(y), s;
    // For y = 150 the full power is about 1e325, beyond a double, while v is near 1e163 and v * (v
    // / e) near 4e260. Dividing one factor by e first keeps the product in range.
    if (y > 143.01608) {
        double v = pow(y, 0.5 * y - 0.25);
        s = v * (v / e);
    } else {
        s = pow(y, y - 0.5) / e;
    }
    return sqrt_two_pi * s * w;
}

double gamma_failure() {
    report_error(1, "Wrong argument for gamma.\n");
    return 0;
}

// The 0 is also a genuine value, log_gamma(1), so a caller has to test error and not the result.
double log_gamma_failure() {
    report_error(1, "Overflow in loggamma\n");
    return 0;
}

const double tiny = 1e-30;  // stands in for a zero denominator in the continued fractions
// A NaN fails the comparison and passes through unchanged.
inline double not_tiny(double v) { return fabs(v) < tiny ? tiny : v; }

// Gamma(a) minus the upper incomplete gamma, whose continued fraction converges for x >= a + 1.
double gamma_by_fraction(double a, double x) {
    // Modified Lentz evaluation: c and d are the running ratios of numerators and denominators,
    // and h is the product of their steps. The large c stands for the infinite first ratio.
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    int i = 1;
    for (; i <= 100; i++) {
        double an = -i * (i - a);
        b += 2;
        d = not_tiny(an * d + b);
        c = not_tiny(b + an / c);
        d = 1 / d;
        double del = d * c;
        h *= del;
        if (fabs(del - 1) < 3e-7) break;
    }
    // Convergence in the last pass breaks with i still 100, so only an exhausted loop gets here.
    if (i > 100) {
        report_error(1, "a too large, ITMAX too small in gcf\n");
        return 0;
    }
    double g = exp(a * log(x) - x) * h;
    double complete = gamma_function(a);
    if (error) return 0;
    return complete - g;
}

// Sums x^k / (a(a+1)...(a+k)), then scales by x^a e^-x. For a = x = 1 the terms 1, 1/2, 1/6, ...
// add up to e - 1, giving 1 - 1/e. The caller keeps x < a + 1, so each term is smaller than the
// one before.
double gamma_by_series(double a, double x) {
    double ap = a, del = 1 / a, sum = del;
    for (int i = 0; i < 100; i++) {
        ap += 1;
        del *= x / ap;
        sum += del;
        if (fabs(del) < fabs(sum) * 3e-7) return sum * exp(a * log(x) - x);
    }
    report_error(1, "Iteration fails in gamma\n");
    return 0;
}

// The continued fraction of the incomplete beta function (modified Lentz method).
double beta_fraction(double a, double b, double x) {
    double c = 1, d = 1 / not_tiny(1 - (a + b) * x / (a + 1)), h = d;
    for (int m = 1; m <= 100; m++) {
        int m2 = 2 * m;
        // Each pass takes two steps of the fraction, this even one and the odd one below; only the
        // odd step is tested for convergence. The initial d is already the odd step for m = 0.
        double aa = m * (b - m) * x / ((a - 1 + m2) * (a + m2));
        d = 1 / not_tiny(1 + aa * d);
        c = not_tiny(1 + aa / c);
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2));
        d = 1 / not_tiny(1 + aa * d);
        c = not_tiny(1 + aa / c);
        double del = d * c;
        h *= del;
        if (fabs(del - 1) < 3e-7) return h;
    }
    report_error(1, "a or b too big, or ITMAX too small in betai\n");
    return 0;
}

double incomplete_beta(double x, double a, double b) {
    if (!(x >= 0 && x <= 1)) {  // a NaN is not in [0,1] either
        report_error(1, "x not in [0,1] in betai\n");
        return 0;
    }
    double bt = 0;
    // At the end points the logarithms would be infinite. With bt left at 0, positive a and b give
    // exactly 0 for x = 0 and 1 for x = 1.
    if (x != 0 && x != 1) {
        double lab = log_gamma(a + b);
        if (error) return 0;
        double la = log_gamma(a);
        if (error) return 0;
        double lb = log_gamma(b);
        if (error) return 0;
        bt = exp(lab - la - lb + a * log(x) + b * log(1 - x));
    }
    // The fraction converges quickly only below this bound; above it I_x(a,b) = 1 - I_(1-x)(b,a)
    // is used, and bt is the same for both. With a = b = 1 the bound is 0.5, so x = 0.75 is
    // computed as 1 - 0.25.
    if (x < (a + 1) / (a + b + 2)) {
        double f = beta_fraction(a, b, x);
        return error ? 0 : bt * f / a;
    }
    double f = beta_fraction(b, a, 1 - x);
    return error ? 0 : 1 - bt * f / b;
}

void element_incomplete_gamma(const double *a, const double *x, double *r) { *r = lower_incomplete_gamma(*a, *x); }

}  // namespace

double gamma_function(double x) {
    double q = fabs(x);
    if (q > 33) {
        if (x >= 0) return stirling(x);
        double p = floor(q);
        if (p == q) return gamma_failure();
        // Reflection for x < -33: the sign follows the parity of floor(-x). For -33.5, p = 33 is
        // odd and the result is positive.
        double sign = fmod(p, 2) == 0 ? -1 : 1;
        double z = q - p;
        if (z > 0.5) z = q - (p + 1);
        z = q * sin(pi * z);
        if (z == 0) return gamma_failure();
        return sign * pi / (fabs(z) * stirling(q));
    }
    // The recurrence moves x into [2,3) while z collects the factors: 4.5 becomes 2.5 with z = 3.5
    // * 2.5 = 8.75. Negative x moves up by divisions instead.
    double z = 1;
    while (x >= 3) {
        x -= 1;
        z *= x;
    }
    while (x < 0) {
        // Close to a pole the division would lose the result, so the expansion at 0 takes over,
        // with z keeping the factors so far. A negative integer steps up to exactly 0 and is
        // reported there.
        if (x > -1e-9) goto small;
        z /= x;
        x += 1;
    }
    while (x < 2) {
        if (x < 1e-9) goto small;
        z /= x;
        x += 1;
    }
    if (x == 2) return z;
    x -= 2;
    return z * polevl(x, gamma_p) / polevl(x, gamma_q);
small:
    if (x == 0) return gamma_failure();
    return z / ((1 + euler_gamma * x) * x);
}

// Gives the logarithm of |gamma(x)|; the sign is dropped. The reflection below recurses once at
// most, since q is then above 34.
double log_gamma(double x) {
    if (x < -34) {
        double q = -x;
        double w = log_gamma(q);
        if (error) return 0;
        double p = floor(q);
        if (p == q) return log_gamma_failure();
        double z = q - p;
        // Folded to the distance from the nearest integer and kept positive, because its logarithm
        // is taken.
        if (z > 0.5) z = (p + 1) - q;
        z = q * sin(pi * z);
        if (z == 0) return log_gamma_failure();
        return log_pi - log(z) - w;
    }
    if (x < 13) {
        double z = 1;
        while (x >= 3) {
            x -= 1;
            z *= x;
        }
        while (x < 2) {
            if (x == 0) return log_gamma_failure();
            z /= x;
            x += 1;
        }
        if (z < 0) z = -z;
        if (x == 2) return log(z);
        x -= 2;
        // The factor x makes the result exactly log(z) as the shifted argument approaches 2, where
        // log gamma is 0.
        return x * polevl(x, lgam_b) / p1evl(x, lgam_c) + log(z);
    }
    if (x > 2.556348e305) return log_gamma_failure();
    double q = (x - 0.5) * log(x) - x + log_sqrt_two_pi;
    // Here the correction 1/(12x) is below 1e-9 while q exceeds 1e9, so it would vanish in
    // rounding.
    if (x > 1e8) return q;
    double p = 1 / (x * x);
    if (x >= 1000) q += ((0.0007936507936507937 * p - 0.002777777777777778) * p + 0.08333333333333333) / x;
    else q += polevl(p, lgam_a) / x;
    return q;
}

// Not regularised: the value tends to gamma(a) as x grows. The series serves x < a + 1 and the
// fraction the rest; for a = 1 they change over at x = 2.
double lower_incomplete_gamma(double a, double x) {
    if (x < 0 || a <= 0) {
        report_error(1, "Invalid arguments in routine gammp\n");
        return 0;
    }
    if (x == 0) return 0;
    if (std::isinf(x)) return gamma_function(a);  // the whole integral; the fraction would not converge
    if (x >= a + 1) return gamma_by_fraction(a, x);
    if (x > 0) return gamma_by_series(a, x);
    return NAN;  // a or x is not a number
}

void builtin_gamma(header *first) { real_function_builtin(first, gamma_function, "gamma"); }

void builtin_gammaln(header *first) { real_function_builtin(first, log_gamma, "gammaln"); }

void builtin_gamma2(header *first) { real_pair_builtin(first, element_incomplete_gamma, "gamma"); }

// The arguments come in the order x, a, b, and first is overwritten only after a successful
// evaluation.
void builtin_betai1(header *first) {
    double v[3];
    if (!read_real_scalars(first, 3, v, "betai")) return;
    double r = incomplete_beta(v[0], v[1], v[2]);
    if (error) return;
    return_real(first, r);
}
