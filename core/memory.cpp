// core/memory.cpp — the memory area, entry sizes, the value constructors and the
// moves that bring results down over their arguments.
//
// Regions from the bottom: udfs [ramstart, udftop), the frames below the current
// one [udftop, startlocal), the current frame's variables [startlocal, endlocal),
// temporaries [endlocal, newram), free space [newram, ramend).
#include <cstdlib>
#include <cstring>
#include "core/memory.h"

// Keeps all values in one malloc'd block used as a stack: a push checks the room left, writes a
// header at newram and advances it by the entry's size. The constructors then fill in the data,
// but only if the header carries the type they asked for, because a failed push returns a T_ERROR
// placeholder instead. Results come down over their arguments through move_result, which also
// frees what lay above. memory_allocate must succeed before anything is pushed.
char *ramstart, *udftop, *startlocal, *endlocal, *newram, *ramend;
char *globalstart, *globalend;
int error;
int copy_submatrices;
int use_global;
frame_bounds outer_frames[max_outer_frames];
int outer_frame_count;

// Used when fewer than 32 bytes remain for the placeholder inside the area.
static header spare_placeholder;

int memory_allocate(long bytes) {
    if (bytes < 65536) bytes = 65536;
    if (bytes > max_area_bytes) return 0;
    // Rounding down to a multiple of 8 keeps ramend in step with entry sizes; a request of 65543
    // bytes becomes 65536.
    bytes &= ~7L;
    ramstart = static_cast<char *>(malloc(static_cast<size_t>(bytes)));
    if (!ramstart) return 0;
    ramend = ramstart + bytes;
    memory_reset();
    return 1;
}

unsigned long udf_text_version;
unsigned long frame_layout_version;

// Both version counters move first, so that positions cached under the old counts are no longer
// taken as valid. ramend is kept, so a shrunken area stays shrunken.
void memory_reset() {
    udf_text_version++;
    frame_layout_changed();
    udftop = startlocal = endlocal = newram = ramstart;
    globalstart = startlocal;
    globalend = endlocal;
    outer_frame_count = 0;
}

char *corrupt_chain(char *end) {
    report_error(9, "Corrupt entry chain!\n");
    return end;
}

// An end below newram is raised to newram, so live entries are never cut off; an end above ramend
// changes nothing.
void memory_set_end(char *end) {
    if (end < newram) end = newram;
    if (end < ramend) ramend = end;
}

header *view_variable(header *view) {
    int32_t offset;
    memcpy(&offset, view + 1, 4);
    return entry_at_offset(offset);
}

header *next_entry(header *h) {
    char *next = entry_end(h);
    if (next >= newram) return nullptr;
    return entry(next);
}

static long round_up8(long n) { return (n + 7) & ~7L; }

// The base of 40 bytes leaves 8 for text and its NUL. Length 6 gives 40 + 8*(7/8) = 40, length 7
// gives 48; the NUL always has room.
long string_entry_size(long length) {
    if (length < 0 || length > max_area_bytes) return -1;
    return 40 + 8 * ((length + 1) / 8);
}

long matrix_entry_size(long rows, long cols, int element_bytes) {
    if (rows < 0 || cols < 0 || rows > INT32_MAX || cols > INT32_MAX) return -1;
    // Dividing the limit instead of multiplying the dimensions avoids overflow, and testing rows
    // first avoids division by zero. An empty matrix takes 40 bytes, a real 2x3 one 88.
    if (rows != 0 && cols > (max_area_bytes / element_bytes) / rows) return -1;
    return 40 + rows * cols * element_bytes;
}

long view_entry_size(long rows, long cols) {
    if (rows < 0 || cols < 0 || rows > max_area_bytes / 4 || cols > max_area_bytes / 4) return -1;
    // The 44 bytes are the header, the variable's offset and the two counts; one 4-byte index per
    // row and column follows. A 1x1 view needs 52, rounded to 56.
    return round_up8(44 + 4 * (rows + cols));
}

// Room for size bytes at newram? Sizes of -1 never fit.
static bool fits(long size) { return size >= 0 && size <= ramend - newram; }

header *error_placeholder() {
    // The placeholder occupies free space without claiming it, so the next push may overwrite it.
    header *placeholder = ramend - newram >= static_cast<long>(sizeof(header)) ? entry(newram) : &spare_placeholder;
    placeholder->size = 4;
    placeholder->name[0] = 0;
    placeholder->xor_hash = 0;
    placeholder->type = T_ERROR;
    placeholder->flags = 0;
    return placeholder;
}

