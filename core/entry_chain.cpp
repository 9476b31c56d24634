// core/entry_chain.cpp — the checker of the entry chain (see entry_chain.h for what
// it checks). It reads only inside the bounds it is given, whatever the bytes hold.
#include "core/entry_chain.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "core/memory.h"
#include "session/session.h"
#include "session/udf.h"

namespace {

// Walks a packed run of variable-length entries and stops at the first one that breaks the format,
// leaving its offset and the reason in a string. chain_ok steps from entry to entry by the stored
// sizes, entry_ok picks the test for the type, and the udf test calls entry_ok again for default
// values stored inside the udf. check_entry_chain runs this over one chain. check_memory_area runs
// it over the udfs, the outer frames, the locals and the temporaries in address order, then uses
// the collected entry starts to prove that references and views lead to real variables.
struct checker {
    const char *base, *limit;
    std::string *why;

    // Returns false so that a test can return the call directly. Detail comes before value in the
    // argument list, so a format that wants only the number starts with %s and is given an empty
    // detail. The message holds at most 199 characters, which with the prefix and a 20-digit
    // offset still fits into the 256 of text.
    bool fail(const char *at, const char *format, const char *detail = "", long value = 0) {
        if (why) {
            char text[256];
            char message[200];
            snprintf(message, sizeof message, format, detail, value);
            snprintf(text, sizeof text, "entry at %ld: %s", static_cast<long>(at - base), message);
            *why = text;
        }
        return false;
    }

    // Copies the bytes because p may have any alignment, as after a command token in a udf body.
    // The caller has to make sure that four bytes are there.
    int32_t int_at(const char *p) const {
        int32_t v;
        memcpy(&v, p, 4);
        return v;
    }

    // An offset stored in a reference or a view: -1, or a whole header inside the area.
    bool target_ok(const char *at, int32_t offset, bool null_allowed, const char *what) {
        if (offset == -1 && null_allowed) return true;
        // The header size is subtracted from the area, not added to the offset, so nothing can
        // overflow. With 32-byte headers in an area of 1000 bytes, 968 is the last offset
        // accepted.
        if (offset < 0 || (offset & 7) != 0 || offset > limit - base - static_cast<long>(sizeof(header)))
            return fail(at, "%s points outside the area (offset %ld)", what, offset);
        return true;
    }

    bool name_ok(const char *at, const header *h) {
        // This has to come first: the hash and the message below read the name as a string and
        // would run on past the field without its zero byte.
        if (!memchr(h->name, 0, sizeof h->name)) return fail(at, "name not terminated");
        if (h->xor_hash != name_hash(h->name)) return fail(at, "hash does not match the name %s", h->name);
        if (h->flags & ~(flag_trace | flag_loop_counter)) return fail(at, "unknown flags %s%ld", "", h->flags);
        return true;
    }

    bool matrix_ok(const char *at, const header *h, int element_bytes) {
        // The size is tested before the dimensions are copied, since a shorter entry would make
        // the copy read into the next one.
        if (h->size < 40) return fail(at, "matrix shorter than its dimensions");
        dims d;
        memcpy(&d, h + 1, sizeof d);
        if (d.rows < 0 || d.cols < 0) return fail(at, "negative matrix dimensions");
        long size = matrix_entry_size(d.rows, d.cols, element_bytes);
        if (size != h->size) return fail(at, "matrix size %s%ld does not match its dimensions", "", h->size);
        return true;
    }

    // The target offset lies at 32, the column count at 36 and the row count at 40. Only the shape
    // of the entry is settled here; the indices need the dimensions of the target, so
    // check_memory_area tests them later.
    bool view_ok(const char *at, const header *h) {
        if (h->size < 48) return fail(at, "view shorter than its counts");
        if (!target_ok(at, int_at(at + 32), false, "view")) return false;
        int32_t cols = int_at(at + 36), rows = int_at(at + 40);
        if (rows < 0 || cols < 0) return fail(at, "negative view counts");
        if (view_entry_size(rows, cols) != h->size) return fail(at, "view size %s%ld does not match its counts", "", h->size);
        return true;
    }

