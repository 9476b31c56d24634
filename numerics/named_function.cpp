// numerics/named_function.cpp — calling a udf or builtin named by a string for
// the minimisation and ODE builtins: the point is pushed, the extra arguments are
// copied behind it byte for byte, and the memory area is given back afterwards.
#include <cstdlib>
#include <cstring>
#include "frontend/frontend.h"
#include "numerics/named_function.h"
#include "session/builtins.h"
#include "session/general_builtins.h"
#include "session/session.h"
#include "session/udf.h"

// Splits a builtin's arguments, records the function's name, and evaluates that function at points
// the caller chooses. The named_function filled by split_arguments and take_function_name feeds
// each later call_objective or call_derivative. Its extra pointer refers to the argument block
// itself, so that block must stay in place meanwhile. Failures travel through the global error,
// which callers test after each call because a returned 0 can be a genuine value.
bool split_arguments(header *first, int count, header **fixed, named_function *f) {
    int n = 0;
    char *p = reinterpret_cast<char *>(first);
    for (; p < newram && n < count; p += entry(p)->size) fixed[n++] = entry(p);
    if (n < count) return false;
    f->extra = p;
    f->extra_bytes = newram - p;
    f->extra_count = 0;
    for (; p < newram; p += entry(p)->size) f->extra_count++;
    return true;
}

bool resolve_fixed_arguments(header *first, int count, header **values, named_function *f, const char *name) {
    if (!split_arguments(first, count, values, f)) {
        report_wrong_arguments(name);
        return false;
    }
    for (int i = 0; i < count; i++) {
        values[i] = resolve_value(values[i]);
        if (error) return false;
    }
    return true;
}

bool take_function_name(header *value, named_function *f) {
    if (value->type != T_STRING) return false;
    // At most 63 characters fit beside the terminating zero. A longer text leaves the name empty
    // yet still returns true, since the argument was a string.
    f->name[0] = 0;
    const char *text = string_text(value);
    if (strlen(text) < sizeof f->name) strcpy(f->name, text);
    return true;
}

// Copies the extra arguments to newram; false with the overflow reported.
static bool push_extra_arguments(const named_function *f) {
    // Comparing with the room left lets a block that fits exactly pass, and nothing is written on
    // overflow.
    if (f->extra_bytes > ramend - newram) {
        stack_overflow();
        return false;
    }
    memcpy(newram, f->extra, static_cast<size_t>(f->extra_bytes));
    newram += f->extra_bytes;
    return true;
}

static void call_named_udf(const named_function *f, header *first, int arguments) {
    // An error raised by the lookup keeps its own code; only a plain miss becomes error 1.
    header *udf = find_udf(f->name);
    if (error) return;
    if (!udf) {
        error = 1;
        return;
    }
    call_udf(udf, first, arguments, 0);
}

double call_objective(named_function *f, const double *x, int n) {
    char *saved = newram;
    header *point = n == 0 ? push_real(x[0], "") : push_matrix(1, n, "");
    double value = 0;
    if (!error) {
        if (n > 0) memcpy(matrix_elements(point), x, sizeof(double) * static_cast<size_t>(n));
        // A builtin gets first try with the point alone; the extra arguments are pushed only once
        // none took the call, so they follow the point directly.
        if (!call_builtin(f->name, 1, point) && !error && push_extra_arguments(f))
            call_named_udf(f, point, f->extra_count + 1);
        if (!error) {
            // The result is expected where the point was pushed; if newram is not above that
            // place, nothing was returned.
            if (reinterpret_cast<char *>(point) < newram && point->type == T_REAL) value = *real_data(point);
            else error = 1;
        }
    }
    newram = saved;
    return error ? 0 : value;
}

void call_derivative(named_function *f, double t, const double *y, int m, double *dydx) {
    char *saved = newram;
    header *time = push_real(t, "");
    if (!error) {
        header *state = push_matrix(1, m, "");
        if (!error) {
            memcpy(matrix_elements(state), y, sizeof(double) * static_cast<size_t>(m));
            // The count covers t, y and the extras: two extras make four arguments.
            if (push_extra_arguments(f)) call_named_udf(f, time, f->extra_count + 2);
        }
    }
    if (!error) {
        bool present = reinterpret_cast<char *>(time) < newram;
        if (present && m == 1 && time->type == T_REAL) {
            dydx[0] = *real_data(time);
        } else if (present && m > 1 && time->type == T_MATRIX && matrix_dims(time)->rows == 1 &&
                   matrix_dims(time)->cols == m) {
            memcpy(dydx, matrix_elements(time), sizeof(double) * static_cast<size_t>(m));
        } else {
            error = 1;
        }
    }
    // The result has already been copied to dydx, so its space can be released, on failure too.
    newram = saved;
}

double *work_array(long count, const char *name) {
    // The caller owns the array and must free it, as builtin_nelder does; for n = 2 that builtin
    // asks for 6 + 3 + 4 = 13 doubles.
    double *p = static_cast<double *>(calloc(static_cast<size_t>(count), sizeof(double)));
    if (!p) report_error(120, "Not enough memory for the work arrays of %s!\n", name);
    return p;
}

bool escape_pressed() {
    if (key_check_escape() != key_escape) return false;
    error = 1;
    user_interrupt = 1;  // interpret and errorlevel pass the interruption on
    return true;
}
