// core/memory.h — the memory area: entry layout, type codes, frame bounds, the error code,
// and the operations that push, resolve, convert, move, find and remove entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Every value is an entry: this 32-byte header, then its data. The layout is the
// layout of the stored workspace image, so field offsets never change.
struct header {
    int32_t size;      // whole entry in bytes, header included; a multiple of 8
    char name[16];     // NUL-terminated; empty for temporaries
    int32_t xor_hash;  // xor of the name's characters ("xor" is a keyword in C++)
    int32_t type;      // type_code
    int32_t flags;     // bit 0: trace mark of a udf; bit 1: counter of a running for loop
};
static_assert(sizeof(header) == 32, "entry header must be 32 bytes");

const int32_t flag_trace = 1;
// The loop variable of a running for: only a real may be assigned to it. Copies of
// its value lose the mark when they become variables.
const int32_t flag_loop_counter = 2;

enum type_code {
    T_REAL = 0,
    T_COMPLEX = 1,
    T_MATRIX = 2,
    T_CMATRIX = 3,
    T_REFERENCE = 4,
    T_MARKER = 5,
    T_SUBMATRIX = 6,
    T_CSUBMATRIX = 7,
    T_STRING = 8,
    T_UDF = 9,
    T_INTERVAL = 10,
    T_IMATRIX = 11,
    T_ISUBMATRIX = 12,
    T_ERROR = 1000
};

// Dimension record of a matrix: the column count comes first.
struct dims {
    int32_t cols;
    int32_t rows;
};

// The six bounds of the area (see memory.cpp for the regions they delimit).
extern char *ramstart, *udftop, *startlocal, *endlocal, *newram, *ramend;
// Bounds of the command-level frame, taken before each command-level statement.
extern char *globalstart, *globalend;
// Counts every change of the udf region (a udf defined, replaced or removed, a
// workspace restored, the area reset): text positions inside udf bodies cached
// under one count stay valid while it stands.
extern unsigned long udf_text_version;
// Counts every change that can move or remove an entry of some frame or change
// what a name resolves to: an entry created, cut or shifted, a frame emptied,
// useglobal, the udf region changed, the area reset or restored. Places of
// variables cached under one count stay valid while it stands.
extern unsigned long frame_layout_version;
// Counts one such change, and gives the running frame a new serial number (see
// core/name_cache.h).
void frame_layout_changed();

extern int error;             // global error code; 0 = no error
extern int copy_submatrices;  // 1: indexing yields fresh values instead of views
extern int use_global;        // 1: lookup inside a udf also sees command-level variables

// The largest area whose offsets fit the 32-bit fields of the entries.
const long max_area_bytes = 0x7ffffff8L;

// Allocates the area once; returns 0 when the block cannot be had.
int memory_allocate(long bytes);
// Empties the area: all bounds back to ramstart.
void memory_reset();
// Moves the end of the area down (the shrink builtin); never below newram.
void memory_set_end(char *end);

// --- reading entries -------------------------------------------------------

inline header *entry(char *p) { return reinterpret_cast<header *>(p); }
inline char *entry_end(header *h) { return reinterpret_cast<char *>(h) + h->size; }
inline double *real_data(header *h) { return reinterpret_cast<double *>(h + 1); }
inline dims *matrix_dims(header *h) { return reinterpret_cast<dims *>(h + 1); }
inline double *matrix_elements(header *h) { return reinterpret_cast<double *>(reinterpret_cast<char *>(h) + 40); }
inline char *string_text(header *h) { return reinterpret_cast<char *>(h + 1); }
inline int32_t *marker_value(header *h) { return reinterpret_cast<int32_t *>(h + 1); }

// Offsets from ramstart stand for addresses inside entries; -1 is the null address.
// These run for every name in every statement, so they are inline.
inline int32_t entry_offset(const header *h) {
    if (!h) return -1;
    return static_cast<int32_t>(reinterpret_cast<const char *>(h) - ramstart);
}
inline header *entry_at_offset(int32_t offset) {
    if (offset < 0) return nullptr;
    return entry(ramstart + offset);
}

inline header *reference_target(header *reference) {
    int32_t offset;
    memcpy(&offset, reference + 1, 4);
    return entry_at_offset(offset);
}
inline void set_reference_target(header *reference, header *target) {
    int32_t offset = entry_offset(target);
    memcpy(reference + 1, &offset, 4);
}

