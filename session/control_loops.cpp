// session/control_loops.cpp — the loops for, loop and repeat, which run their body
// pass by pass, and the words end and break that they react to.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/evaluator.h"
#include "core/name_cache.h"
#include "frontend/frontend.h"
#include "session/control.h"
#include "session/session.h"
#include "session/store.h"
#include "session/udf.h"

namespace {

// Back to the start of the body for the next pass; false, with the interruption
// reported, when the user stopped the loop.
bool next_pass(char *body, char *body_line, const char *interrupted) {
    scan_pos = body;
    udf_line = body_line;
    if (key_check_escape() != key_escape) return true;
    report_interrupt(1, interrupted);
    return false;
}

// Steps over one ";" or "," after a loop head, and over the blanks before the
// first statement of the body, which every pass would step over again.
void step_to_body() {
    skip_blanks();
    if (*scan_pos == ';' || *scan_pos == ',') scan_pos++;
    skip_blank_characters();
}

// A real value for a loop head; the value is dropped again.
bool read_real(double *x, int code, const char *message) {
    header *h = parse_expression();
    if (error) return false;
    header *value = reinterpret_cast<char *>(h) < newram ? resolve_value(h) : nullptr;
    if (error) return false;
    if (!value || value->type != T_REAL) {
        report_error(code, "%s", message);
        return false;
    }
    *x = *real_data(value);
    newram = reinterpret_cast<char *>(h);
    return true;
}

// The word after blanks, stepped over; false when it is not there.
bool word_follows(const char *word) {
    skip_blanks();
    if (error) return false;
    size_t length = strlen(word);
    if (strncmp(scan_pos, word, length) != 0) return false;
    scan_pos += length;
    return true;
}

// The counter entry of a for loop in the current frame, or null when the body
// removed it (a nested for of the same name does). The loop hashes its name once.
header *frame_counter(const char *name, int32_t hash) {
    for (char *p = startlocal; p < endlocal; p = next_in_region(p, endlocal)) {
        header *h = entry(p);
        if (h->xor_hash == hash && memcmp(h->name, name, 16) == 0) return (h->flags & flag_loop_counter) ? h : nullptr;
    }
    return nullptr;
}

// After return the variable stays, as a plain real, until the return values are
// evaluated; the frame ends right after. Otherwise the loop takes it away.
void remove_loop_variable(const char *name) {
    if (run_state == 2 && !running_macro) {
        header *counter = frame_counter(name, name_hash(name));
        if (counter) counter->flags &= ~flag_loop_counter;
        return;
    }
    remove_variable(name);
}

bool for_head(double *start, double *end, double *step) {
    if (!word_follows("=")) {
        if (!error) report_error(71, "Syntax error in for.\n");
        return false;
    }
    if (!read_real(start, 72, "Startvalue must be real!\n")) return false;
    if (!word_follows("to")) {
        if (!error) report_error(73, "Endvalue missing in for!\n");
        return false;
    }
    if (!read_real(end, 73, "Endvalue must be real!\n")) return false;
    *step = 1;
    if (word_follows("step") && !read_real(step, 73, "Stepvalue must be real!\n")) return false;
    return !error;
}

// Loop counters are ints; the bounds are truncated toward zero into their range.
int loop_bound(double x) {
    if (x != x) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483647.0) return -2147483647;
    return static_cast<int>(x);
}

}  // namespace

// The counter found before stays while no entry of any frame moved or vanished
// since (the count in layout); with the area checker on, that is checked.
header *for_counter_again(for_counter *counter) {
    if (counter->layout == frame_layout_version) {
        if (frame_counter(counter->name, counter->hash) != counter->entry) {
            fprintf(stderr, "loop counter %s: the frame moved under it\n", counter->name);
            abort();
        }
        return counter->entry;
    }
    counter->layout = frame_layout_version;
    return counter->entry = frame_counter(counter->name, counter->hash);
}

void command_for() {
    if (run_state == 0) {
        report_error(57, "For only allowed in functions!\n");
        return;
    }
    char name[16];
    if (!scan_command_name(name)) return;
    // The loop variable is a fresh real at the end of the frame; the head sees it.
    remove_variable(name);
    newram = endlocal;
    header *counter = push_real(0, name);
    if (error) return;
    counter->flags = flag_loop_counter;
    endlocal = newram;
    frame_layout_changed();

    double start, end, step;
    if (!for_head(&start, &end, &step)) {
        remove_variable(name);
        return;
    }
    newram = endlocal;
    int32_t hash = name_hash(name);
    counter = frame_counter(name, hash);
    unsigned long counter_layout = frame_layout_version;
    if (counter) *real_data(counter) = start;
    int direction = step >= 0 ? 1 : -1;
    double last = end + epsilon * direction;  // rounding in the additions must not lose the last pass
    double value = start;
    if (direction > 0 ? value > last : value < last) {
        skip_to_end();
        remove_variable(name);
        return;
    }
    step_to_body();
    char *body = scan_pos, *body_line = udf_line;
    for_counter stepping = {counter, counter_layout, name, hash, value, step, static_cast<double>(direction),
                            last * direction, step != 0, body, body_line};
    // All passes run in one call: the counter steps there.
    loop_end known_end = {nullptr, nullptr, 0, "End missing!\n", false, &stepping};
    run_pass(&known_end);
    remove_loop_variable(name);
}

void command_loop() {
    if (run_state == 0) {
        report_error(57, "Loop only allowed in functions!\n");
        return;
    }
    double start, end;
    if (!read_real(&start, 72, "Startvalue must be real!\n")) return;
    int saved_index = loop_index;
    loop_index = loop_bound(start);
    if (!word_follows("to")) {
        if (!error) report_error(73, "Endvalue missing in loop!\n");
    } else if (read_real(&end, 73, "Endvalue must be real!\n")) {
        int last = loop_bound(end);
        newram = endlocal;
        if (loop_index > last) {
            skip_to_end();
        } else {
            step_to_body();
            char *body = scan_pos, *body_line = udf_line;
            loop_end known_end = {nullptr, nullptr, 0, "End missing in loop!\n", false, nullptr};
            while (run_pass(&known_end) == code_end && loop_index < last) {
                loop_index++;
                if (!next_pass(body, body_line, "User interrupted!\n")) break;
            }
        }
    }
    // After return the counter stays until the return values are evaluated; the
    // call gives the caller its own counter back.
    if (run_state != 2 || running_macro) loop_index = saved_index;
}

void command_repeat() {
    if (run_state == 0) {
        report_error(57, "Repeat only allowed in functions!\n");
        return;
    }
    step_to_body();
    newram = endlocal;
    char *body = scan_pos, *body_line = udf_line;
    loop_end known_end = {nullptr, nullptr, 0, "End missing in repeat statement!\n", false, nullptr};
    while (run_pass(&known_end) == code_end) {
        if (!next_pass(body, body_line, "User interrupted\n")) break;
    }
}

// Inside a udf, end and break only hand their codes to the loop running them.
void command_end() {
    if (run_state == 0) report_error(57, "End only allowed in functions!\n");
}

void command_break() {
    if (run_state == 0) report_error(57, "End only allowed in functions!\n");
}
