// session/complex_inverse.cpp — asin, acos and atan of complex elements, evaluated
// so that no intermediate square overflows, underflows or cancels.
//
// asin z = -i ln(iz + sqrt(1 - z^2)) and acos z = -i ln(z + i sqrt(1 - z^2)) are not
// computed as written: for large z the sum iz + sqrt(1 - z^2) cancels, and 1 - z^2
// overflows. With r = |z + 1|, s = |z - 1|, A = (r + s)/2 and B = x/A for z = x + iy
// in the first quadrant, asin z = asin B + i ln(A + sqrt(A^2 - 1)) and
// acos z = acos B - i ln(A + sqrt(A^2 - 1)); A - 1 and A^2 - x^2 are rewritten
// below so that they keep their digits where they are small.
//
// On the cuts, the real axis beyond -1 and 1, both give what the formula gives
// with 1 - z^2 formed by subtraction, whatever the sign of the zero imaginary part:
// asin x = pi/2 - i acosh x and acos x = i acosh x for x > 1, asin x = -pi/2 +
// i acosh|x| and acos x = pi - i acosh|x| for x < -1.
#include <cmath>
#include "session/elementary.h"

static const double half_pi = 1.57079632679489661923, pi = 3.14159265358979323846;
static const double ln2 = 0.69314718055994530942;
// Below this size asin z = z and atan z = z to the last digit (the next terms are
// z^3/6 and z^3/3); above the large one 1 is negligible against |z|^2.
static const double tiny_size = 0x1p-27, large_size = 0x1p+27;

// For x, y >= 0: asin B, acos B (each computed directly, so that neither loses
// digits where it is small) and ln(A + sqrt(A^2 - 1)).
static void arc_parts(double x, double y, double *asin_part, double *acos_part, double *log_part) {
    double size = fmax(x, y);
    if (size < tiny_size) {
        *asin_part = x;
        *acos_part = half_pi - x;
        *log_part = y;
        return;
    }
    if (size > large_size) {
        // A = |z| and B = x/|z| to within 1/|z|^2.
        *asin_part = atan2(x, y);
        *acos_part = atan2(y, x);
        double z[2] = {x, y};
        *log_part = complex_log_modulus(z) + ln2;
        return;
    }
    double r = hypot(x + 1, y), s = hypot(x - 1, y);
    double a = 0.5 * (r + s), b = x / a;
    // y^2/(r + x + 1) = r - (x + 1), and y^2/(s + 1 - x) = s - (1 - x) for x < 1;
    // written as y * (y / ...) so that a tiny y does not underflow.
    double r_excess = y * (y / (r + (x + 1)));
    if (a <= 1.5) {
        double a_minus_1 = x < 1 ? 0.5 * (r_excess + y * (y / (s + (1 - x)))) : 0.5 * (r_excess + (s + (x - 1)));
        *log_part = log1p(a_minus_1 + sqrt(a_minus_1 * (a + 1)));
    } else {
        *log_part = log(a + sqrt(a * a - 1));
    }
    if (b <= 0.6417) {
        *asin_part = asin(b);
        *acos_part = acos(b);
        return;
    }
    // Near B = 1: asin B = atan2(x, sqrt(A^2 - x^2)) with A^2 - x^2 = (A + x)(A - x).
    double root;
    if (x <= 1) {
        root = sqrt(0.5 * (a + x) * (r_excess + (s + (1 - x))));
    } else {
        root = y * sqrt(0.5 * (a + x) * (1 / (r + (x + 1)) + 1 / (s + (x - 1))));
    }
    *asin_part = atan2(x, root);
    *acos_part = atan2(root, x);
}

static bool on_real_cut(double x, double y) { return y == 0 && fabs(x) > 1; }

void complex_asin(const double *z, double *r) {
    double x = z[0], y = z[1];
    if (y == 0 && fabs(x) <= 1) {  // a real argument gets a real result
        r[0] = asin(x);
        r[1] = y;
        return;
    }
    double asin_part, acos_part, log_part;
    arc_parts(fabs(x), fabs(y), &asin_part, &acos_part, &log_part);
    r[0] = copysign(asin_part, x);
    r[1] = on_real_cut(x, y) ? -copysign(log_part, x) : copysign(log_part, y);
}

void complex_acos(const double *z, double *r) {
    double x = z[0], y = z[1];
    if (y == 0 && fabs(x) <= 1) {
        r[0] = acos(x);
        r[1] = -y;
        return;
    }
    double asin_part, acos_part, log_part;
    arc_parts(fabs(x), fabs(y), &asin_part, &acos_part, &log_part);
    r[0] = x < 0 ? pi - acos_part : acos_part;
    r[1] = on_real_cut(x, y) ? copysign(log_part, x) : -copysign(log_part, y);
}

// atan z = atan2(2x, 1 - x^2 - y^2)/2 + i ln(((1 + y)^2 + x^2)/((1 - y)^2 + x^2))/4.
// On the cut, the imaginary axis beyond -i and i, the real part is pi/2 whatever the
// sign of the zero real part, as the quotient form of the formula gives it.
void complex_atan(const double *z, double *r) {
    double x = z[0], y = z[1];
    if (y == 0) {
        r[0] = atan(x);
        r[1] = y;
        return;
    }
    double ax = fabs(x), ay = fabs(y), size = fmax(ax, ay);
    double re, im;
    if (size < tiny_size) {
        r[0] = x;
        r[1] = y;
        return;
    }
    if (size > large_size) {
        // atan z = +-pi/2 - 1/z to within |z|^-3.
        double xs = ax / size, ys = ay / size, q = xs * xs + ys * ys;
        re = half_pi - xs / q / size;
        im = ys / q / size;
    } else {
        re = 0.5 * atan2(2 * ax, (1 - ay) * (1 + ay) - ax * ax);
        // ln of the quotient of the two squares: log1p where it is near 1, the
        // difference of the logarithms of the two moduli near the poles +-i.
        double near = hypot(ax, 1 - ay);
        if (4 * ay < near * near) im = 0.25 * log1p(4 * ay / (near * near));
        else im = 0.5 * (log(hypot(ax, 1 + ay)) - log(near));
    }
    r[0] = x == 0 ? re : copysign(re, x);
    r[1] = copysign(im, y);
}