// Submatrix views: the viewed variable, the selected counts and the index lists.
header *view_variable(header *view);
inline int32_t *view_cols(header *v) { return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(v) + 36); }
inline int32_t *view_rows(header *v) { return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(v) + 40); }
inline int32_t *view_row_indices(header *v) { return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(v) + 44); }
inline int32_t *view_col_indices(header *v) { return view_row_indices(v) + *view_rows(v); }

inline bool is_view(const header *h) {
    return h->type == T_SUBMATRIX || h->type == T_CSUBMATRIX || h->type == T_ISUBMATRIX;
}

inline bool is_matrix_type(int type) { return type == T_MATRIX || type == T_CMATRIX || type == T_IMATRIX; }

// The scalar type of a view's elements: T_REAL, T_COMPLEX or T_INTERVAL.
inline int view_scalar_type(int view_type) {
    if (view_type == T_CSUBMATRIX) return T_COMPLEX;
    if (view_type == T_ISUBMATRIX) return T_INTERVAL;
    return T_REAL;
}

// entry + size, or null at or past newram.
header *next_entry(header *h);

// --- walks over regions of complete entries ------------------------------------

// Reports a corrupt entry chain ("Corrupt entry chain!", error 9) and returns end,
// so that the walk that met it stops.
char *corrupt_chain(char *end);
// Steps from the entry at p to the next one in a region of complete entries that
// ends at end. A size below a header, not a multiple of 8 or reaching past end would
// make the walk read what is no entry, or never end: it is reported as a corrupt
// chain and end is returned. Every walk over a region of entries steps with this.
inline char *next_in_region(char *p, char *end) {
    int32_t size = reinterpret_cast<header *>(p)->size;
    if (__builtin_expect(size >= 32 && (size & 7) == 0 && size <= end - p, 1)) return p + size;
    return corrupt_chain(end);
}

// The frames of the calls in progress below the current one, outermost (the
// command level) first: where each one's variables lie. Between them lie the
// temporaries of the statements that made the calls, which may be half built (a
// matrix literal, a udf being defined) and are never walked.
struct frame_bounds {
    char *start, *end;
};
const int max_outer_frames = 512;
extern frame_bounds outer_frames[max_outer_frames];
extern int outer_frame_count;

// --- entry sizes -------------------------------------------------------------

// Sizes are computed in 64 bits; -1 means the size cannot be represented at all.
long string_entry_size(long length);
long matrix_entry_size(long rows, long cols, int element_bytes);
long view_entry_size(long rows, long cols);

// --- constructors ------------------------------------------------------------
// Each pushes one entry at newram and returns it. When it does not fit, the push
// prints "Stack overflow!", sets error 2 and returns the error placeholder.

header *push_real(double x, const char *name);
header *push_complex(double re, double im, const char *name);
header *push_interval(double lower, double upper, const char *name);
header *push_matrix(long rows, long cols, const char *name);
header *push_cmatrix(long rows, long cols, const char *name);
header *push_imatrix(long rows, long cols, const char *name);
header *push_string(const char *text, long length, const char *name);
header *push_reference(header *target, const char *name);
header *push_marker(int value);
header *push_udf(const char *name);

// Writes the header of an entry of the given size (name copied, hash, flags 0).
void write_header(header *h, long size, const char *name, int type);
// The error placeholder (type T_ERROR, size 4) at newram, newram not advanced.
header *error_placeholder();
// Prints "Stack overflow!", sets error 2 and returns the error placeholder.
header *stack_overflow();
// A reference to a variable, named like it (its name and hash are copied as they
// are); every name in an expression pushes one, so it is inline.
inline header *push_reference_to(header *variable) {
    if (ramend - newram < 40) return stack_overflow();
    header *h = reinterpret_cast<header *>(newram);
    h->size = 40;
    memcpy(h->name, variable->name, sizeof h->name);
    h->xor_hash = variable->xor_hash;
    h->type = T_REFERENCE;
    h->flags = 0;
    set_reference_target(h, variable);
    memset(reinterpret_cast<char *>(h + 1) + 4, 0, 4);
    newram += 40;
    return h;
}
// Writes the unnamed real x, an entry of 40 bytes, at h.
inline void write_unnamed_real(header *h, double x) {
    h->size = 40;
    memset(h->name, 0, sizeof h->name);
    h->xor_hash = 0;
    h->type = T_REAL;
    h->flags = 0;
    *real_data(h) = x;
}
// An unnamed real: every number in an expression pushes one, so it is inline,
// and its header is written as the size and three words of zeros.
inline header *push_unnamed_real(double x) {
    if (ramend - newram < 40) return stack_overflow();
    char *h = newram;
    const int32_t size_and_name_start[2] = {40, 0};
    const uint64_t zeros[3] = {0, 0, 0};
    memcpy(h, size_and_name_start, 8);
    memcpy(h + 8, zeros, 24);
    memcpy(h + 32, &x, 8);
    newram = h + 40;
    return entry(h);
}
// The unnamed string "Fehler" that stands in for a value that could not be had.
header *push_failure_placeholder();

