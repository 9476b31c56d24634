// numerics/random.cpp — uniform and normal random numbers from a combined
// generator with a shuffle table, seeding, shuffling, and the fast forms that use
// the platform's generator.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "numerics/random.h"
#include "session/general_builtins.h"
#include "session/size_argument.h"

// Two multiplicative generators combined through a 32-entry shuffle table. The
// table starts all zero and is filled only when a seed asks for it (state1 <= 0).
struct generator_state {
    int32_t state1, state2, out;
    int32_t table[32];
};
static generator_state generator = {1234512345, 123456789, 0, {0}};
static int normal_have_spare = 0;
static double normal_spare;

// 40014 v mod 2147483563 and 40692 v mod 2147483399 without leaving 32 bits
// (Schrage's decomposition of the moduli).
static inline int32_t next1(int32_t v) {
    int32_t k = v / 53668;
    int32_t r = 40014 * (v - 53668 * k) - 12211 * k;
    return r < 0 ? r + 2147483563 : r;
}

static inline int32_t next2(int32_t v) {
    int32_t k = v / 52774;
    int32_t r = 40692 * (v - 52774 * k) - 3791 * k;
    return r < 0 ? r + 2147483399 : r;
}

static void fill_table(generator_state *g) {
    g->state1 = -g->state1;
    if (g->state1 < 1) g->state1 = 1;
    g->state2 = g->state1;
    for (int j = 39; j >= 0; j--) {
        g->state1 = next1(g->state1);
        if (j < 32) g->table[j] = g->state1;
    }
    g->out = g->table[0];
}

// One draw in (0, 1). The callers run their loops on a local copy of the state,
// so that it can stay in registers while the results are stored.
static inline double uniform(generator_state *g) {
    if (g->state1 <= 0) fill_table(g);
    g->state1 = next1(g->state1);
    g->state2 = next2(g->state2);
    int32_t j = g->out / 67108862;  // out lies in 0 ... 2147483562, so j in 0 ... 31
    g->out = g->table[j] - g->state2;
    g->table[j] = g->state1;
    if (g->out < 1) g->out += 2147483562;
    double x = 4.656613057391769e-10 * g->out;
    return x < 0.9999997 ? x : 0.9999997;
}

// Polar method: each accepted pair gives two deviates, the second kept for the next call.
static double gauss(generator_state *g) {
    if (normal_have_spare) {
        normal_have_spare = 0;
        return normal_spare;
    }
    double v1, v2, r;
    do {
        v1 = 2.0 * uniform(g) - 1.0;
        v2 = 2.0 * uniform(g) - 1.0;
        r = v1 * v1 + v2 * v2;
    } while (!(r > 0 && r < 1));
    double f = std::sqrt(-2.0 * std::log(r) / r);
    normal_spare = v1 * f;
    normal_have_spare = 1;
    return v2 * f;
}

// The platform generator reduced to 0 ... 32767 by keeping its high bits; where it
// is a 15-bit generator already the divisor is 1.
static inline int fast_draw() { return rand() / (RAND_MAX / 32768 + 1); }

// The size vector [rows, cols], read like every size argument but with rows below
// 2147483647. Pushes the result matrix and gives its elements, or reports the
// failure and gives null.
static double *push_random_matrix(header *first, const char *name, header **result, long *count) {
    header *value = resolve_value(first);
    if (error) return nullptr;
    long r, c;
    if (!size_argument(value, 0, &r, &c) || r == 2147483647) {
        report_wrong_arguments(name);
        return nullptr;
    }
    *result = push_matrix(r, c, "");
    if (error) return nullptr;
    *count = r * c;
    return matrix_elements(*result);
}

void builtin_random(header *first) {
    header *result;
    long count;
    double *out = push_random_matrix(first, "random", &result, &count);
    if (!out) return;
    generator_state g = generator;
    for (long k = 0; k < count; k++) out[k] = uniform(&g);
    generator = g;
    move_result(first, result);
}

void builtin_normal(header *first) {
    header *result;
    long count;
    double *out = push_random_matrix(first, "normal", &result, &count);
    if (!out) return;
    generator_state g = generator;
    for (long k = 0; k < count; k++) out[k] = gauss(&g);
    generator = g;
    move_result(first, result);
}

void builtin_fastrandom(header *first) {
    header *result;
    long count;
    double *out = push_random_matrix(first, "random", &result, &count);
    if (!out) return;
    for (long k = 0; k < count; k++) out[k] = fast_draw() / 32767.0;
    move_result(first, result);
}

void builtin_fastnormal(header *first) {
    header *result;
    long count;
    double *out = push_random_matrix(first, "normal", &result, &count);
    if (!out) return;
    for (long k = 0; k < count; k++) {
        double u1 = fast_draw() / 32767.0;
        if (u1 == 0) {
            out[k] = 0;
            continue;
        }
        double u2 = fast_draw() / 32767.0;
        out[k] = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    move_result(first, result);
}

// The seed x asks for a new table from the state -|trunc(x * 2147483647)|. Seeds
// beyond -1 ... 1 give products outside 32 bits: their magnitude is taken modulo
// 2^31, so that large seeds (a clock reading, say) still differ; a NaN or an
// infinity counts as 0.
void builtin_seed(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    if (value->type != T_REAL) {
        report_wrong_arguments("seed");
        return;
    }
    double x = real_data(value)[0];
    double magnitude = std::fmod(std::fabs(std::trunc(x * 2147483647.0)), 2147483648.0);
    if (std::isnan(magnitude)) magnitude = 0;
    header *result = push_real(x, "");
    if (error) return;
    generator.state1 = -static_cast<int32_t>(magnitude);
    move_result(first, result);
}

// A permuted copy of a row vector: element i (from the last down to 2) is exchanged
// with one of the elements before it.
void builtin_shuffle(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    if (value->type != T_MATRIX || matrix_dims(value)->rows != 1) {
        report_wrong_arguments("shuffle");
        return;
    }
    long n = matrix_dims(value)->cols;
    header *result = push_matrix(1, n, "");
    if (error) return;
    double *v = matrix_elements(result);
    memcpy(v, matrix_elements(value), sizeof(double) * n);
    generator_state g = generator;
    for (long i = n - 1; i > 1; i--) {
        long j = static_cast<long>(std::floor(uniform(&g) * i));
        double t = v[i];
        v[i] = v[j];
        v[j] = t;
    }
    generator = g;
    move_result(first, result);
}
