// session/udf_commands.cpp — the commands around functions: return, do (a body run
// in the caller's frame), global, useglobal and forget.
#include <cstring>
#include "session/session.h"
#include "session/tracer.h"
#include "session/udf.h"

// The values after the word are evaluated by the call that runs the body.
void command_return() {
    if (run_state == 0) {
        report_error(56, "Use return only in functions!\n");
        return;
    }
    run_state = 2;
}

void command_do() {
    char name[16];
    if (!scan_command_name(name)) return;
    header *udf = find_udf(name);
    if (!udf) {
        report_error(220, "Need a udf!\n");
        return;
    }
    if (call_depth >= max_call_depth) {
        report_error(1, "To many recursions!\n");
        return;
    }
    char *after_name = scan_pos;
    int saved_run_state = run_state, saved_macro = running_macro;
    char *saved_line = udf_line;
    scan_pos = udf_line = udf_body(udf);
    run_state = 1;
    running_macro = 1;
    call_depth++;
    if (trace_mode > 0 && *scan_pos != token_end) trace_line(scan_pos);
    run_statements();
    call_depth--;
    if (error) output_format("Error in function %s\n", name);
    if (run_state == 0) report_error(55, "Return missing in %s!\n", name);
    run_state = saved_run_state;
    running_macro = saved_macro;
    udf_line = saved_line;
    if (run_state != 0 || error) {
        scan_pos = after_name;  // an error is shown in the line of the do
    } else {
        input_line[0] = 0;  // at the command level the rest of the line is dropped
        scan_pos = input_line;
    }
}

// The first variable of the name among the command-level variables and the frames
// of the calling udfs. Only the variables of each frame are looked at: the
// temporaries between the frames may be half built.
static header *outer_variable(const char *name) {
    int32_t hash = name_hash(name);
    for (int i = 0; i < outer_frame_count; i++) {
        char *end = outer_frames[i].end;
        for (char *p = outer_frames[i].start; p < end; p = next_in_region(p, end)) {
            header *h = entry(p);
            if (h->xor_hash == hash && strcmp(h->name, name) == 0) return h;
        }
        if (error) return nullptr;
    }
    return nullptr;
}

// Scans the names of a list separated by "," and hands each to action, until the
// list ends or something fails.
static void each_listed_name(void (*action)(const char *name)) {
    for (;;) {
        char name[16];
        if (!scan_command_name(name)) return;
        action(name);
        if (error) return;
        skip_blanks();
        if (error || *scan_pos != ',') return;
        scan_pos++;
    }
}

// At the command level the names are read and nothing else happens.
static void make_global(const char *name) {
    if (run_state == 0 || !name[0]) return;
    header *variable = outer_variable(name);
    if (!variable) {
        report_error(160, "Variable %s not found!\n", name);
        return;
    }
    newram = endlocal;
    push_reference(variable, name);
    if (error) return;
    endlocal = newram;
    frame_layout_changed();  // a new entry of the frame
}

void command_global() { each_listed_name(make_global); }

void command_useglobal() {
    use_global = 1;
    frame_layout_changed();  // names not in the frame may now be found
}

static void forget_function(const char *name) {
    if (!find_udf(name)) {
        report_error(160, "Function %s not found!\n", name);
        return;
    }
    remove_udf(name);
}

void command_forget() {
    // Removing a udf moves every frame; none may be active.
    if (run_state != 0 || call_depth > 0) {
        report_error(720, "Cannot forget functions in a function!\n");
        return;
    }
    each_listed_name(forget_function);
}