// --- indexing constructors ---------------------------------------------------

header *index_real(header *variable, header *row_index, header *col_index, const char *name);
header *index_complex(header *variable, header *row_index, header *col_index, const char *name);
header *index_interval(header *variable, header *row_index, header *col_index, const char *name);
header *push_submatrix(header *variable, header *row_index, header *col_index, const char *name, int type);
header *copy_submatrix_real(header *variable, header *row_index, header *col_index);
header *copy_submatrix_complex(header *variable, header *row_index, header *col_index);
header *copy_submatrix_interval(header *variable, header *row_index, header *col_index);
// A new unnamed value of the scalar kind (T_REAL, T_COMPLEX or T_INTERVAL) holding
// the elements (i, j) at row_index[i]*var_cols + col_index[j]; a scalar when 1x1.
header *push_selected(int kind, const double *elements, int var_cols, const int32_t *row_index, long rows,
                      const int32_t *col_index, long cols);
// A 1x1 view of element k (from 1, row order) of a real, complex or interval matrix variable.
header *push_element(header *variable, long k, const char *name);

// --- taking values -----------------------------------------------------------

// Reports "Missing value!" (error 1) and returns false.
bool missing_value();
// Whether a value was pushed at p, the place where a caller takes "the first value"
// of an operand, an argument or an evaluated string: an expression may push none
// (args() with nothing to pass on, a function that returns that), and what lies at
// p then is free space or a dropped temporary. False, with "Missing value!"
// reported, when there is none. Every place that takes a value from the stack
// checks it through here.
inline bool value_pushed(header *p) {
    if (reinterpret_cast<char *>(p) < newram) return true;
    return missing_value();
}

// --- resolution --------------------------------------------------------------

inline header *follow_references(header *h) {
    while (h->type == T_REFERENCE) {
        header *target = reference_target(h);
        if (!target) break;
        h = target;
    }
    return h;
}
header *resolve_variable(header *h);
header *resolve_value(header *h);
// rows, cols and the element address of a numeric value; error 1 for anything else.
void matrix_parts(header *h, int *rows, int *cols, double **data);
void fetch_pair(header **a, header **b);
void fetch_triple(header **a, header **b, header **c);
void make_complex(header *h);
void make_interval(header *h);

// --- moving results ----------------------------------------------------------

header *move_result(header *dest, header *src);
// Moves the entries from src up to newram down to dest. Inline, with the single
// real (the most common result of a call) copied without the library's move.
inline void move_results(header *dest, header *src) {
    if (dest == src) return;
    size_t bytes = static_cast<size_t>(newram - reinterpret_cast<char *>(src));
    if (bytes == 40) {
        char value[40];
        memcpy(value, src, sizeof value);
        memcpy(dest, value, sizeof value);
    } else {
        memmove(dest, src, bytes);
    }
    newram = reinterpret_cast<char *>(dest) + bytes;
}

// --- variables and udfs ------------------------------------------------------

inline int32_t name_hash(const char *name) {
    int32_t h = 0;
    for (; *name; name++) h ^= static_cast<int32_t>(static_cast<signed char>(*name));
    return h;
}
header *find_variable(const char *name);
// The same lookup for a name whose hash the caller computed while scanning it.
header *find_variable_with_hash(const char *name, int32_t hash);
void remove_variable(const char *name);
void remove_udf(const char *name);
// The udf area at ramstart grew (shift > 0) or shrank by shift bytes, and what lay
// above it moved with it: the bounds of the frames follow.
void shift_bounds_above_udfs(long shift);
// The clear command at command level: all variables, or the names that follow.
void clear_variables();
// The memorydump report.
void memory_report();

// Prints a message through the output layer with error already set to code,
// so that it shows even while ordinary output is off.
void report_error(int code, const char *format, ...) __attribute__((format(printf, 2, 3)));