    // The stored body lines from p up to the end mark, tokens and their operands
    // inside [p, end); then fewer than 8 zero bytes up to end.
    bool body_ok(const char *at, const char *p, const char *end) {
        while (p < end && *p != token_end) {
            // One line: bytes up to a zero; tokens carry operands that may hold zeros.
            for (;;) {
                // The end mark counts only at the start of a line, so a body whose last line lacks
                // its zero byte ends up here.
                if (p >= end) return fail(at, "udf body line runs past the entry");
                char c = *p;
                if (c == 0) {
                    p++;
                    break;
                }
                // A number is the token byte and 8 bytes of operand, a command the token byte and
                // 4. They are skipped as a whole, because a zero byte in an operand would
                // otherwise be taken for the end of the line.
                if (c == token_number) {
                    if (end - p < 9) return fail(at, "udf number token runs past the entry");
                    p += 9;
                } else if (c == token_command) {
                    if (end - p < 5) return fail(at, "udf command token runs past the entry");
                    int32_t row = int_at(p + 1);
                    if (row < 0 || row >= command_count) return fail(at, "udf command token %s%ld unknown", "", row);
                    p += 5;
                } else {
                    p++;
                }
            }
        }
        if (p >= end) return fail(at, "udf body has no end mark");
        p++;
        // The mark is followed by just enough padding to reach a multiple of 8: with the mark at
        // offset 52 of a 56-byte entry, 3 zero bytes remain.
        if (end - p >= 8) return fail(at, "udf has %s%ld bytes after its end mark", "", static_cast<long>(end - p));
        for (; p < end; p++)
            if (*p != 0) return fail(at, "udf padding is not zero");
        return true;
    }

    bool udf_ok(const char *at, const header *h) {
        const char *end = at + h->size;
        if (h->size < 48) return fail(at, "udf shorter than its fixed fields");
        int32_t body = int_at(at + udf_body_offset_at), count = int_at(at + udf_param_count_at);
        if (body < udf_first_parameter_at || body >= h->size) return fail(at, "udf body offset %s%ld outside the entry", "", body);
        const char *body_start = at + body;
        // The count is bounded by division, so a huge stored value cannot overflow a product. This
        // is only an upper limit, since defaults and help lines share the same space; the loop
        // tests the room again for each record.
        if (count < 0 || count > (body - udf_first_parameter_at) / static_cast<long>(sizeof(udf_parameter)))
            return fail(at, "udf parameter count %s%ld impossible", "", count);
        const char *p = at + udf_first_parameter_at;
        for (int32_t i = 0; i < count; i++) {
            if (body_start - p < static_cast<long>(sizeof(udf_parameter))) return fail(at, "udf parameters run into the body");
            udf_parameter record;
            memcpy(&record, p, sizeof record);
            if (record.has_default != 0 && record.has_default != 1) return fail(at, "udf parameter record damaged");
            if (!memchr(record.name, 0, sizeof record.name)) return fail(at, "udf parameter name not terminated");
            if (record.hash != name_hash(record.name)) return fail(at, "udf parameter hash does not match %s", record.name);
            p += sizeof record;
            // A default is a complete entry directly behind its parameter record, with its own
            // header and size.
            if (record.has_default) {
                if (body_start - p < 40) return fail(at, "udf default of %s runs into the body", record.name);
                int32_t size = int_at(p);
                if (size < 40 || (size & 7) || size > body_start - p) return fail(at, "udf default of %s has a bad size", record.name);
                // Passing chain_values refuses a udf as a default, so this recursion goes one
                // level deep at most. It also proves that the name is terminated, which the strcmp
                // below relies on.
                if (!entry_ok(p, p + size, chain_values)) return false;
                if (strcmp(reinterpret_cast<const header *>(p)->name, record.name) != 0)
                    return fail(at, "udf default not named %s", record.name);
                p += size;
            }
        }
        // Help lines: "##..." each ending in a zero byte, up to the body.
        while (p < body_start) {
            // The shortest help line is 3 bytes, two # signs and the zero byte.
            if (body_start - p < 3 || p[0] != '#' || p[1] != '#') return fail(at, "udf help lines damaged");
            const char *zero = static_cast<const char *>(memchr(p, 0, static_cast<size_t>(body_start - p)));
            if (!zero) return fail(at, "udf help line runs into the body");
            p = zero + 1;
        }
        return body_ok(at, body_start, end);
    }

