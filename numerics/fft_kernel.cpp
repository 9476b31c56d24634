// numerics/fft_kernel.cpp — the one-dimensional transform: self-sorting (Stockham)
// stages of radix 4, 2, 3, 5 and of any odd prime, and the chirp method for lengths
// with a large prime factor, so that every length costs about n log n.
#include <cmath>
#include <cstring>
#include "core/memory.h"
#include "frontend/frontend.h"
#include "numerics/fft_kernel.h"

typedef fft_complex cplx;

// Primes above this go to the chirp method: a direct stage of radix p costs n*p.
static const long chirp_prime_limit = 64;

static inline cplx add(cplx a, cplx b) { return {a.re + b.re, a.im + b.im}; }
static inline cplx sub(cplx a, cplx b) { return {a.re - b.re, a.im - b.im}; }
static inline cplx mul(cplx a, cplx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
static inline cplx conj(cplx a) { return {a.re, -a.im}; }
// sign * i * a
static inline cplx turn(cplx a, int sign) { return sign > 0 ? cplx{-a.im, a.re} : cplx{a.im, -a.re}; }

// e^(sign 2 pi i k/n): the angle split into quarter turns, which are exact, and a
// rest of at most an eighth of a turn either way.
static cplx unit_root(long k, long n, int sign) {
    k %= n;
    long quarter = 4 * k / n, rest = 4 * k - quarter * n;
    if (2 * rest > n) {
        quarter++;
        rest -= n;
    }
    double angle = 1.5707963267948966 * static_cast<double>(rest) / static_cast<double>(n);
    double c = std::cos(angle), s = std::sin(angle);
    cplx z;
    switch (quarter & 3) {
    case 0: z = {c, s}; break;
    case 1: z = {-s, c}; break;
    case 2: z = {-c, -s}; break;
    default: z = {s, -c};
    }
    if (sign < 0) z.im = -z.im;
    return z;
}

// w[k] = e^(sign 2 pi i k/n) for k < n: sine and cosine for a first block of about
// the square root of n entries and for every block start, one product for the rest,
// so that each entry is off by about one rounding.
static void fill_twiddles(cplx *w, long n, int sign) {
    long block = static_cast<long>(std::sqrt(static_cast<double>(n))) + 1;
    if (block > n) block = n;
    for (long k = 0; k < block; k++) w[k] = unit_root(k, n, sign);
    for (long start = block; start < n; start += block) {
        cplx c = unit_root(start, n, sign);
        long end = start + block < n ? start + block : n;
        for (long k = start; k < end; k++) w[k] = mul(c, w[k - start]);
    }
}

static long smallest_odd_factor(long n) {
    for (long p = 3; p * p <= n; p += 2)
        if (n % p == 0) return p;
    return n;
}

static long next_radix(long len) {
    if (len % 4 == 0) return 4;
    if (len % 2 == 0) return 2;
    return smallest_odd_factor(len);
}

static bool has_large_prime_factor(long n) {
    if (n < 2) return false;
    while (n % 2 == 0) n /= 2;
    while (n > 1) {
        long p = smallest_odd_factor(n);
        if (p > chirp_prime_limit) return true;
        n /= p;
    }
    return false;
}

// --- stages ------------------------------------------------------------------------
// A stage of radix p takes the s interleaved sequences of length len = p*m in x to y:
// for j < m and q < s, the p values x[q + s*(j + r*m)] (r < p) go through a p-point
// transform, and output k, times the twiddle w_len^(j*k), goes to y[q + s*(p*j + k)].
// The twiddle w_len^t is w[t*ws].

static void stage2(const cplx *x, cplx *y, long m, long s, const cplx *w, long ws) {
    long sm = s * m;
    for (long j = 0; j < m; j++) {
        cplx w1 = w[j * ws];
        const cplx *a = x + s * j;
        cplx *b = y + 2 * s * j;
        for (long q = 0; q < s; q++) {
            cplx a0 = a[q], a1 = a[q + sm];
            b[q] = add(a0, a1);
            b[q + s] = mul(sub(a0, a1), w1);
        }
    }
}

static void stage4(const cplx *x, cplx *y, long m, long s, const cplx *w, long ws, int sign) {
    long sm = s * m;
    for (long j = 0; j < m; j++) {
        cplx w1 = w[j * ws], w2 = w[2 * j * ws], w3 = w[3 * j * ws];
        const cplx *a = x + s * j;
        cplx *b = y + 4 * s * j;
        for (long q = 0; q < s; q++) {
            cplx a0 = a[q], a1 = a[q + sm], a2 = a[q + 2 * sm], a3 = a[q + 3 * sm];
            cplx t0 = add(a0, a2), t1 = sub(a0, a2), t2 = add(a1, a3), t3 = turn(sub(a1, a3), sign);
            b[q] = add(t0, t2);
            b[q + s] = mul(add(t1, t3), w1);
            b[q + 2 * s] = mul(sub(t0, t2), w2);
            b[q + 3 * s] = mul(sub(t1, t3), w3);
        }
    }
}

static void stage3(const cplx *x, cplx *y, long m, long s, const cplx *w, long ws, int sign) {
    const double h = 0.8660254037844386;  // sin(2 pi/3)
    long sm = s * m;
    for (long j = 0; j < m; j++) {
        cplx w1 = w[j * ws], w2 = w[2 * j * ws];
        const cplx *a = x + s * j;
        cplx *b = y + 3 * s * j;
        for (long q = 0; q < s; q++) {
            cplx a0 = a[q], a1 = a[q + sm], a2 = a[q + 2 * sm];
            cplx t = add(a1, a2);
            cplx d = turn(sub(a1, a2), sign);
            cplx c = {a0.re - 0.5 * t.re, a0.im - 0.5 * t.im};
            b[q] = add(a0, t);
            b[q + s] = mul(cplx{c.re + h * d.re, c.im + h * d.im}, w1);
            b[q + 2 * s] = mul(cplx{c.re - h * d.re, c.im - h * d.im}, w2);
        }
    }
}

static void stage5(const cplx *x, cplx *y, long m, long s, const cplx *w, long ws, int sign) {
    const double c1 = 0.30901699437494745, c2 = -0.8090169943749475;  // cos(2 pi/5), cos(4 pi/5)
    const double s1 = 0.9510565162951535, s2 = 0.5877852522924731;   // sin(2 pi/5), sin(4 pi/5)
    long sm = s * m;
    for (long j = 0; j < m; j++) {
        cplx w1 = w[j * ws], w2 = w[2 * j * ws], w3 = w[3 * j * ws], w4 = w[4 * j * ws];
        const cplx *a = x + s * j;
        cplx *b = y + 5 * s * j;
        for (long q = 0; q < s; q++) {
            cplx a0 = a[q], a1 = a[q + sm], a2 = a[q + 2 * sm], a3 = a[q + 3 * sm], a4 = a[q + 4 * sm];
            cplx t1 = add(a1, a4), t2 = add(a2, a3);
            cplx d1 = turn(sub(a1, a4), sign), d2 = turn(sub(a2, a3), sign);
            cplx r1 = {a0.re + c1 * t1.re + c2 * t2.re, a0.im + c1 * t1.im + c2 * t2.im};
            cplx r2 = {a0.re + c2 * t1.re + c1 * t2.re, a0.im + c2 * t1.im + c1 * t2.im};
            cplx i1 = {s1 * d1.re + s2 * d2.re, s1 * d1.im + s2 * d2.im};
            cplx i2 = {s2 * d1.re - s1 * d2.re, s2 * d1.im - s1 * d2.im};
            b[q] = add(a0, add(t1, t2));
            b[q + s] = mul(add(r1, i1), w1);
            b[q + 2 * s] = mul(add(r2, i2), w2);
            b[q + 3 * s] = mul(sub(r2, i2), w3);
            b[q + 4 * s] = mul(sub(r1, i1), w4);
        }
    }
}

// Any odd radix p by the direct sum; the roots of unity of order p are w_len^(t*m).
static bool stage_odd(const cplx *x, cplx *y, long m, long s, long p, const cplx *w, long ws) {
    long sm = s * m;
    for (long j = 0; j < m; j++) {
        const cplx *a = x + s * j;
        cplx *b = y + p * s * j;
        for (long q = 0; q < s; q++) {
            for (long k = 0; k < p; k++) {
                if (key_check_escape() == key_escape) return false;  // a stage costs len*p here
                cplx sum = a[q];
                long t = 0;
                for (long r = 1; r < p; r++) {
                    t += k;
                    if (t >= p) t -= p;
                    sum = add(sum, mul(a[q + r * sm], w[t * m * ws]));
                }
                b[q + k * s] = mul(sum, w[j * k * ws]);
            }
        }
    }
    return true;
}

// The transform of x (length n) with the scratch array y; w[k*wstride] = e^(sign 2 pi i k/n).
static bool stockham(cplx *x, cplx *y, long n, const cplx *w, long wstride, int sign) {
    cplx *from = x, *to = y;
    long len = n, s = 1;
    while (len > 1) {
        if (key_check_escape() == key_escape) {
            error = 301;
            return false;
        }
        long p = next_radix(len), m = len / p, ws = s * wstride;
        switch (p) {
        case 2: stage2(from, to, m, s, w, ws); break;
        case 3: stage3(from, to, m, s, w, ws, sign); break;
        case 4: stage4(from, to, m, s, w, ws, sign); break;
        case 5: stage5(from, to, m, s, w, ws, sign); break;
        default:
            if (!stage_odd(from, to, m, s, p, w, ws)) {
                error = 301;
                return false;
            }
        }
        cplx *t = from;
        from = to;
        to = t;
        len = m;
        s *= p;
    }
    if (from != x) memcpy(x, from, sizeof(cplx) * n);
    return true;
}

// --- the chirp method -------------------------------------------------------------
// With c_t = e^(sign pi i t^2/n), jk = (j^2 + k^2 - (k-j)^2)/2 turns the transform into
// X_k = c_k * sum_j (x_j c_j) conj(c_(k-j)): a cyclic convolution of length M >= 2n-1,
// done with transforms of a length M that has small factors only.

static long chirp_length(long n) {
    long power = 1;
    while (power < 2 * n - 1) power *= 2;
    long three = 3;
    while (three < 2 * n - 1) three *= 2;
    return three < power ? three : power;
}

static bool chirp_transform(cplx *x, long n, int sign, void *work) {
    long M = chirp_length(n);
    cplx *w = static_cast<cplx *>(work), *scratch = w + M, *a = scratch + M, *b = a + M, *c = b + M;
    fill_twiddles(w, M, 1);
    for (long t = 0; t < n; t++) {
        long r = static_cast<long>((static_cast<unsigned long>(t) * t) % (2 * static_cast<unsigned long>(n)));
        c[t] = unit_root(r, 2 * n, sign);  // e^(sign 2 pi i r/(2n))
    }
    for (long j = 0; j < n; j++) a[j] = mul(x[j], c[j]);
    for (long j = n; j < M; j++) a[j] = {0, 0};
    for (long t = 0; t < M; t++) b[t] = {0, 0};
    b[0] = conj(c[0]);
    for (long t = 1; t < n; t++) b[t] = b[M - t] = conj(c[t]);
    if (!stockham(a, scratch, M, w, 1, 1)) return false;
    if (!stockham(b, scratch, M, w, 1, 1)) return false;
    // The inverse transform as conj(transform(conj(.))) / M.
    for (long k = 0; k < M; k++) a[k] = conj(mul(a[k], b[k]));
    if (!stockham(a, scratch, M, w, 1, 1)) return false;
    double scale = 1.0 / static_cast<double>(M);
    for (long k = 0; k < n; k++) {
        cplx v = mul(c[k], conj(a[k]));
        x[k] = {v.re * scale, v.im * scale};
    }
    return true;
}

// --- entry points ------------------------------------------------------------------

long fft_work_bytes(long n, bool chirp) {
    if (chirp && has_large_prime_factor(n))
        return static_cast<long>(sizeof(cplx)) * (4 * chirp_length(n) + n);
    return static_cast<long>(sizeof(cplx)) * 2 * n;
}

void fft_prepare(long n, int sign, void *work) { fill_twiddles(static_cast<cplx *>(work), n, sign); }

bool fft_run(cplx *x, long n, int sign, void *work) {
    cplx *w = static_cast<cplx *>(work);
    return stockham(x, w + n, n, w, 1, sign);
}

bool fft_transform(cplx *x, long n, int sign, bool chirp, void *work) {
    if (n <= 1) return true;
    if (chirp && has_large_prime_factor(n)) return chirp_transform(x, n, sign, work);
    fft_prepare(n, sign, work);
    return fft_run(x, n, sign, work);
}

bool fft_real_route(long n) { return n >= 2 && n % 2 == 0 && !has_large_prime_factor(n / 2); }

long fft_real_work_bytes(long n) { return static_cast<long>(sizeof(cplx)) * (n + n / 2); }

// The n reals read as n/2 complex values z_j = x_2j + i x_2j+1 give Z = transform(z) of
// half the length; with E and O the transforms of the even and the odd values,
// Z_k = E_k + i O_k and conj(Z_(h-k)) = E_k - i O_k, and X_k = E_k + w^k O_k.
bool fft_transform_real(const double *x, cplx *X, long n, int sign, void *work) {
    long h = n / 2;
    cplx *w = static_cast<cplx *>(work), *scratch = w + n;
    fill_twiddles(w, n, sign);
    if (static_cast<const void *>(x) != static_cast<void *>(X)) memmove(X, x, sizeof(double) * n);
    if (!stockham(X, scratch, h, w, 2, sign)) return false;
    cplx z0 = X[0];
    X[0] = {z0.re + z0.im, 0};
    X[h] = {z0.re - z0.im, 0};
    for (long k = 1; 2 * k <= h; k++) {
        cplx zk = X[k], zm = X[h - k];
        cplx sum = add(zk, conj(zm)), dif = sub(zk, conj(zm));
        cplx e = {0.5 * sum.re, 0.5 * sum.im};
        cplx o = {0.5 * dif.im, -0.5 * dif.re};  // dif / 2i
        cplx xk = add(e, mul(w[k], o));
        cplx xm = add(conj(e), mul(w[h - k], conj(o)));
        X[k] = xk;
        X[h - k] = xm;
        X[n - k] = conj(xk);
        X[h + k] = conj(xm);
    }
    return true;
}
