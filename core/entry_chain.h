// core/entry_chain.h — the checker of the entry chain: tells whether a stretch of
// memory holds complete, well-formed entries laid end to end, and if not, why.
//
// The interface is stable; other parts (the fuzz target, the tests, restore of a
// stored workspace) rely on it.
//
//   check_entry_chain(from, to, base, limit, contents, &why)
//     Walks the entries of [from, to) by their sizes. Every entry must have
//       - a size that is at least 32 (the header), a multiple of 8, and ends at or
//         before `to` (the last entry ends exactly at `to`);
//       - a name field that is NUL-terminated, with xor_hash equal to the hash of
//         the name, and flags with no bits beyond flag_trace | flag_loop_counter;
//       - a known type whose layout agrees with the size: a real 40 bytes, a complex
//         or interval 48; a matrix's dimensions non-negative and the size exactly
//         40 + rows*cols*(8 or 16); a string's text NUL-terminated inside the entry;
//         a reference or marker 40 bytes; a view's counts non-negative, its size
//         that of its counts; a udf at least 48 bytes with its body offset, its
//         parameter records (names with their hashes, defaults that are themselves
//         sound values named after the parameter), its help lines and its stored
//         body lines (tokens included) all inside the entry and ending in the end
//         mark followed by less than 8 zero bytes;
//       - for a reference: a target offset of -1 (none) or one that, read against
//         `base`, lies at an 8-aligned address with a whole header inside
//         [base, limit); a view: the same for its variable (which may not be null).
//     `contents` says which types may appear: chain_values (anything but a udf),
//     chain_udfs (udfs only) or chain_any.
//     `base` is the address that offsets in references and views count from (ramstart
//     for the live area; the start of a buffer for an image being checked before it
//     is put in place), `limit` the end of the area they may point into.
//     Returns true when the chain is sound; otherwise false, with a one-line reason
//     naming the offset of the faulty entry from `base` in *why (when why is not null).
//
//   check_memory_area(&why)
//     Checks the live area as the interpreter's bounds describe it: the bounds in
//     order and 8-aligned (ramstart <= udftop <= startlocal <= endlocal <= newram <=
//     ramend), [ramstart, udftop) a chain of udfs, the variables of each frame of a
//     call in progress (outer_frames) and of the current frame [startlocal, endlocal)
//     chains of values, the temporaries [endlocal, newram) a chain of values, and
//     every reference and view in those chains pointing at the start of an entry of
//     a variable region or the udf area that lies below it (so that no chain of
//     references can loop), a view at a numeric value of its kind with its indices
//     inside that value. The temporaries between the frames are not
//     walked: a half-built value may lie there while a function runs.
//     Meant to run between statements (newram == endlocal there), in tests and in the
//     fuzz target. Same result convention as check_entry_chain.
#pragma once
#include <string>

enum chain_contents { chain_values, chain_udfs, chain_any };

bool check_entry_chain(const char *from, const char *to, const char *base, const char *limit,
                       chain_contents contents, std::string *why);

bool check_memory_area(std::string *why);
