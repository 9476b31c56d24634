// core/complex_math.h — the modulus and the logarithm of the modulus of a complex
// element, free of overflow and underflow, for the operators and the builtins.
#pragma once
#include <cmath>

// |z|: the plain root of the sum of squares where the squares can neither overflow
// nor lose digits to underflow, hypot elsewhere. A NaN part gives NaN.
inline double complex_modulus(const double *z) {
    double square = z[0] * z[0] + z[1] * z[1];
    if (square >= 0x1p-960 && square <= 0x1p+1000) return std::sqrt(square);
    if (square != square) return square;
    return std::hypot(z[0], z[1]);
}

// ln|z|, accurate also where |z| is near 1 (a log1p form) and where |z|^2 would
// overflow or underflow (the parts are scaled by a power of two first).
double complex_log_modulus(const double *z);
