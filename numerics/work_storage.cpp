// numerics/work_storage.cpp — the cursor of the scratch storage above the stack
// top and the capacity check made before every carve.
#include "numerics/work_storage.h"
#include "core/memory.h"

// All carves advance this one cursor, so work_start must run before the first of them.
static char *work_cursor = nullptr;

void work_start(char *base) { work_cursor = base; }

char *work_end() { return work_cursor; }

void *work_carve(long bytes) {
    // Compared with the room left, so a huge size cannot overflow the pointer.
    if (bytes < 0 || bytes > ramend - work_cursor) {
        report_error(120, "Out of Memory!\n");
        return nullptr;
    }
    char *start = work_cursor;
    work_cursor += (bytes + 7) & ~7L;
    return start;
}

double *work_carve_doubles(long n) {
    // Dividing the room keeps 8 * n from overflowing; -1 makes work_carve report the failure.
    if (n < 0 || n > (ramend - work_cursor) / 8) return static_cast<double *>(work_carve(-1));
    return static_cast<double *>(work_carve(8 * n));
}

int32_t *work_carve_ints(long n) {
    if (n < 0 || n > (ramend - work_cursor) / 4) return static_cast<int32_t *>(work_carve(-1));
    // n = 3 gives 8 + 8 = 16 bytes, n = 0 gives -8 + 8 = 0.
    return static_cast<int32_t *>(work_carve(((4 * n - 1) & ~7L) + 8));
}

double **work_carve_rows(long n) {
    if (n < 0 || n > (ramend - work_cursor) / 8) return static_cast<double **>(work_carve(-1));
    return static_cast<double **>(work_carve(8 * n));
}
