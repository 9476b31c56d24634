// session/udf.h — user-defined functions: their stored form, lookup, calls, the
// call state, and the commands and builtins of functions and control flow.
#pragma once
#include "core/memory.h"

// A udf entry: the header, then body_offset (from the start of the entry), the
// parameter count, the parameter records (each followed by its default value when
// it has one), the help lines, and the body lines ending in the end mark.
struct udf_parameter {
    int32_t has_default;  // 1: a complete value, named after the parameter, follows
    char name[16];
    int32_t hash;
};
static_assert(sizeof(udf_parameter) == 24, "a parameter record is 24 bytes");

const int udf_body_offset_at = 32;
const int udf_param_count_at = 36;
const int udf_first_parameter_at = 40;
const int max_call_depth = 400;

// Inline: every call reads them.
inline int32_t udf_body_offset(header *udf) {
    int32_t offset;
    memcpy(&offset, reinterpret_cast<char *>(udf) + udf_body_offset_at, 4);
    return offset;
}
inline int32_t udf_param_count(header *udf) {
    int32_t count;
    memcpy(&count, reinterpret_cast<char *>(udf) + udf_param_count_at, 4);
    return count;
}
inline char *udf_body(header *udf) { return reinterpret_cast<char *>(udf) + udf_body_offset(udf); }
inline udf_parameter *udf_first_parameter(header *udf) {
    return reinterpret_cast<udf_parameter *>(reinterpret_cast<char *>(udf) + udf_first_parameter_at);
}
// The default value behind a record that has one.
inline header *parameter_default(udf_parameter *p) { return reinterpret_cast<header *>(p + 1); }
inline udf_parameter *next_parameter(udf_parameter *p) {
    char *after = reinterpret_cast<char *>(p + 1);
    if (p->has_default) after += parameter_default(p)->size;
    return reinterpret_cast<udf_parameter *>(after);
}

header *find_udf(const char *name);
// The lookups of udf names at places in udf bodies, found or not, under the
// udf_text_version they were made in: the text of a body and the udfs it may
// call change only together with that count, so a call made again from the same
// place (every pass of a loop, every level of a recursion) finds its udf without
// walking the udf area, and without reading the name again. A slot holds one
// place and is taken over by the next place that maps to it.
struct udf_lookup {
    const char *text;
    unsigned long version;
    header *udf;
    int length;  // of the name in the text
};
const int udf_lookup_slots = 256;
extern udf_lookup udf_lookups[udf_lookup_slots];
inline udf_lookup &udf_lookup_slot(const char *text) {
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    return udf_lookups[(address ^ (address >> 8)) & (udf_lookup_slots - 1)];
}
// find_udf for the name of the given length that was read at text.
inline header *find_udf_at(const char *text, const char *name, int length) {
    if (text < ramstart || text >= udftop) return find_udf(name);
    udf_lookup &slot = udf_lookup_slot(text);
    if (slot.text == text && slot.version == udf_text_version) return slot.udf;
    header *udf = find_udf(name);
    if (!error) slot = {text, udf_text_version, udf, length};
    return udf;
}
// The udf that find_udf_at found for the name at text under the current count,
// and the length of the name, or null when there is none kept. Only places in
// the udf area are ever kept.
inline header *udf_known_at(const char *text, int *length) {
    udf_lookup &slot = udf_lookup_slot(text);
    if (slot.text != text || slot.version != udf_text_version) return nullptr;
    *length = slot.length;
    return slot.udf;
}
// Calls udf with the n arguments from first up to newram, m of them before a ";".
void call_udf(header *udf, header *first, int n, int m);
// Runs the statements of a udf or do body from scan_pos until return, an error,
// or the end of the body; the user can interrupt between statements.
void run_statements();

// The names "arg1" to "arg20" of arguments without a declared parameter, and their hashes.
extern char arg_names[20][8];
extern int32_t arg_hashes[20];

// The call state, saved and restored around every call.
extern int arg_total;        // arguments passed to the running udf
extern int arg_named;        // arguments bound to parameter names; later ones only through args
extern header *current_udf;  // the udf being executed
extern int loop_index;       // counter of the innermost running loop
extern int call_depth;       // udf calls (and do bodies) in progress
extern int running_macro;    // 1 while a do body runs in its caller's frame

// Builtins that read the frame of the running udf.
void builtin_index(header *first);
void builtin_argn(header *first);
void builtin_args0(header *first);
void builtin_args1(header *first);

// Commands of functions and of control flow.
void command_function();
void command_return();
void command_do();
void command_global();
void command_useglobal();
void command_forget();
void command_if();
void command_elseif();
void command_else();
void command_endif();
void command_for();
void command_loop();
void command_repeat();
void command_end();
void command_break();
