// frontend/terminal/key_decode.cpp — decoding of control bytes and of the CSI (ESC [)
// and SS3 (ESC O) sequences that terminals send for the special keys.
#include "frontend/terminal/key_decode.h"
#include "frontend/frontend.h"

const int sequence_limit = 32;  // bytes after ESC [ before a sequence without end is dropped

struct numbered_key {
    int number;  // ESC [ number ~
    int code;
};

// Page Up (5) and Page Down (6) are absent on purpose: they never reach the callers.
static const numbered_key numbered_keys[] = {
    {1, key_line_start}, {7, key_line_start}, {4, key_line_end}, {8, key_line_end},
    {2, key_complete},   {3, key_delete},     {11, key_f1},      {12, key_f1 + 1},
    {13, key_f1 + 2},    {14, key_f1 + 3},    {15, key_f1 + 4},  {17, key_f1 + 5},
    {18, key_f1 + 6},    {19, key_f1 + 7},    {20, key_f1 + 8},  {21, key_f10},
};

struct lettered_key {
    char letter;  // final byte of ESC [ ... letter or ESC O ... letter
    int csi_code;
    int ss3_code;
};

static const lettered_key lettered_keys[] = {
    {'A', key_history_back, key_none}, {'B', key_history_forward, key_none},
    {'C', key_right, key_none},        {'D', key_left, key_none},
    {'H', key_line_start, key_line_start}, {'F', key_line_end, key_line_end},
    {'E', key_line_start, key_line_start},  // Begin, the keypad's middle key
    {'P', key_f1, key_f1},             {'Q', key_f1 + 1, key_f1 + 1},
    {'R', key_f1 + 2, key_f1 + 2},     {'S', key_f1 + 3, key_f1 + 3},
};

void key_decoder_reset(key_decoder *decoder) {
    decoder->held = -1;
    decoder->after_return = 0;
}

// The modifier parameter is 1 + (1 for Shift) + (2 for Alt) + (4 for Ctrl).
static int apply_modifier(int code, int modifier) {
    int bits = modifier > 1 ? modifier - 1 : 0;
    bool shift = bits & 1, ctrl = bits & 4;
    switch (code) {
    case key_left: return shift ? key_line_start : ctrl ? key_word_left : code;   // Shift first
    case key_right: return shift ? key_line_end : ctrl ? key_word_right : code;
    case key_history_back:
    case key_history_forward: return ctrl ? key_clear_line : code;
    case key_line_start:
    case key_line_end: return shift || ctrl ? key_clear_line : code;
    default: return code;
    }
}

static int numbered_code(int number) {
    for (const numbered_key &key : numbered_keys)
        if (key.number == number) return key.code;
    return key_none;
}

static int lettered_code(int letter, bool csi) {
    for (const lettered_key &key : lettered_keys)
        if (key.letter == letter) return csi ? key.csi_code : key.ss3_code;
    return key_none;
}

// Reads the rest of a sequence after ESC [ or ESC O: parameter bytes, intermediate
// bytes and one final byte. A byte that cannot belong to it is kept for the next key.
static int decode_sequence(key_decoder *decoder, key_byte_reader read, void *source, bool csi) {
    int params[2] = {0, 0};
    int param_count = 0;  // parameters seen; the one being read is params[param_count]
    bool digits = false, odd = false;
    for (int length = 0; length < sequence_limit; length++) {
        int byte = read(source, 0);
        if (byte < 0) return key_none;
        if (csi && length == 0 && byte == '[') {  // the Linux console's ESC [ [ A .. E for F1 .. F5
            int letter = read(source, 0);
            if (letter >= 'A' && letter <= 'E') return key_f1 + (letter - 'A');
            if (letter < 0x20 || letter > 0x7e) decoder->held = letter;
            return key_none;
        }
        if (byte >= '0' && byte <= '9') {
            if (param_count < 2 && params[param_count] < 1000) params[param_count] = params[param_count] * 10 + (byte - '0');
            digits = true;
        } else if (byte == ';') {
            param_count++;
            digits = false;
        } else if (byte >= 0x20 && byte <= 0x3f) {
            odd = true;  // private markers and intermediate bytes: no key we know
        } else if (byte >= 0x40 && byte <= 0x7e) {
            if (digits || param_count > 0) param_count++;
            if (odd) return key_none;
            if (byte == '~') return csi && param_count >= 1 ? apply_modifier(numbered_code(params[0]), params[1]) : key_none;
            int code = lettered_code(byte, csi);
            return param_count >= 2 ? apply_modifier(code, params[1]) : code;
        } else {
            decoder->held = byte;
            return key_none;
        }
    }
    return key_none;
}

static int decode_escape(key_decoder *decoder, key_byte_reader read, void *source) {
    int byte = read(source, 0);
    if (byte == '[') return decode_sequence(decoder, read, source, true);
    if (byte == 'O') return decode_sequence(decoder, read, source, false);
    decoder->held = byte;  // -1 when nothing followed
    return key_escape;
}

int key_decode(key_decoder *decoder, key_byte_reader read, void *source, int *character, int *code) {
    *character = 0;
    *code = key_none;
    int byte = decoder->held;
    decoder->held = -1;
    if (byte < 0) byte = read(source, 1);
    if (byte < 0) return -1;
    bool after_return = decoder->after_return;
    decoder->after_return = 0;
    switch (byte) {
    case 0: return 0;
    case '\t': *code = key_switch_screen; return 1;
    case '\r': decoder->after_return = 1; *code = key_enter; return 1;
    case '\n':
        if (after_return) return 0;
        *code = key_enter;
        return 1;
    case 8:
    case 127: *code = key_backspace; return 1;
    case 27:
        *code = decode_escape(decoder, read, source);
        return *code != key_none;
    default:
        *character = static_cast<signed char>(byte);
        return 1;
    }
}
