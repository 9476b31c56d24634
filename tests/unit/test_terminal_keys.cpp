// tests/unit/test_terminal_keys.cpp — the terminal key decoder: every escape sequence,
// control byte and odd case, fed from a byte string.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "frontend/frontend.h"
#include "frontend/terminal/key_decode.h"

namespace {

// Feeds the key decoder from memory instead of a terminal. A byte_string supplies bytes through
// read_byte, and key_decode turns them into a character or a key code, returning 1 for a key, 0
// for input that gives no key and a negative value at the end. One decoder must serve a whole
// input, because it carries state from call to call, such as a byte read too far. The tests
// compare the decoded keys, the kind of each byte request and the return values.
struct byte_string {
    std::string bytes;
    size_t next;
    std::string asked;  // '1' for each first byte asked for, '0' for each continuation
};

// The request is recorded before the end is checked, so asking at the end of input counts as well.
// Bytes are returned unsigned, which keeps 0xff (255) apart from the -1 that means nothing
// follows.
int read_byte(void *source, int first) {
    byte_string *input = static_cast<byte_string *>(source);
    input->asked += first ? '1' : '0';
    if (input->next >= input->bytes.size()) return -1;  // end of input: nothing follows
    return static_cast<unsigned char>(input->bytes[input->next++]);
}

// Exactly one half carries the key in the expected values: a character comes with key_none, a
// special key with character 0. Equality is needed to compare whole vectors of keys.
struct key {
    int character;
    int code;
    bool operator==(const key &other) const { return character == other.character && code == other.code; }
};

// Lets a failed comparison print the keys as numbers.
std::ostream &operator<<(std::ostream &out, const key &k) {
    return out << "{" << k.character << "," << k.code << "}";
}

// The decoder is reset once per input and not between keys, so cases such as CR LF test what it
// remembers. The limit of 1000 calls ends the loop even if the decoder never reports the end of
// input.
std::vector<key> decode_all(const std::string &bytes) {
    byte_string input = {bytes, 0, ""};
    key_decoder decoder;
    key_decoder_reset(&decoder);
    std::vector<key> keys;
    for (int calls = 0; calls < 1000; calls++) {
        key k;
        int got = key_decode(&decoder, read_byte, &input, &k.character, &k.code);
        if (got < 0) break;
        // A result of 0 means that bytes were consumed without giving a key, so decoding goes on;
        // this is how the x after Page Down is still found.
        if (got == 1) keys.push_back(k);
    }
    return keys;
}

key code_key(int code) { return {0, code}; }
key char_key(int character) { return {character, key_none}; }

struct decode_case {
    const char *name;
    std::string bytes;
    std::vector<key> expected;
};

// Returns a std::string so that sequences can be joined with +. The text after ESC ends at its
// first NUL.
std::string esc(const char *rest) { return std::string("\x1b") + rest; }

// The number after the semicolon is 1 plus the modifier bits: shift 1, alt 2, ctrl 4. So 5 means
// ctrl and 6 means ctrl with shift, where shift wins for the left and right arrows. Cases that end
// in a plain letter check that an ignored sequence is swallowed whole and does not eat the next
// key. A control byte that cuts a sequence short still counts as a key itself. High bytes come out
// as signed characters: 0xe9 is 233 - 256 = -23.
const std::vector<decode_case> decode_cases = {
    {"up", esc("[A"), {code_key(key_history_back)}},
    {"down", esc("[B"), {code_key(key_history_forward)}},
    {"right", esc("[C"), {code_key(key_right)}},
    {"left", esc("[D"), {code_key(key_left)}},
    {"home csi", esc("[H"), {code_key(key_line_start)}},
    {"end csi", esc("[F"), {code_key(key_line_end)}},
    {"home ss3", esc("OH"), {code_key(key_line_start)}},
    {"end ss3", esc("OF"), {code_key(key_line_end)}},
    {"begin", esc("[E") + esc("OE"), {code_key(key_line_start), code_key(key_line_start)}},
    {"ctrl begin", esc("[1;5E"), {code_key(key_clear_line)}},
    {"home 1~", esc("[1~"), {code_key(key_line_start)}},
    {"home 7~", esc("[7~"), {code_key(key_line_start)}},
    {"end 4~", esc("[4~"), {code_key(key_line_end)}},
    {"end 8~", esc("[8~"), {code_key(key_line_end)}},
    {"insert", esc("[2~"), {code_key(key_complete)}},
    {"delete", esc("[3~"), {code_key(key_delete)}},
    {"page up and down give nothing", esc("[5~") + esc("[6~") + "x", {char_key('x')}},
    {"f1-f4 ss3", esc("OP") + esc("OQ") + esc("OR") + esc("OS"),
     {code_key(key_f1), code_key(key_f1 + 1), code_key(key_f1 + 2), code_key(key_f1 + 3)}},
    {"f1-f4 csi", esc("[11~") + esc("[12~") + esc("[13~") + esc("[14~"),
     {code_key(key_f1), code_key(key_f1 + 1), code_key(key_f1 + 2), code_key(key_f1 + 3)}},
    {"f5-f10", esc("[15~") + esc("[17~") + esc("[18~") + esc("[19~") + esc("[20~") + esc("[21~"),
     {code_key(key_f1 + 4), code_key(key_f1 + 5), code_key(key_f1 + 6), code_key(key_f1 + 7),
      code_key(key_f1 + 8), code_key(key_f10)}},
    {"ctrl right", esc("[1;5C"), {code_key(key_word_right)}},
    {"ctrl left", esc("[1;5D"), {code_key(key_word_left)}},
    {"shift right", esc("[1;2C"), {code_key(key_line_end)}},
    {"shift left", esc("[1;2D"), {code_key(key_line_start)}},
    {"shift before ctrl right", esc("[1;6C"), {code_key(key_line_end)}},
    {"shift before ctrl left", esc("[1;6D"), {code_key(key_line_start)}},
    {"alt right is right", esc("[1;3C"), {code_key(key_right)}},
    {"ctrl up", esc("[1;5A"), {code_key(key_clear_line)}},
    {"ctrl down", esc("[1;5B"), {code_key(key_clear_line)}},
    {"shift up: only ctrl counts", esc("[1;2A"), {code_key(key_history_back)}},
    {"shift home", esc("[1;2H"), {code_key(key_clear_line)}},
    {"ctrl home", esc("[1;5H"), {code_key(key_clear_line)}},
    {"shift end", esc("[1;2F"), {code_key(key_clear_line)}},
    {"ctrl end", esc("[1;5F"), {code_key(key_clear_line)}},
    {"ctrl home tilde", esc("[1;5~"), {code_key(key_clear_line)}},
    {"shift end tilde", esc("[4;2~"), {code_key(key_clear_line)}},
    {"ctrl delete is delete", esc("[3;5~"), {code_key(key_delete)}},
    {"linux console f1 and f5", esc("[[A") + esc("[[E"), {code_key(key_f1), code_key(key_f1 + 4)}},
    {"tab", "\t", {code_key(key_switch_screen)}},
    {"return", "\r", {code_key(key_enter)}},
    {"line feed", "\n", {code_key(key_enter)}},
    {"cr lf is one enter", "a\r\nb", {char_key('a'), code_key(key_enter), char_key('b')}},
    {"two returns", "\r\r", {code_key(key_enter), code_key(key_enter)}},
    {"two line feeds", "\n\n", {code_key(key_enter), code_key(key_enter)}},
    {"cr lf lf", "\r\n\n", {code_key(key_enter), code_key(key_enter)}},
    {"lf cr", "\n\r", {code_key(key_enter), code_key(key_enter)}},
    {"backspace 127", "\x7f", {code_key(key_backspace)}},
    {"backspace 8", "\b", {code_key(key_backspace)}},
    {"lone escape at end", "\x1b", {code_key(key_escape)}},
    {"escape then a letter", "\x1bx", {code_key(key_escape), char_key('x')}},
    {"escape then escape sequence", "\x1b\x1b[A", {code_key(key_escape), code_key(key_history_back)}},
    {"escape then return", "\x1b\r", {code_key(key_escape), code_key(key_enter)}},
    {"unknown tilde number", esc("[99~") + "x", {char_key('x')}},
    {"unknown final letter", esc("[1;5Z") + "x", {char_key('x')}},
    {"private sequence", esc("[?1;2c") + "x", {char_key('x')}},
    {"intermediate byte", esc("[1 q") + "x", {char_key('x')}},
    {"unknown ss3", esc("OA") + esc("Ox") + "y", {char_key('y')}},
    {"sequence cut by end of input", esc("[1;"), {}},
    {"sequence cut by a control byte", esc("[1") + "\r", {code_key(key_enter)}},
    {"sequence cut by escape", esc("[1") + esc("[D"), {code_key(key_left)}},
    {"overlong sequence gives up", esc("[") + std::string(32, '1') + "Ax", {char_key('A'), char_key('x')}},
    {"nul gives no key", std::string("a\0b", 3), {char_key('a'), char_key('b')}},
    {"high bytes are signed", "\xe9\x80\xff", {char_key(-23), char_key(-128), char_key(-1)}},
    {"plain characters", "aZ~ 1", {char_key('a'), char_key('Z'), char_key('~'), char_key(' '), char_key('1')}},
    {"other control bytes", "\x01\x04\x1f", {char_key(1), char_key(4), char_key(31)}},
};

TEST(TerminalKeyDecode, EverySequence) {
    for (const decode_case &c : decode_cases) {
        EXPECT_EQ(decode_all(c.bytes), c.expected) << c.name;
    }
}

// A terminal waits long for the first byte of a key and briefly for the rest, so the
// decoder must say which it asks for.
TEST(TerminalKeyDecode, AsksForFirstBytesAndContinuations) {
    // In the expected strings the last 1 is the request that meets the end of input. For ESC [ A x
    // that gives 1 for ESC, 0 for each of the next two bytes, 1 for x and 1 for the end.
    struct asking_case {
        std::string bytes;
        const char *asked;
    };
    const asking_case cases[] = {
        {"ab", "111"},
        {esc("[A") + "x", "10011"},
        {esc("[1;5C"), "1000001"},
        {"\x1bx", "101"},  // x is read after ESC as a continuation, then kept: not asked again
        {"\x1b", "101"},
    };
    for (const asking_case &c : cases) {
        byte_string input = {c.bytes, 0, ""};
        key_decoder decoder;
        key_decoder_reset(&decoder);
        int character, code;
        // The body is empty because only the requests matter; results of 0 must not stop the loop,
        // only a negative one.
        while (key_decode(&decoder, read_byte, &input, &character, &code) >= 0) {
        }
        EXPECT_EQ(input.asked, c.asked) << c.bytes;
    }
}

TEST(TerminalKeyDecode, ResultTellsNoKeyFromNoInput) {
    // The length is given explicitly, since a string built from the bare literal would stop at the
    // NUL and be empty.
    byte_string input = {std::string("\0", 1) + esc("[5~"), 0, ""};
    key_decoder decoder;
    key_decoder_reset(&decoder);
    int character, code;
    EXPECT_EQ(key_decode(&decoder, read_byte, &input, &character, &code), 0);  // NUL
    EXPECT_EQ(key_decode(&decoder, read_byte, &input, &character, &code), 0);  // Page Up
    // Only now is the input used up. A caller that took 0 for the end would stop at the first
    // ignored key.
    EXPECT_EQ(key_decode(&decoder, read_byte, &input, &character, &code), -1);
}

}  // namespace