    // The one entry at [at, end), whose size the caller has checked.
    bool entry_ok(const char *at, const char *end, chain_contents contents) {
        const header *h = reinterpret_cast<const header *>(at);
        (void)end;
        if (!name_ok(at, h)) return false;
        // The kind of chain is tested before the contents, so a udf among values is refused
        // without its body being read.
        if (h->type == T_UDF) {
            if (contents == chain_values) return fail(at, "udf among values");
        } else if (contents == chain_udfs) {
            return fail(at, "type %s%ld among udfs", "", h->type);
        }
        // The fixed sizes are the 32 bytes before the data plus the data: 40 with one double, 48
        // with two.
        switch (h->type) {
        case T_REAL:
            return h->size == 40 || fail(at, "real of size %s%ld", "", h->size);
        case T_COMPLEX:
        case T_INTERVAL:
            return h->size == 48 || fail(at, "complex or interval of size %s%ld", "", h->size);
        case T_MATRIX:
            return matrix_ok(at, h, 8);
        case T_CMATRIX:
        case T_IMATRIX:
            return matrix_ok(at, h, 16);
        case T_REFERENCE:
            if (h->size != 40) return fail(at, "reference of size %s%ld", "", h->size);
            // An offset of -1 is a reference to nothing and passes; a view has no such form.
            return target_ok(at, int_at(at + 32), true, "reference");
        case T_MARKER:
            return h->size == 40 || fail(at, "marker of size %s%ld", "", h->size);
        case T_SUBMATRIX:
        case T_CSUBMATRIX:
        case T_ISUBMATRIX:
            return view_ok(at, h);
        case T_STRING:
            if (h->size < 40) return fail(at, "string of size %s%ld", "", h->size);
            if (!memchr(at + 32, 0, static_cast<size_t>(h->size - 32))) return fail(at, "string not terminated");
            return true;
        case T_UDF:
            return udf_ok(at, h);
        }
        return fail(at, "unknown type %s%ld", "", h->type);
    }

    // An empty chain, with from equal to to, is valid. When starts is given, it receives the
    // entries that passed, in address order, and successive calls append to it.
    bool chain_ok(const char *from, const char *to, chain_contents contents, std::vector<const char *> *starts) {
        if (from > to) return fail(from, "chain ends before it starts");
        const char *p = from;
        while (p < to) {
            if (to - p < static_cast<long>(sizeof(header))) return fail(p, "a partial header ends the chain");
            int32_t size = int_at(p);
            // A size of 0 would keep the loop at the same entry for ever, and one that is no
            // multiple of 8 would misalign all the headers after it.
            if (size < static_cast<int32_t>(sizeof(header)) || (size & 7) != 0)
                return fail(p, "size %s%ld is no entry size", "", size);
            if (size > to - p) return fail(p, "size %s%ld reaches past the end of the chain", "", size);
            if (!entry_ok(p, p + size, contents)) return false;
            if (starts) starts->push_back(p);
            p += size;
        }
        return true;
    }
};

bool aligned(const char *p) { return ((p - ramstart) & 7) == 0; }

}  // namespace

// Offsets in references and views are measured from base and only have to leave room for a header
// before limit. Whether an entry really starts there is tested by check_memory_area alone.
bool check_entry_chain(const char *from, const char *to, const char *base, const char *limit,
                       chain_contents contents, std::string *why) {
    checker c{base, limit, why};
    return c.chain_ok(from, to, contents, nullptr);
}

