// core/variables.cpp — lookup and removal of variables and udfs by name, the
// clear command's work and the memory map report.
#include <cstring>
#include "core/memory.h"
#include "session/session.h"

// Names are short: a plain loop beats a library call on the lookups of every statement.
static inline bool same_name(const char *a, const char *b) {
    for (; *a == *b; a++, b++)
        if (*a == 0) return true;
    return false;
}

// First entry in [from, to) with the given hash and name, or null.
static header *find_in(char *from, char *to, const char *name, int32_t hash) {
    for (char *p = from; p < to; p = next_in_region(p, to)) {
        header *h = entry(p);
        if (h->xor_hash == hash && same_name(h->name, name)) return h;
    }
    return nullptr;
}

header *find_variable(const char *name) { return find_variable_with_hash(name, name_hash(name)); }

header *find_variable_with_hash(const char *name, int32_t hash) {
    header *h = find_in(startlocal, endlocal, name, hash);
    if (!h && startlocal != globalstart && use_global) h = find_in(globalstart, globalend, name, hash);
    return h;
}

// Removes the entry at h by moving everything above it up to newram down over it.
static long cut_entry(header *h) {
    long size = h->size;
    char *end = entry_end(h);
    memmove(h, end, static_cast<size_t>(newram - end));
    newram -= size;
    frame_layout_changed();
    return size;
}

void remove_variable(const char *name) {
    for (char *p = startlocal; p < endlocal; p = next_in_region(p, endlocal)) {
        if (strcmp(entry(p)->name, name) == 0) {
            endlocal -= cut_entry(entry(p));
            return;
        }
    }
}

void remove_udf(const char *name) {
    for (char *p = ramstart; p < udftop; p = next_in_region(p, udftop)) {
        if (strcmp(entry(p)->name, name) == 0) {
            shift_bounds_above_udfs(-cut_entry(entry(p)));
            return;
        }
    }
}

void shift_bounds_above_udfs(long shift) {
    udf_text_version++;
    frame_layout_changed();
    udftop += shift;
    startlocal += shift;
    endlocal += shift;
    globalstart += shift;  // the command-level bounds move with everything else
    globalend += shift;
    for (int i = 0; i < outer_frame_count; i++) {
        outer_frames[i].start += shift;
        outer_frames[i].end += shift;
    }
}

void clear_variables() {
    skip_blanks();
    if (*scan_pos == ';' || *scan_pos == ',' || *scan_pos == 0) {
        endlocal = startlocal;
        frame_layout_changed();
        return;
    }
    for (;;) {
        char name[16];
        scan_name(name, sizeof name);
        if (error) return;
        remove_variable(name);
        skip_blanks();
        if (*scan_pos != ',') return;
        scan_pos++;
        skip_blanks();
    }
}

static void report_region(char *from, char *to) {
    for (char *p = from; p < to; p = next_in_region(p, to)) {
        header *h = entry(p);
        output_format("%6ld : %16s, ", static_cast<long>(p - ramstart), h->name);
        output_format("size %6ld ", static_cast<long>(h->size));
        output_format("type %d\n", h->type);
    }
}

void memory_report() {
    output_format("ramstart : 0\nstartlocal : %ld\n", static_cast<long>(startlocal - ramstart));
    output_format("endlocal : %ld\n", static_cast<long>(endlocal - ramstart));
    output_format("newram   : %ld\n", static_cast<long>(newram - ramstart));
    output_format("ramend   : %ld\n", static_cast<long>(ramend - ramstart));
    // The regions of complete entries: the udfs, the variables of each frame and
    // the temporaries of the current statement. The temporaries of the statements
    // that called the running functions may be half built and are not listed.
    report_region(ramstart, udftop);
    for (int i = 0; i < outer_frame_count; i++) report_region(outer_frames[i].start, outer_frames[i].end);
    report_region(startlocal, endlocal);
    report_region(endlocal, newram);
}
