// core/name_cache.cpp — the table of places of names of function text in the frame,
// the serial numbers of frames, and the check of cached places against the lookup.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/name_cache.h"
#include "session/session.h"

unsigned long frame_serial;
static unsigned long frames_opened;
bool name_cache_checked;
name_place name_places[name_place_slots];

// Frames as they were when they opened, their entries' sizes and names: when a new
// frame has the same entries as one of them and no frame changed since that one
// opened, every name resolves to the same place above startlocal in both, and the
// new frame takes over the serial number and so the cached places. Frames of
// recursive calls and of a function called in a loop mostly look alike.
const int compared_entries = 4;
struct frame_shape {
    unsigned long layout, serial;
    int entries;
    int32_t sizes[compared_entries];
    uint64_t names[compared_entries][2];
};
const int frame_shapes = 8;
static frame_shape shapes[frame_shapes];

unsigned long open_frame_serial(char *start, char *end) {
    int32_t sizes[compared_entries];
    uint64_t names[compared_entries][2];
    int entries = 0;
    unsigned mix = 0;
    for (char *p = start; p < end; p = next_in_region(p, end)) {
        if (entries == compared_entries) return ++frames_opened;  // too many to compare
        header *h = entry(p);
        sizes[entries] = h->size;
        memcpy(names[entries], h->name, 16);
        mix = mix * 31 + static_cast<unsigned>(h->size) + static_cast<unsigned>(h->xor_hash);
        entries++;
    }
    frame_shape &shape = shapes[(mix + static_cast<unsigned>(entries)) & (frame_shapes - 1)];
    bool same = shape.serial != 0 && shape.layout == frame_layout_version && shape.entries == entries;
    for (int i = 0; same && i < entries; i++)
        same = shape.sizes[i] == sizes[i] && shape.names[i][0] == names[i][0] && shape.names[i][1] == names[i][1];
    if (same) return shape.serial;
    shape.layout = frame_layout_version;
    shape.serial = ++frames_opened;
    shape.entries = entries;
    memcpy(shape.sizes, sizes, sizeof sizes);
    memcpy(shape.names, names, sizeof names);
    return shape.serial;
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
            found ? static_cast<long>(reinterpret_cast<char *>(found) - startlocal) : -1L, place.offset);
    abort();
}
