// frontend/terminal/edit_shadow.h — a copy of the screen line being edited, kept when
// the output is a transcript rather than a screen.
#pragma once

const int shadow_size = 1024;

struct edit_shadow {
    char text[shadow_size];
    int length;  // characters on the line
    int cursor;  // column of the cursor; may lie past the end of the line
};

void shadow_reset(edit_shadow *shadow);
// Writes one character at the cursor, over what is there, and moves right.
void shadow_put(edit_shadow *shadow, char c);
void shadow_left(edit_shadow *shadow);
void shadow_right(edit_shadow *shadow);
void shadow_clear_eol(edit_shadow *shadow);
