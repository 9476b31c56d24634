// numerics/eigen_svd.h — eigenvalues of symmetric matrices (Jacobi rotations), the
// singular value decomposition, Toeplitz matrices and systems, linear programmes by
// the simplex method, the Hessenberg form and the characteristic polynomial.
#pragma once
#include "core/memory.h"

void builtin_jacobi(header *first);
void builtin_svd(header *first);
void builtin_toeplitz(header *first);
void builtin_toeplitzsolve(header *first);
void builtin_simplex(header *first);
void builtin_hb(header *first);
void builtin_charpoly(header *first);

// The eigenvalues of the symmetric n x n matrix b (its upper triangle is read) by
// cyclic Jacobi sweeps, left on the diagonal of b; col_p holds n doubles. False with
// the failure reported when the sweeps do not converge or the user interrupted.
bool jacobi_diagonalise(double *b, long n, double *col_p);

// A real matrix argument, resolved; null with "Wrong arguments for" name when it is
// anything else (a 1x1 matrix resolves to a scalar and is refused too).
header *real_matrix_argument(header *h, const char *name);
// The user pressed Escape or interrupted: reported as such, true.
bool numerics_interrupted();