header *stack_overflow() {
    report_error(2, "Stack overflow!\n");
    return error_placeholder();
}

void write_header(header *h, long size, const char *name, int type) {
    h->size = static_cast<int32_t>(size);
    // The name (at most 15 characters, the rest of the field zero) and its hash in
    // one pass over a whole field, which the compiler writes with two stores.
    char field[sizeof h->name] = {0};
    int32_t hash = 0;
    if (name && name[0])
        for (size_t n = 0; n < sizeof field - 1 && name[n]; n++) {
            field[n] = name[n];
            // Only the characters kept are hashed, with the same sign extension as name_hash, so
            // both agree on the stored name. For "ab" the hash is 97 ^ 98 = 3.
            hash ^= static_cast<int32_t>(static_cast<signed char>(name[n]));
        }
    memcpy(h->name, field, sizeof field);
    h->xor_hash = hash;
    h->type = type;
    h->flags = 0;
}

// Reserves an entry of the given size at newram with its header written.
static header *push_entry(long size, const char *name, int type) {
    if (!fits(size)) return stack_overflow();
    header *h = entry(newram);
    write_header(h, size, name, type);
    newram += size;
    return h;
}

header *push_real(double x, const char *name) {
    header *h = push_entry(40, name, T_REAL);
    // On overflow h is the placeholder, which may have no room behind its header, so the data must
    // not be written.
    if (h->type == T_REAL) real_data(h)[0] = x;
    return h;
}

header *push_complex(double re, double im, const char *name) {
    header *h = push_entry(48, name, T_COMPLEX);
    if (h->type == T_COMPLEX) {
        real_data(h)[0] = re;
        real_data(h)[1] = im;
    }
    return h;
}

header *push_interval(double lower, double upper, const char *name) {
    header *h = push_entry(48, name, T_INTERVAL);
    if (h->type == T_INTERVAL) {
        real_data(h)[0] = lower;
        real_data(h)[1] = upper;
    }
    return h;
}

// The elements are left unset; the caller has to fill them.
static header *push_matrix_of(long rows, long cols, const char *name, int type, int element_bytes) {
    header *h = push_entry(matrix_entry_size(rows, cols, element_bytes), name, type);
    if (h->type == type) {
        matrix_dims(h)->cols = static_cast<int32_t>(cols);
        matrix_dims(h)->rows = static_cast<int32_t>(rows);
    }
    return h;
}

header *push_matrix(long rows, long cols, const char *name) { return push_matrix_of(rows, cols, name, T_MATRIX, 8); }
header *push_cmatrix(long rows, long cols, const char *name) { return push_matrix_of(rows, cols, name, T_CMATRIX, 16); }
header *push_imatrix(long rows, long cols, const char *name) { return push_matrix_of(rows, cols, name, T_IMATRIX, 16); }

header *push_string(const char *text, long length, const char *name) {
    header *h = push_entry(string_entry_size(length), name, T_STRING);
    if (h->type == T_STRING) {
        memmove(string_text(h), text, static_cast<size_t>(length));
        string_text(h)[length] = 0;
    }
    return h;
}

header *push_reference(header *target, const char *name) {
    header *h = push_entry(40, name, T_REFERENCE);
    if (h->type == T_REFERENCE) {
        set_reference_target(h, target);
        // The target's offset takes 4 of the 8 data bytes; the rest is cleared so that no stale
        // bytes remain in the entry.
        memset(string_text(h) + 4, 0, 4);
    }
    return h;
}

header *push_marker(int value) {
    header *h = push_entry(40, "", T_MARKER);
    if (h->type == T_MARKER) {
        *marker_value(h) = value;
        memset(string_text(h) + 4, 0, 4);
    }
    return h;
}

header *push_udf(const char *name) {
    header *h = push_entry(48, name, T_UDF);
    if (h->type == T_UDF) {
        // The offset counts from the start of the entry: 32 bytes of header plus the 4 of this
        // field.
        int32_t text_offset = 36;
        memcpy(h + 1, &text_offset, 4);
        memset(string_text(h) + 4, 0, 12);  // the empty text: a NUL at offset 36
    }
    return h;
}

header *push_failure_placeholder() { return push_string("Fehler", 6, ""); }

header *move_result(header *dest, header *src) {
    // The size is read before the move, because overlapping entries can overwrite src's header.
    // Only this one entry survives; newram then drops everything behind it.
    size_t size = static_cast<size_t>(src->size);
    if (dest != src) memmove(dest, src, size);
    newram = reinterpret_cast<char *>(dest) + size;
    return dest;
}
