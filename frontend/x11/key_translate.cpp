// frontend/x11/key_translate.cpp — a key press turned into a character and a key code:
// cursor and editing keys, function keys, dead accents, and Page Up and Page Down,
// which scroll the text screen and reach nobody else.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include "frontend/frontend.h"
#include "frontend/x11/window_state.h"

// Keys whose code does not depend on Shift or Ctrl.
struct fixed_key {
    KeySym keysym;
    int code;
};

static const fixed_key fixed_keys[] = {
    {XK_Escape, key_escape},       {XK_Delete, key_delete},         {XK_KP_Delete, key_delete},
    {XK_BackSpace, key_backspace}, {XK_Tab, key_switch_screen},     {XK_Return, key_enter},
    {XK_KP_Enter, key_enter},      {XK_Insert, key_complete},       {XK_KP_Insert, key_complete},
    {XK_F1, key_f1},               {XK_F2, key_f1 + 1},             {XK_F3, key_f1 + 2},
    {XK_F4, key_f1 + 3},           {XK_F5, key_f1 + 4},             {XK_F6, key_f1 + 5},
    {XK_F7, key_f1 + 6},           {XK_F8, key_f1 + 7},             {XK_F9, key_f1 + 8},
    {XK_F10, key_f1 + 9},
};

// Dead accents give their plain character.
static const fixed_key dead_keys[] = {
    {XK_dead_grave, '`'}, {XK_dead_acute, '\''}, {XK_dead_circumflex, '^'}, {XK_dead_tilde, '~'}};

// Up and Down: only Ctrl counts. Left and Right: Shift before Ctrl. Home, Begin and
// End: Shift or Ctrl clear the line.
static int moving_key_code(KeySym keysym, bool shift, bool control) {
    switch (keysym) {
    case XK_Up:
    case XK_KP_Up: return control ? key_clear_line : key_history_back;
    case XK_Down:
    case XK_KP_Down: return control ? key_clear_line : key_history_forward;
    case XK_Left:
    case XK_KP_Left: return shift ? key_line_start : control ? key_word_left : key_left;
    case XK_Right:
    case XK_KP_Right: return shift ? key_line_end : control ? key_word_right : key_right;
    case XK_Home:
    case XK_KP_Home:
    case XK_Begin:
    case XK_KP_Begin:
    case XK_R7: return shift || control ? key_clear_line : key_line_start;
    case XK_End:
    case XK_KP_End:
    case XK_R13: return shift || control ? key_clear_line : key_line_end;
    default: return key_none;
    }
}

int x11_translate_key(XKeyEvent *event, int *character, int *code) {
    char bytes[16];
    KeySym keysym = NoSymbol;
    int count = XLookupString(event, bytes, sizeof bytes, &keysym, nullptr);
    *character = 0;
    *code = key_none;
    if (keysym == XK_Prior || keysym == XK_KP_Prior) {
        x11_text_page_up();
        return 0;
    }
    if (keysym == XK_Next || keysym == XK_KP_Next) {
        x11_text_page_down();
        return 0;
    }
    for (const fixed_key &k : fixed_keys)
        if (k.keysym == keysym) {
            *code = k.code;
            return 1;
        }
    for (const fixed_key &k : dead_keys)
        if (k.keysym == keysym) {
            *character = k.code;
            return 1;
        }
    *code = moving_key_code(keysym, event->state & ShiftMask, event->state & ControlMask);
    if (*code != key_none) return 1;
    if (count <= 0) return 0;  // Shift alone and the like
    *character = static_cast<signed char>(bytes[0]);
    return 1;
}
