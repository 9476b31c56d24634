// core/complex_math.cpp — the logarithm of the modulus of a complex element.
#include "core/complex_math.h"

double complex_log_modulus(const double *z) {
    double big = std::fabs(z[0]), small = std::fabs(z[1]);
    if (big < small) {
        double t = big;
        big = small;
        small = t;
    }
    if (big >= 0.5 && big <= 2) {
        // |z|^2 - 1 = (big - 1)(big + 1) + small^2, where big - 1 is exact.
        return 0.5 * std::log1p((big - 1) * (big + 1) + small * small);
    }
    const double ln2 = 0.69314718055994530942;
    if (big > 0x1p+1000) {
        double scaled[2] = {z[0] * 0x1p-600, z[1] * 0x1p-600};
        return std::log(complex_modulus(scaled)) + 600 * ln2;
    }
    if (big < 0x1p-1000) {
        double scaled[2] = {z[0] * 0x1p+600, z[1] * 0x1p+600};
        return std::log(complex_modulus(scaled)) - 600 * ln2;
    }
    return std::log(complex_modulus(z));
}