bool check_memory_area(std::string *why) {
    checker c{ramstart, ramend, why};
    // The order is settled before anything is read, because the walks below take these pointers as
    // their bounds.
    if (!(ramstart <= udftop && udftop <= startlocal && startlocal <= endlocal && endlocal <= newram &&
          newram <= ramend))
        return c.fail(ramstart, "the bounds of the area are out of order");
    if (!aligned(udftop) || !aligned(startlocal) || !aligned(endlocal) || !aligned(newram))
        return c.fail(ramstart, "a bound of the area is not aligned");
    // The count has to be in range before it is used to index outer_frames.
    if (outer_frame_count < 0 || outer_frame_count > max_outer_frames) return c.fail(ramstart, "frame count damaged");
    std::vector<const char *> starts;
    if (!c.chain_ok(ramstart, udftop, chain_udfs, &starts)) return false;
    const char *below = udftop;
    for (int i = 0; i < outer_frame_count; i++) {
        const frame_bounds &f = outer_frames[i];
        // Frames must ascend without overlapping and end by startlocal. A gap between two frames
        // is allowed, and its bytes are not looked at.
        if (f.start < below || f.end < f.start || f.end > startlocal || !aligned(f.start) || !aligned(f.end))
            return c.fail(f.start, "the bounds of frame %s%ld are out of order", "", i);
        if (!c.chain_ok(f.start, f.end, chain_values, &starts)) return false;
        below = f.end;
    }
    if (!c.chain_ok(startlocal, endlocal, chain_values, &starts)) return false;
    // The starts collected so far are udfs, frame variables and locals; those added next are
    // temporaries. With 2 udfs, 3 frame variables and 1 local this is 6, and the search for
    // targets below covers indices 0 to 5.
    size_t variables = starts.size();
    if (!c.chain_ok(endlocal, newram, chain_values, &starts)) return false;
    // starts is in address order: every region lies above the one before.
    for (size_t k = 0; k < starts.size(); k++) {
        const header *h = reinterpret_cast<const header *>(starts[k]);
        if (h->type != T_REFERENCE && !is_view(h)) continue;
        int32_t offset = c.int_at(starts[k] + 32);
        if (h->type == T_REFERENCE && offset == -1) continue;
        const char *target = ramstart + offset;
        // Targets are variables or udfs, never temporaries.
        if (!std::binary_search(starts.begin(), starts.begin() + static_cast<long>(variables), target))
            return c.fail(starts[k], "%s points at no variable", h->type == T_REFERENCE ? "reference" : "view");
        // A reference or view is made to a variable below it, so no chain of
        // references can come back to where it started.
        if (target >= starts[k]) return c.fail(starts[k], "%s points upwards", h->type == T_REFERENCE ? "reference" : "view");
        // A reference may name a variable of any type, so the tests of type and index are for
        // views only.
        if (h->type == T_REFERENCE) continue;
        const header *v = reinterpret_cast<const header *>(target);
        int scalar = view_scalar_type(h->type);
        // A view has to match the element kind of its target, which may be a matrix or a single
        // value. A target that is itself a reference is refused, since its type is neither.
        int matrix = scalar == T_REAL ? T_MATRIX : scalar == T_COMPLEX ? T_CMATRIX : T_IMATRIX;
        // A single value counts as a 1 x 1 matrix, so index 0 is the only one a view of it can
        // hold.
        int rows = 1, cols = 1;
        if (v->type == matrix) {
            rows = matrix_dims(const_cast<header *>(v))->rows;
            cols = matrix_dims(const_cast<header *>(v))->cols;
        } else if (v->type != scalar) {
            return c.fail(starts[k], "view of a value of type %s%ld", "", v->type);
        }
        header *view = const_cast<header *>(h);
        // Indices count from 0: for a variable of 3 rows, 0 to 2 pass. Repeated indices and any
        // order are accepted. view_ok has already matched the counts with the entry size.
        for (int32_t i = 0; i < *view_rows(view); i++)
            if (view_row_indices(view)[i] < 0 || view_row_indices(view)[i] >= rows)
                return c.fail(starts[k], "view row index outside its variable");
        for (int32_t j = 0; j < *view_cols(view); j++)
            if (view_col_indices(view)[j] < 0 || view_col_indices(view)[j] >= cols)
                return c.fail(starts[k], "view column index outside its variable");
    }
    return true;
}
