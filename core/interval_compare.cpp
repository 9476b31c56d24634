// core/interval_compare.cpp — comparisons of intervals, the tolerance comparison
// on both bounds, and the inclusion and overlap tests; each writes 0 or 1.
#include "core/interval.h"
#include "core/operators.h"
#include "session/session.h"

// Compares stored bounds directly, with no widening. The order tests ask that all of one interval
// lie on the stated side of the other, so the overlapping [1, 3] and [2, 4] give 0 for less and
// greater alike. Only the about-equal test goes through about_equal.
void interval_equal(const double *a, const double *b, double *r) { *r = a[0] == b[0] && a[1] == b[1]; }

void interval_not_equal(const double *a, const double *b, double *r) { *r = !(a[0] == b[0] && a[1] == b[1]); }

void interval_less(const double *a, const double *b, double *r) { *r = a[1] < b[0]; }

void interval_less_equal(const double *a, const double *b, double *r) { *r = a[1] <= b[0]; }

void interval_greater(const double *a, const double *b, double *r) { *r = a[0] > b[1]; }

void interval_greater_equal(const double *a, const double *b, double *r) { *r = a[0] >= b[1]; }

void interval_about_equal(const double *a, const double *b, double *r) {
    *r = about_equal(a[0], b[0]) && about_equal(a[1], b[1]);
}

void interval_subset_equal(const double *a, const double *b, double *r) { *r = b[0] <= a[0] && a[1] <= b[1]; }

void interval_subset(const double *a, const double *b, double *r) {
    // Equal intervals pass this line but not the next: [1, 2] in [1, 2] gives 0, in [1, 3] gives
    // 1.
    bool inside = b[0] <= a[0] && a[1] <= b[1];
    *r = inside && (b[0] < a[0] || a[1] < b[1]);
}

void interval_intersects(const double *a, const double *b, double *r) { *r = a[0] <= b[1] && b[0] <= a[1]; }
