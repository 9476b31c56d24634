// core/name_cache.cpp — the table of places of names of function text in the frame,
// the serial numbers of frames, and the check of cached places against the lookup.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/name_cache.h"
#include "session/session.h"

unsigned long frame_serial, frame_serials_given;

void frame_layout_changed() {
    frame_layout_version++;
    frame_serial = ++frame_serials_given;
}
bool name_cache_checked;
name_place name_places[name_place_slots];

frame_shape frame_shapes[frame_shape_slots];

unsigned long new_frame_serial(frame_shape &shape, char *start, char *end) {
    shape.layout = frame_layout_version;
    shape.serial = ++frame_serials_given;
    shape.bytes = end - start;
    shape.entries = 0;
    long covered = 0;
    for (char *p = start; p < end; p = next_in_region(p, end)) {
        if (shape.entries == frame_shape_entries) {
            shape.serial = 0;  // too many to compare: never taken over
            break;
        }
        memcpy(shape.heads[shape.entries], p, sizeof shape.heads[0]);
        covered += entry(p)->size;
        shape.entries++;
    }
    if (covered != shape.bytes) shape.serial = 0;  // a broken chain, already reported
    return frame_serials_given;
}

keyed_frame keyed_frames[keyed_frame_slots];

unsigned long new_keyed_frame_serial(keyed_frame &slot, const header *udf, uint64_t key) {
    slot = {udf, key, frame_layout_version, ++frame_serials_given};
    return slot.serial;
}

void check_name_place(const name_place &place) {
    char name[16];
    int n = 0;
    while (n < 15 && (is_letter(place.text[n]) || is_digit(place.text[n]))) {
        name[n] = place.text[n];
        n++;
    }
    name[n] = 0;
    int saved_error = error;
    header *found = n == place.length ? find_variable(name) : nullptr;
    error = saved_error;
    if (found == entry(startlocal + place.offset)) return;
    fprintf(stderr, "name cache: %.*s resolves to offset %ld in the frame, cached %ld\n", n, name,
            found ? static_cast<long>(reinterpret_cast<char *>(found) - startlocal) : -1L,
            static_cast<long>(place.offset));
    abort();
}
