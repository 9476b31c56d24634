// session/udf_call.cpp — calls of user-defined functions: binding the arguments
// to the parameters, the new frame, running the body, and handing back results.
#include <cstring>
#include "core/evaluator.h"
#include "core/name_cache.h"
#include "frontend/frontend.h"
#include "session/control.h"
#include "session/pure_call.h"
#include "session/session.h"
#include "session/store.h"
#include "session/tracer.h"
#include "session/udf.h"

namespace {

// Everything a call changes and gives back to its caller, on every way out.
struct call_state {
    int run_state;
    char *scan_pos, *udf_line;
    int arg_total, arg_named;
    header *current_udf;
    int loop_index, use_global, trace_mode, running_macro;
    double epsilon, global_epsilon;
    char *startlocal, *endlocal;
};

call_state save_call_state() {
    return {run_state, scan_pos,   udf_line, arg_total,     arg_named,      current_udf, loop_index, use_global,
            trace_mode, running_macro, epsilon, global_epsilon, startlocal, endlocal};
}

// The name and hash of "arg1" ... "arg20" for an argument beyond the parameters,
// or no name at all.
[[gnu::noinline]] void name_extra_argument(header *h, int position) {
    memset(h->name, 0, sizeof h->name);
    if (position < 20) {
        strcpy(h->name, arg_names[position]);
        h->xor_hash = arg_hashes[position];
    } else {
        h->xor_hash = 0;
    }
}

// The parameter's name and hash, or those of "arg1" ... "arg20" beyond the parameters.
// A copy of a loop counter taken as an argument is an ordinary value.
inline void name_argument(header *h, const udf_parameter *parameter, int position) {
    if (parameter) {
        memcpy(h->name, parameter->name, sizeof h->name);
        h->xor_hash = parameter->hash;
    } else {
        name_extra_argument(h, position);
    }
    h->flags &= ~flag_loop_counter;
}

inline void push_default(udf_parameter *parameter) {
    header *value = parameter_default(parameter);
    long size = value->size;
    if (size > ramend - newram) {
        stack_overflow();
        return;
    }
    if (size == 40) memcpy(newram, value, 40);  // a real, the common default, copied inline
    else memcpy(newram, value, static_cast<size_t>(size));
    newram += size;
}

// An argument that is a reference to no variable: an empty place in the list,
// which takes the default, or a builtin or udf without arguments, which is
// called now.
[[gnu::noinline]] void bind_unresolved(header *argument, udf_parameter *own, int position) {
    if (argument->name[0] == 0 && own && own->has_default) {
        push_default(own);
        return;
    }
    header *value = resolve_value(argument);
    if (error) return;
    name_argument(value, own, position);
}

// The parameters after the n given arguments take their defaults.
[[gnu::noinline]] void bind_defaults(udf_parameter *parameter, int from, int p) {
    for (int i = from; i < p; i++) {
        if (!parameter->has_default) {
            report_error(1, "Argument %s undefined.\n", parameter->name);
            return;
        }
        push_default(parameter);
        if (error) return;
        parameter = next_parameter(parameter);
    }
}

// The most arguments whose frame a key describes.
const int keyed_arguments = 4;

// The parameters from the k-th of p on, which no argument gave, take their
// defaults; one whose default is a real, the common case, is copied here.
inline void bind_missing_parameters(udf_parameter *parameter, int k, int p) {
    header *value = parameter_default(parameter);
    if (k + 1 == p && parameter->has_default && value->size == 40 && ramend - newram >= 40) {
        memcpy(newram, value, 40);
        newram += 40;
    } else {
        bind_defaults(parameter, k, p);
    }
}

// bind_arguments for any call.
[[gnu::noinline]] uint64_t bind_any_arguments(header *udf, header *first, int n, int k) {
    int p = udf_param_count(udf);
    udf_parameter *parameter = udf_first_parameter(udf);
    char *next = reinterpret_cast<char *>(first);
    uint64_t key = static_cast<unsigned>(n) | static_cast<unsigned>(k) << 3;
    // The or of the sizes, with the top bit for a frame that has no key: the key
    // holds sizes below 1 << 17.
    uint32_t sizes = n <= keyed_arguments ? 0 : 1u << 31;
    for (int i = 0; i < n; i++) {
        header *argument = entry(next);
        uint32_t size = static_cast<uint32_t>(argument->size);
        next += size;  // values pushed below go to newram, above every argument
        sizes |= size;
        key = key << 14 | size >> 3;
        if (i >= k) {
            // After a ";": reachable through args only.
            memset(argument->name, 0, sizeof argument->name);
            argument->xor_hash = 0;
            continue;
        }
        udf_parameter *own = i < p ? parameter : nullptr;
        if (__builtin_expect(argument->type == T_REFERENCE && !reference_target(argument), 0)) {
            bind_unresolved(argument, own, i);
            if (error) return 0;
            sizes |= 1u << 31;
        } else {
            name_argument(argument, own, i);
        }
        if (own) parameter = next_parameter(parameter);
    }
    // Named arguments lie above the others and keep the names of the call.
    if (next != newram) sizes |= 1u << 31;
    if (k < p) bind_missing_parameters(parameter, k, p);
    return sizes < (1u << 17) ? key : 0;
}

// Turns the n arguments at first (k of them bound to names) into the first
// variables of the new frame; missing parameters take their defaults. Gives the
// key of the frame for open_keyed_frame, or 0 when the names of its entries are
// not given by the parameters and the counts alone (an argument that had to be
// resolved, named arguments, too many arguments or too large ones): the counts
// and the argument sizes, 14 bits each in units of 8 bytes (the highest bit set
// tells the count), 0 for a call without arguments. The defaults after the
// arguments are part of the udf. Inline for the common call, a few arguments
// that all have their parameter and come before any ";".
inline uint64_t bind_arguments(header *udf, header *first, int n, int k) {
    int p = udf_param_count(udf);
    if (__builtin_expect(k != n || n > p || n > keyed_arguments, 0)) return bind_any_arguments(udf, first, n, k);
    udf_parameter *parameter = udf_first_parameter(udf);
    char *next = reinterpret_cast<char *>(first);
    uint64_t key = static_cast<unsigned>(n) * 9u;  // n | k << 3
    uint32_t sizes = 0;
    for (int i = 0; i < n; i++) {
        header *argument = entry(next);
        uint32_t size = static_cast<uint32_t>(argument->size);
        next += size;
        sizes |= size;
        key = key << 14 | size >> 3;
        if (__builtin_expect(argument->type == T_REFERENCE && !reference_target(argument), 0)) {
            bind_unresolved(argument, parameter, i);
            if (error) return 0;
            sizes |= 1u << 31;
        } else {
            name_argument(argument, parameter, i);
        }
        parameter = next_parameter(parameter);
    }
    if (next != newram) sizes |= 1u << 31;
    if (n < p) bind_missing_parameters(parameter, n, p);
    return sizes < (1u << 17) ? key : 0;
}

// Where a return was met before: the place the look for it started (the blanks
// and line ends before it included) under the udf_text_version of then, where
// its values start, how far before the values the line it is in starts when the
// look went over the end of a line (0 otherwise; the values lie after the
// command), and the shape of the values for parse_returned_values. Bodies run
// again and again over the same text, and the same text holds the same return.
// A slot holds one place, 32 bytes.
struct known_return {
    const char *at;
    unsigned long version;
    char *values;
    int32_t line_before_values;
    uint16_t shape;
};
// A slot may note instead the token of a word of an if that the look met on the
// line it started in: its line_before_values is known_if_word, and its shape
// the row of the command table.
const int32_t known_if_word = -1;
const int known_return_slots = 256;
known_return known_returns[known_return_slots];
inline known_return &known_return_slot(const char *at) {
    uintptr_t address = reinterpret_cast<uintptr_t>(at);
    return known_returns[(address ^ (address >> 8)) & (known_return_slots - 1)];
}

// The words of an if, which a body's statement may take the quick way of.
inline bool is_if_word(int code) { return code >= code_if && code <= code_elseif && code != code_repeat; }

// The statement step begins by stepping over blanks and the ends of stored
// lines. In function text, with no line traced, this does the same up to the
// next statement and gives the row of the command table when that is the stored
// return command, with the place of its values in values, and in known the slot
// that notes it (null where none does). Otherwise -1 with scan_pos at any other
// statement, the blanks before it stepped over, which the statement step that
// knows it runs in udf text takes, or -4 there for any other command, whose row
// goes to command_row; -3 with scan_pos at the blanks, for the general statement
// step. -2 when the body ran off its end, after what the statement step does
// then.
const int statement_in_udf = -1, body_ended = -2, statement_general = -3, other_command = -4;
inline int return_row_ahead(char **values, known_return **known, int *command_row) {
    char *start = scan_pos, *line = nullptr;
    for (;;) {
        char *s = scan_pos;
        // Stored lines keep one blank before a command's token.
        if (*s == ' ') s++;
        while (*s == ' ' || *s == '\t') s++;
        if (*s == token_command) {
            scan_pos = s;
            int32_t row;
            memcpy(&row, s + 1, 4);
            if (static_cast<unsigned>(row) >= static_cast<unsigned>(command_count)) return statement_in_udf;
            if (command_table[row].handler != command_return) {
                *command_row = row;
                if (!line && is_if_word(command_table[row].code) && start >= ramstart && start < udftop)
                    known_return_slot(start) = {start, udf_text_version, s, known_if_word, static_cast<uint16_t>(row)};
                return other_command;
            }
            s += 5;
            if (*s != ' ' && (*s == ';' || *s == ',')) s++;  // mostly the blank before the values
            *values = s;
            long line_before_values = line ? s - line : 0;
            int code = command_table[row].code;
            if (start >= ramstart && start < udftop && line_before_values <= INT32_MAX && code == code_return) {
                known_return &slot = known_return_slot(start);
                slot = {start, udf_text_version, s, static_cast<int32_t>(line_before_values), 0};
                *known = &slot;
            }
            return row;
        }
        if (*s != 0) {
            scan_pos = s;
            return statement_in_udf;
        }
        if (trace_mode > 0 || s < ramstart || s >= udftop) return statement_general;
        quit_flag = 0;
        error_shown = 0;
        scan_pos = s;
        next_line();
        if (run_state != 1) {
            if (statement_done_hook) statement_done_hook();
            return body_ended;
        }
        line = udf_line;
    }
}

// The return statement ends nearly every body; it is taken here as the
// statement step takes a command, without the step's dispatch through the
// command table: the values start at values, the command's code is code. The
// caller has seen no error.
inline void take_return(char *values, int code) {
    quit_flag = 0;
    error_shown = 0;
    run_state = 2;  // what the return command does in a body, where run_state is 1
    scan_pos = values;
    command_code = code;
    newram = endlocal;
    restore_finish();
    if (statement_done_hook) statement_done_hook();
}

// Any other command of the body, mostly an if, as the statement step takes the
// command at scan_pos of the given row, without the step's look at the text.
inline void run_body_command(int row) {
    clear_statement_state();
    scan_pos += 5;
    run_command_row(row);
    if (error) {
        fail_command_statement();
    } else {
        newram = endlocal;
        restore_finish();  // a command may evaluate an expression that restores
    }
    if (statement_done_hook) statement_done_hook();
}

// The shape of values that no slot notes: none is known, and the one found is
// not kept (the statements of the body may have run other returns through it).
uint16_t unkept_shape;

// run_statements, inline in the call, where most bodies meet their return as
// the first or second statement. Gives where the shape of the values of the
// return taken is kept.
__attribute__((always_inline)) inline uint16_t *run_body_statements() {
    while (run_state == 1 && !error) {
        int row = statement_general;
        char *values;
        known_return *noted = nullptr;
        int command_row;
        // Where the stack is short the statement step reports it.
        if (nesting_has_room()) {
            known_return &known = known_return_slot(scan_pos);
            // The look went to the next line as the statement step does, which
            // traces it.
            if (known.at == scan_pos && known.version == udf_text_version) {
                if (__builtin_expect(known.line_before_values == 0, 1)) {
                    take_return(known.values, code_return);
                    return &known.shape;
                }
                if (known.line_before_values == known_if_word) {
                    // The blanks before the word are stepped over as the look does.
                    scan_pos = known.values;
                    int word_row = known.shape;
                    if (!run_body_if_word(scan_pos)) run_body_command(word_row);
                    if (run_state == 1 && !error && key_check_escape() == key_escape)
                        report_interrupt(58, "User interrupted!\n");
                    continue;
                }
                if (trace_mode <= 0) {
                    udf_line = known.values - known.line_before_values;
                    take_return(known.values, code_return);
                    return &known.shape;
                }
            }
            row = return_row_ahead(&values, &noted, &command_row);
        }
        if (row >= 0) {
            take_return(values, command_table[row].code);
            if (noted) return &noted->shape;
            unkept_shape = 0;
            return &unkept_shape;
        }
        if (row == other_command) {
            if (!is_if_word(command_table[command_row].code) || !run_body_if_word(scan_pos))
                run_body_command(command_row);
        }
        else if (row == statement_in_udf) do_udf_statement();
        else if (row == body_ended) break;
        else do_statement();
        if (run_state == 1 && !error && key_check_escape() == key_escape) report_interrupt(58, "User interrupted!\n");
    }
    unkept_shape = 0;
    return &unkept_shape;
}

// Runs the body until return; leaves the results at first. True when an error
// was already followed by its "Error in function" line.
inline bool run_body(header *first, const char *name) {
    uint16_t *shape = run_body_statements();
    if (run_state != 2) return false;
    header *values = parse_returned_values(shape);
    if (__builtin_expect(!error, 1)) {
        move_results(first, values);
        return false;
    }
    print_error_context(scan_pos);
    output_format("Error in function %s\n", name);
    return true;
}

// A traced udf switches tracing on; a step over ends at a call.
[[gnu::noinline]] void trace_call(header *udf) {
    if (trace_mode > 0) {
        if (trace_mode == 2) trace_mode = 0;
    } else if (udf->flags & flag_trace) {
        trace_mode = 1;
    }
}

// The messages of a call that ended in an error or without its return.
[[gnu::noinline]] void report_call_end(bool reported, const char *name) {
    if (error && !reported) output_format("Error in function %s\n", name);
    if (run_state == 0) report_error(55, "Return missing in %s!\n", name);
}

// The call as the text path runs it.
[[gnu::always_inline]] inline void call_udf_text(header *udf, header *first, int n, int m) {
    char name[16];
    memcpy(name, udf->name, sizeof name);
    int p = udf_param_count(udf);
    int k = m > 0 ? m : n;
    uint64_t frame_key = bind_arguments(udf, first, n, k);
    if (error) {
        output_format("Error in function %s\n", name);
        return;
    }
    if (m == 0 && n > p) m = p;

    // The outermost call takes the command-level frame as it is now: statements of
    // a loaded file or a do body may have changed it since the main loop noted it,
    // and useglobal looks there.
    int frames = outer_frame_count;
    if (frames == 0) {
        globalstart = startlocal;
        globalend = endlocal;
    } else if (frames == max_outer_frames) {
        report_error(1, "To many recursions!\n");
        output_format("Error in function %s\n", name);
        return;
    }
    outer_frames[frames] = {startlocal, endlocal};
    outer_frame_count = frames + 1;
    call_state saved = save_call_state();
    caller_frame caller = frame_key ? open_keyed_frame(udf, frame_key) : open_frame(reinterpret_cast<char *>(first), newram);
    arg_total = n;
    arg_named = m;
    scan_pos = udf_line = udf_body(udf);
    run_state = 1;
    startlocal = reinterpret_cast<char *>(first);
    endlocal = newram;
    current_udf = udf;
    use_global = 0;
    running_macro = 0;
    epsilon = global_epsilon;
    bool tracing = false;
    if (__builtin_expect(trace_mode > 0 || (udf->flags & flag_trace), 0)) {
        trace_call(udf);
        tracing = trace_mode > 0;
    }

    bool reported = false;
    int depth = call_depth + 1;
    call_depth = depth;
    if (depth > max_call_depth) report_error(1, "To many recursions!\n");
    else {
        if (tracing && *scan_pos != token_end) trace_line(scan_pos);
        reported = run_body(first, name);
    }

    call_depth--;
    outer_frame_count--;
    endlocal = saved.endlocal;
    startlocal = saved.startlocal;
    close_frame(caller);
    current_udf = saved.current_udf;
    loop_index = saved.loop_index;
    epsilon = global_epsilon == saved.global_epsilon ? saved.epsilon : global_epsilon;
    if (trace_mode != -1) trace_mode = saved.trace_mode;
    if (__builtin_expect(error || run_state == 0, 0)) report_call_end(reported, name);
    run_state = saved.run_state;
    scan_pos = saved.scan_pos;
    udf_line = saved.udf_line;
    arg_total = saved.arg_total;
    arg_named = saved.arg_named;
    use_global = saved.use_global;
    running_macro = saved.running_macro;
}

// The text path out of line: the way to the decoded body stays short.
[[gnu::noinline]] void call_udf_by_text(header *udf, header *first, int n, int m) { call_udf_text(udf, first, n, m); }

// The call where the area checker runs: the decoded body's result, where it has
// one, must be the text path's.
[[gnu::noinline]] void checked_call(header *udf, header *first, int n, int m) {
    pure_call_note note;
    pure_call_predict(udf, first, n, &note);
    call_udf_text(udf, first, n, m);
    pure_call_compare(udf, first, note);
}

}  // namespace

void run_statements() { run_body_statements(); }

void call_udf(header *udf, header *first, int n, int m) {
    // A call that nothing traces, with no argument after a ";", goes to the
    // decoded body first.
    if (m == 0 && trace_mode <= 0 && !(udf->flags & flag_trace)) {
        if (__builtin_expect(!statement_done_hook, 1)) {
            if (pure_call_done(udf, first, n)) return;
        } else if (name_cache_checked) {
            checked_call(udf, first, n, m);
            return;
        }
    }
    call_udf_by_text(udf, first, n, m);
}
