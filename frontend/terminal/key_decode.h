// frontend/terminal/key_decode.h — turning the bytes a terminal sends into characters
// and key codes; pure, over any source of bytes.
#pragma once

// Gives the next byte (0..255), or -1 when none comes. first is 1 for the first byte
// of a key and 0 for a byte that continues an escape sequence, so that a source can
// wait for the one as long as it likes and for the other only briefly.
typedef int (*key_byte_reader)(void *source, int first);

struct key_decoder {
    int held;          // byte read past the end of the last key, or -1
    int after_return;  // the last key was a carriage return; a line feed right after belongs to it
};

void key_decoder_reset(key_decoder *decoder);

// Reads one key. Returns 1 and sets the character and key code (character 0 for every
// key with a code); 0 when the bytes read make no key (NUL, Page Up, unknown
// sequences); -1 when the source gave no first byte.
int key_decode(key_decoder *decoder, key_byte_reader read, void *source, int *character, int *code);
