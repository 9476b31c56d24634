// core/name_cache.h — where the names of function text were last found in the frame,
// so that the lookups of loop bodies skip the walk over the frame and the name scan.
#pragma once
#include <cstdint>
#include "core/memory.h"

// The frame that runs: a serial number given to each call's frame when it opens,
// and handed back to the caller's frame when the call ends. A frame in which names
// may resolve otherwise than in every earlier one of its number gets a new one.
// The command level is frame 0.
extern unsigned long frame_serial;
// The serial number of the frame of a call that opens with the entries [start, end).
unsigned long open_frame_serial(char *start, char *end);

// With the area checker on, every place taken from the cache is checked against
// the full lookup, and a difference ends the program.
extern bool name_cache_checked;

// One name of function text: at text, length characters long, found as the variable
// offset bytes above startlocal in frame frame while frame_layout_version stood at
// layout. Frames of one serial number may lie at different places.
struct name_place {
    const char *text;
    unsigned long frame, layout;
    long offset;
    int length;
};
const int name_place_slots = 512;
extern name_place name_places[name_place_slots];

inline name_place &name_slot(const char *text) {
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    return name_places[(address ^ (address >> 9)) & (name_place_slots - 1)];
}

// Aborts with a message when the full lookup of the name at the slot's text does not
// give the slot's variable.
void check_name_place(const name_place &place);

// The variable that the name at text resolves to in the current frame and the
// name's length, when the cache still knows it; null otherwise. Only text of the
// udf region is ever remembered, so text of the command line never hits.
inline header *cached_variable(const char *text, int *length) {
    const name_place &place = name_slot(text);
    if (place.text != text || place.frame != frame_serial || place.layout != frame_layout_version) return nullptr;
    if (__builtin_expect(name_cache_checked, 0)) check_name_place(place);
    *length = place.length;
    return entry(startlocal + place.offset);
}

// Remembers what the full lookup found for the name of length characters at text.
// Command-line text changes under the same address and is not remembered, nor are
// variables of the command-level frame found from a call (useglobal).
inline void remember_variable(const char *text, int length, header *variable) {
    char *place_in_area = reinterpret_cast<char *>(variable);
    if (text < ramstart || text >= udftop || place_in_area < startlocal || place_in_area >= endlocal) return;
    name_place &place = name_slot(text);
    place.text = text;
    place.frame = frame_serial;
    place.layout = frame_layout_version;
    place.offset = place_in_area - startlocal;
    place.length = length;
}

// The variable for the name at text, of length characters and with the given hash,
// copied NUL-terminated in name: from the cache or by the full lookup.
inline header *find_variable_at(const char *text, const char *name, int length, int32_t hash) {
    int cached_length;
    header *variable = cached_variable(text, &cached_length);
    if (variable) return variable;
    variable = find_variable_with_hash(name, hash);
    if (!error) remember_variable(text, length, variable);
    return variable;
}
