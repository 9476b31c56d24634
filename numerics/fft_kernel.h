// numerics/fft_kernel.h — the one-dimensional discrete Fourier transform of any
// length, on work storage that the caller provides.
#pragma once

// A complex number as two adjacent doubles, the layout of complex matrix elements.
struct fft_complex {
    double re, im;
};

// Bytes of work storage that fft_transform needs for length n. With chirp false the
// transform does without the chirp method: less storage, but a large prime factor p
// of n then costs n*p operations.
long fft_work_bytes(long n, bool chirp);
// X_k = sum_j x_j e^(sign 2 pi i jk/n) for n >= 1 values, unscaled, in place; work
// holds fft_work_bytes(n, chirp) bytes. False, with error 301 set, when the user
// interrupted.
bool fft_transform(fft_complex *x, long n, int sign, bool chirp, void *work);
// The same without the chirp method in two steps, for many transforms of one length:
// fft_prepare fills the twiddles in work, then each fft_run transforms n values.
void fft_prepare(long n, int sign, void *work);
bool fft_run(fft_complex *x, long n, int sign, void *work);

// Whether n real values can take the half-length route of fft_transform_real.
bool fft_real_route(long n);
long fft_real_work_bytes(long n);
// The same transform of n real values x (fft_real_route(n) holds), all n results in X;
// x may be the first n doubles of X.
bool fft_transform_real(const double *x, fft_complex *X, long n, int sign, void *work);
