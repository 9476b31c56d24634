// core/name_cache.h — where the names of function text were last found in the frame,
// so that the lookups of loop bodies skip the walk over the frame and the name scan.
#pragma once
#include <cstdint>
#include "core/memory.h"

// The running frame has a serial number: a call's frame takes one when it opens,
// the caller's frame takes its own back when the call ends, and every change of
// the layout (frame_layout_changed) gives the running frame a new one (and the
// callers' frames too, as their calls end). Names resolve alike in all frames that
// run under one number, which is what the cached places rely on. The command level
// starts as frame 0.
extern unsigned long frame_serial;
extern unsigned long frame_serials_given;  // the last number given

// With the area checker on, every place taken from the cache is checked against
// the full lookup, and a difference ends the program.
extern bool name_cache_checked;

// --- frames ------------------------------------------------------------------

// Frames as they were when they opened, their entries' sizes and names: when a new
// frame has the same entries as one of them and the layout did not change since
// that one opened, every name resolves to the same place above startlocal in both,
// and the new frame takes over the serial number and so the cached places. Frames
// of recursive calls and of a function called in a loop mostly look alike.
const int frame_shape_entries = 4;
struct frame_shape {
    unsigned long layout, serial;  // serial 0: never taken over
    long bytes;
    int entries;
    uint64_t heads[frame_shape_entries][3];  // the first 24 bytes of each header: size, name, hash
};
const int frame_shape_slots = 8;
extern frame_shape frame_shapes[frame_shape_slots];
// A new serial number for the frame [start, end), whose shape the slot takes.
unsigned long new_frame_serial(frame_shape &shape, char *start, char *end);

// The serial number of the frame of a call that opens with the entries [start, end).
// Every call opens one, so the comparison is inline.
inline unsigned long open_frame_serial(char *start, char *end) {
    long bytes = end - start;
    unsigned mix = static_cast<unsigned>(bytes);
    if (bytes > 0) mix += static_cast<unsigned>(entry(start)->xor_hash);
    frame_shape &shape = frame_shapes[mix & (frame_shape_slots - 1)];
    if (shape.layout != frame_layout_version || shape.bytes != bytes || shape.serial == 0)
        return new_frame_serial(shape, start, end);
    // Steps by sizes that are the shape's: where they differ the comparison stops.
    char *p = start;
    const uint64_t *want = shape.heads[0];
    for (int n = shape.entries; n > 0; n--, want += 3) {
        uint64_t a, b, c;
        memcpy(&a, p, 8);
        memcpy(&b, p + 8, 8);
        memcpy(&c, p + 16, 8);
        if ((a ^ want[0]) | (b ^ want[1]) | (c ^ want[2])) return new_frame_serial(shape, start, end);
        p += entry(p)->size;
    }
    return shape.serial;
}

// What a call gives back to its caller's frame.
struct caller_frame {
    unsigned long serial, layout;
};

// The frame of a call opens with the entries [start, end).
inline caller_frame open_frame(char *start, char *end) {
    caller_frame caller = {frame_serial, frame_layout_version};
    frame_serial = open_frame_serial(start, end);
    return caller;
}

// Frames of calls whose entries the call can describe by a key: the udf's
// parameters and the counts of arguments name them, and the key holds the counts
// and the sizes. The same udf, key and layout mean the same entries, so the frame
// takes over the serial number without looking at them. A slot holds the last
// frame of one udf and key.
struct keyed_frame {
    const header *udf;
    uint64_t key;
    unsigned long layout, serial;
};
const int keyed_frame_slots = 16;
extern keyed_frame keyed_frames[keyed_frame_slots];
// A new serial number for the frame of udf and key, which the slot takes.
unsigned long new_keyed_frame_serial(keyed_frame &slot, const header *udf, uint64_t key);

// open_frame for a frame that key describes (never 0) as the frame of udf.
inline caller_frame open_keyed_frame(const header *udf, uint64_t key) {
    caller_frame caller = {frame_serial, frame_layout_version};
    uintptr_t address = reinterpret_cast<uintptr_t>(udf);
    keyed_frame &slot = keyed_frames[((address >> 3) ^ key) & (keyed_frame_slots - 1)];
    if (slot.udf == udf && slot.key == key && slot.layout == caller.layout) frame_serial = slot.serial;
    else frame_serial = new_keyed_frame_serial(slot, udf, key);
    return caller;
}

// The call's frame closes and the caller's runs again, under its old number when
// the layout stayed as it was.
inline void close_frame(caller_frame caller) {
    frame_serial = caller.layout == frame_layout_version ? caller.serial : ++frame_serials_given;
}

// --- names ---------------------------------------------------------------------

// One name of function text: at text, length characters long, found as the variable
// offset bytes above startlocal in the frame of serial number frame. The text goes
// on after step bytes, the name and the blanks after it: a hit of the evaluator
// shortcut reads the next operator there without looking at the name. Where the
// name is the target of an assignment whose right side the scalar shortcut
// declined, value_declined counts down the statements that go to the general
// value list without asking it again: only a hint, as both compute the same.
// Where the name starts a run of decoded assignments, run is one more than the
// run's slot, another hint, as the run has its own key; -1 where the name
// starts no run, 0 where that is not known yet.
struct name_place {
    const char *text;
    unsigned long frame;
    int32_t offset, value_declined;
    int16_t length, step;  // stored lines are short
    int32_t run;           // 32 bytes: the slot's address is one shift away
};
const int name_place_slots = 1024;
extern name_place name_places[name_place_slots];

// Names in one loop body lie a few bytes apart: the low bits of the address tell
// them apart.
inline name_place &name_slot(const char *text) {
    return name_places[reinterpret_cast<uintptr_t>(text) & (name_place_slots - 1)];
}

// Aborts with a message when the full lookup of the name at the slot's text does not
// give the slot's variable.
void check_name_place(const name_place &place);

// The variable that the name at text resolves to in the current frame and the
// name's length, when the cache still knows it; null otherwise. Only text of the
// udf region is ever remembered, so text of the command line never hits.
inline header *cached_variable(const char *text, int *length) {
    const name_place &place = name_slot(text);
    if (place.text != text || place.frame != frame_serial) return nullptr;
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
    // Function text ends each line with a zero, so the blanks end within it.
    const char *after = text + length;
    while (*after == ' ' || *after == '\t') after++;
    if (after - text > INT16_MAX) return;  // a line no definition makes, from a file
    name_place &place = name_slot(text);
    place.text = text;
    place.frame = frame_serial;
    place.offset = static_cast<int32_t>(place_in_area - startlocal);
    place.length = static_cast<int16_t>(length);
    place.step = static_cast<int16_t>(after - text);
    place.value_declined = 0;
    place.run = 0;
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
