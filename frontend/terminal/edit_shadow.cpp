// frontend/terminal/edit_shadow.cpp — the shadow of the edited screen line: writes
// overwrite at the cursor, moves move it, clearing truncates at it.
#include <cstring>
#include "frontend/terminal/edit_shadow.h"

void shadow_reset(edit_shadow *shadow) {
    shadow->length = 0;
    shadow->cursor = 0;
}

void shadow_put(edit_shadow *shadow, char c) {
    if (shadow->cursor >= shadow_size) return;
    if (shadow->cursor > shadow->length)  // the cursor was moved past the end: the gap shows as blanks
        memset(shadow->text + shadow->length, ' ', shadow->cursor - shadow->length);
    shadow->text[shadow->cursor++] = c;
    if (shadow->cursor > shadow->length) shadow->length = shadow->cursor;
}

void shadow_left(edit_shadow *shadow) {
    if (shadow->cursor > 0) shadow->cursor--;
}

void shadow_right(edit_shadow *shadow) {
    if (shadow->cursor < shadow_size) shadow->cursor++;
}

void shadow_clear_eol(edit_shadow *shadow) {
    if (shadow->length > shadow->cursor) shadow->length = shadow->cursor;
}
