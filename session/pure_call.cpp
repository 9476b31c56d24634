// session/pure_call.cpp — the decoded bodies of udfs that compute one real, and
// their calls as a plain recursion over the decoded form.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include "core/evaluator.h"
#include "frontend/frontend.h"
#include "session/control.h"
#include "session/pure_call.h"
#include "session/session.h"
#include "session/store.h"
#include "session/udf.h"

namespace {

// Bounds of what is decoded: more parameters, deeper expressions or more text
// take the text path.
const int max_pure_parameters = 8;
const int max_expression_depth = 48;
const int max_if_depth = 16;
const int max_chain_words = 64;

enum node_kind : uint8_t { NODE_NUMBER, NODE_PARAMETER, NODE_ADD, NODE_SUBTRACT, NODE_MULTIPLY, NODE_DIVIDE, NODE_CALL };

struct pure_udf;

// One operand or operation of an expression.
struct pure_node {
    node_kind kind;
    uint8_t count;       // the arguments of a call
    uint16_t parameter;  // the place in the frame of a parameter
    uint16_t height;     // levels of the tree from here down, for the bound of the machine stack
    union {
        double number;
        const pure_node *left;
        pure_udf *callee;
    };
    union {
        const pure_node *right;
        const pure_node *const *arguments;
    };
};

// The statements of a body as the text path steps through them: a condition
// goes on with the next op when it holds and at to when not; a jump is an
// else or elseif met at the end of a branch; the end is the body running out,
// which the text path reports. A condition is one of the comparisons of two
// reals that depend on nothing but the two; > and >= are kept with their
// operands swapped.
enum op_kind : uint8_t { OP_LESS, OP_LESS_EQUAL, OP_EQUAL, OP_NOT_EQUAL, OP_JUMP, OP_RETURN, OP_END };
// The operands of a condition are held in the op: a number, or the place of a
// parameter in the frame.
struct compared_operand {
    bool is_number;
    uint16_t parameter;
    double number;
};
struct pure_op {
    op_kind kind;
    const pure_op *to;
    const pure_node *value;  // of a return
    compared_operand left, right;
};

// A value of the frame as the text path has it: the real, and the name, hash
// and flags of the entry that a lookup of the parameter ends at (name points at
// 16 bytes of name and the 4 of the hash, laid out as in an entry; null for an
// unnamed value).
struct pure_slot {
    double x;
    const char *name;
    int32_t flags;
};
struct result_tag {
    const char *name;
    int32_t flags;
};

enum udf_state : uint8_t { STATE_UNDECODED, STATE_PURE, STATE_IMPURE };
struct pure_udf {
    header *udf;
    udf_state state;
    int parameters;
    const pure_op *first_op;
    int32_t first_node, end_node;
    long room;   // bytes of the area a level of the text path takes at most
    long stack;  // bytes of the machine stack it takes at most
    // The most of either that a level of this udf or of any it may call takes.
    long reach_room, reach_stack;
    const char *parameter_names[max_pure_parameters];
    bool has_default[max_pure_parameters];  // a real default, which a missing argument takes
    pure_slot defaults[max_pure_parameters];
};

// Everything decoded under one udf_text_version; the pools only grow until it
// changes, so that nodes and udfs are found by address.
// The bytes of an entry holding one real, as every argument and result here is.
const long real_entry_size = sizeof(header) + sizeof(double);

const int max_udfs = 256, max_nodes = 16384, max_ops = 4096, max_arguments = 8192;
pure_udf udfs[max_udfs];
pure_node nodes[max_nodes];
pure_op ops[max_ops];
const pure_node *argument_pool[max_arguments];
int udf_count, node_count, op_count, argument_count;
unsigned long decoded_version = ~0ul;

struct udf_index {
    const header *udf;
    pure_udf *decoded;
};
const int index_slots = 512;  // more than max_udfs: a probe always ends
udf_index index_table[index_slots];

inline unsigned index_of(const header *udf) {
    uintptr_t address = reinterpret_cast<uintptr_t>(udf);
    return static_cast<unsigned>((address >> 3) ^ (address >> 11)) & (index_slots - 1);
}

// The udf called last, which a loop calls again and again.
const header *last_udf;
pure_udf *last_decoded;

void forget_decoded() {
    memset(index_table, 0, sizeof index_table);
    last_udf = nullptr;
    udf_count = node_count = op_count = argument_count = 0;
    decoded_version = udf_text_version;
}

// The slot of udf, made undecoded when there is none; null when the pool is full.
pure_udf *slot_of(header *udf) {
    unsigned i = index_of(udf);
    while (index_table[i].udf) {
        if (index_table[i].udf == udf) return index_table[i].decoded;
        i = (i + 1) & (index_slots - 1);
    }
    if (udf_count == max_udfs) return nullptr;
    pure_udf *u = &udfs[udf_count++];
    memset(u, 0, sizeof *u);
    u->udf = udf;
    u->state = STATE_UNDECODED;
    index_table[i] = {udf, u};
    return u;
}

// --- decoding ------------------------------------------------------------------

struct decoder {
    const char *s;
    pure_udf *u;
    int depth, height, nodes;
};

const char *after_spaces(const char *s) {
    while (*s == ' ') s++;
    return s;
}

pure_node *new_node(decoder &d, node_kind kind) {
    if (node_count == max_nodes) return nullptr;
    pure_node *n = &nodes[node_count++];
    memset(n, 0, sizeof *n);
    n->kind = kind;
    n->height = 1;
    d.nodes++;
    return n;
}

int parameter_index(const pure_udf *u, const char *name) {
    for (int i = 0; i < u->parameters; i++)
        if (strcmp(u->parameter_names[i], name) == 0) return i;
    return -1;
}

// A name of at most 14 letters and digits at s, as the evaluator scans a plain
// name; its length, or 0 for anything else.
int plain_name_at(const char *s, char *name) {
    if (!is_letter(*s)) return 0;
    int32_t hash;
    int n = scan_plain_name_at(s, name, &hash);
    if (n > 14) return 0;
    name[n] = 0;
    return n;
}

// The number token at s, d.s after it: null for an imaginary number.
const pure_node *number_node(decoder &d, const char *s) {
    if (s[9] == 'i') return nullptr;
    pure_node *n = new_node(d, NODE_NUMBER);
    if (!n) return nullptr;
    memcpy(&n->number, s + 1, sizeof n->number);
    d.s = s + 9;
    return n;
}

// The parameter of the given place, whose name of length characters is at s,
// d.s after it.
const pure_node *parameter_node(decoder &d, int parameter, const char *s, int length) {
    pure_node *n = new_node(d, NODE_PARAMETER);
    if (!n) return nullptr;
    n->parameter = static_cast<uint16_t>(parameter);
    d.s = s + length;
    return n;
}

const pure_node *decode_sum(decoder &d);

const pure_node *decode_call(decoder &d, const char *name, const char *after_bracket) {
    header *udf = find_udf(name);
    if (!udf) return nullptr;
    pure_udf *callee = slot_of(udf);
    if (!callee) return nullptr;
    const pure_node *list[19];
    int count = 0;
    const char *s = after_spaces(after_bracket);
    if (*s == ')') {
        s++;
    } else {
        for (;;) {
            d.s = s;
            const pure_node *argument = decode_sum(d);
            if (!argument || count == 19) return nullptr;
            list[count++] = argument;
            s = after_spaces(d.s);
            if (*s == ')') {
                s++;
                break;
            }
            if (*s != ',') return nullptr;
            s++;
        }
    }
    if (argument_count + count > max_arguments) return nullptr;
    pure_node *n = new_node(d, NODE_CALL);
    if (!n) return nullptr;
    n->callee = callee;
    n->count = static_cast<uint8_t>(count);
    n->arguments = &argument_pool[argument_count];
    int height = 0;
    for (int i = 0; i < count; i++) {
        argument_pool[argument_count++] = list[i];
        if (list[i]->height > height) height = list[i]->height;
    }
    n->height = static_cast<uint16_t>(height + 1);
    d.s = s;
    return n;
}

// A number of function text, a parameter, a call, or a bracket around a sum.
const pure_node *decode_factor(decoder &d) {
    const char *s = after_spaces(d.s);
    if (*s == token_number) return number_node(d, s);
    char name[16];
    if (int length = plain_name_at(s, name)) {
        int parameter = parameter_index(d.u, name);
        // A name with its bracket is a udf before any variable; one that is a
        // parameter too is left to the text path.
        if (s[length] == '(') return parameter < 0 ? decode_call(d, name, s + length + 1) : nullptr;
        if (parameter < 0) return nullptr;
        return parameter_node(d, parameter, s, length);
    }
    if (*s == '(') {
        d.s = s + 1;
        const pure_node *inner = decode_sum(d);
        if (!inner) return nullptr;
        s = after_spaces(d.s);
        // A lone name or call in a bracket may reach the evaluator's shortcut,
        // whose value has no name: left to the text path.
        if (*s != ')' || inner->kind == NODE_PARAMETER || inner->kind == NODE_CALL) return nullptr;
        d.s = s + 1;
        return inner;
    }
    return nullptr;
}

const pure_node *combine(decoder &d, node_kind kind, const pure_node *left, const pure_node *right) {
    pure_node *n = new_node(d, kind);
    if (!n) return nullptr;
    n->left = left;
    n->right = right;
    n->height = static_cast<uint16_t>((left->height > right->height ? left->height : right->height) + 1);
    return n;
}

const pure_node *decode_product(decoder &d) {
    const pure_node *left = decode_factor(d);
    while (left) {
        const char *s = after_spaces(d.s);
        // "**" is the power and "//" a comment.
        if ((*s != '*' && *s != '/') || s[1] == '*' || s[1] == '/') break;
        d.s = s + 1;
        const pure_node *right = decode_factor(d);
        if (!right) return nullptr;
        left = combine(d, *s == '*' ? NODE_MULTIPLY : NODE_DIVIDE, left, right);
    }
    return left;
}

const pure_node *decode_sum(decoder &d) {
    if (++d.depth > max_expression_depth) return nullptr;
    const pure_node *left = decode_product(d);
    while (left) {
        const char *s = after_spaces(d.s);
        if (*s != '+' && *s != '-') break;
        d.s = s + 1;
        const pure_node *right = decode_product(d);
        if (!right) return nullptr;
        left = combine(d, *s == '+' ? NODE_ADD : NODE_SUBTRACT, left, right);
    }
    d.depth--;
    if (left && left->height > d.height) d.height = left->height;
    return left;
}

pure_op *new_op(op_kind kind) {
    if (op_count == max_ops) return nullptr;
    pure_op *op = &ops[op_count++];
    memset(op, 0, sizeof *op);
    op->kind = kind;
    return op;
}

// An operand of a condition as the cached if words read it: a number of
// function text without the imaginary suffix or a parameter, with the blanks
// around it.
const pure_node *condition_operand(decoder &d) {
    const char *s = after_blanks(d.s);
    const pure_node *n;
    if (*s == token_number) {
        n = number_node(d, s);
    } else {
        char name[16];
        int length = plain_name_at(s, name);
        int parameter = length ? parameter_index(d.u, name) : -1;
        if (parameter < 0) return nullptr;
        n = parameter_node(d, parameter, s, length);
    }
    if (n) d.s = after_blanks(d.s);
    return n;
}

// The condition after an if or elseif word, which must end the statement: the
// op, or -1.
int decode_condition(decoder &d) {
    const pure_node *left = condition_operand(d);
    if (!left) return -1;
    const char *s = d.s;
    quick_compare compare = read_quick_compare(s);
    if (compare == QUICK_NONE) return -1;
    d.s = s;
    // a > b is b < a and a >= b is b <= a, NaN or not.
    bool swapped = compare == QUICK_GREATER || compare == QUICK_GREATER_EQUAL;
    op_kind how = compare == QUICK_LESS || compare == QUICK_GREATER             ? OP_LESS
                  : compare == QUICK_LESS_EQUAL || compare == QUICK_GREATER_EQUAL ? OP_LESS_EQUAL
                  : compare == QUICK_EQUAL                                      ? OP_EQUAL
                                                                                : OP_NOT_EQUAL;
    const pure_node *right = condition_operand(d);
    if (!right) return -1;
    s = d.s;
    if (*s != ';' && *s != ',' && *s != 0) return -1;
    if (*s) s++;
    d.s = s;
    pure_op *op = new_op(how);
    if (!op) return -1;
    if (swapped) std::swap(left, right);
    op->left = {left->kind == NODE_NUMBER, left->parameter, left->number};
    op->right = {right->kind == NODE_NUMBER, right->parameter, right->number};
    return static_cast<int>(op - ops);
}

bool decode_return(decoder &d) {
    const pure_node *value = decode_sum(d);
    if (!value) return false;
    const char *s = after_spaces(d.s);
    if (*s == ';') s++;
    else if (*s != 0) return false;  // more values, or anything else
    d.s = s;
    pure_op *op = new_op(OP_RETURN);
    if (!op) return false;
    op->value = value;
    return true;
}

int decode_statements(decoder &d, int level);

// An if up to its endif, the if word just read.
bool decode_if(decoder &d, int level) {
    int pending = decode_condition(d);  // the condition whose failure goes to the next word
    if (pending < 0) return false;
    int jumps[max_chain_words];
    int jump_count = 0;
    for (;;) {
        int code = decode_statements(d, level + 1);
        if (code <= 0) return false;
        if (code == code_endif) {
            if (pending >= 0) ops[pending].to = &ops[op_count];
            for (int i = 0; i < jump_count; i++) ops[jumps[i]].to = &ops[op_count];
            d.s = after_separator(d.s);
            return true;
        }
        // An else or elseif after an else is left to the text path.
        if (pending < 0 || jump_count == max_chain_words) return false;
        pure_op *jump = new_op(OP_JUMP);
        if (!jump) return false;
        jumps[jump_count++] = static_cast<int>(jump - ops);
        ops[pending].to = &ops[op_count];
        if (code == code_elseif) {
            pending = decode_condition(d);
            if (pending < 0) return false;
        } else {
            pending = -1;
            d.s = after_separator(d.s);
        }
    }
}

// Statements up to the end of the body (0) or, within an if, up to the else,
// elseif or endif word that ends them (its code, d.s after the word); -1 for
// anything that does not qualify.
int decode_statements(decoder &d, int level) {
    for (;;) {
        const char *s = after_blanks(d.s);
        if (*s == 0 && s[1] != token_end) {
            d.s = s + 1;
            continue;
        }
        if (*s == 0 || *s == token_end) {
            if (level > 0) return -1;
            return new_op(OP_END) ? 0 : -1;
        }
        if (*s != token_command) return -1;
        int32_t row;
        memcpy(&row, s + 1, 4);
        if (row < 0 || row >= command_count) return -1;
        int code = command_table[row].code;
        d.s = s + 5;
        if (code == code_return && command_table[row].handler == command_return) {
            if (!decode_return(d)) return -1;
        } else if (code == code_if) {
            if (level >= max_if_depth || !decode_if(d, level)) return -1;
        } else if (code == code_else || code == code_elseif || code == code_endif) {
            return level > 0 ? code : -1;
        } else {
            return -1;
        }
    }
}

// Decodes the body of u, whose callees get their slots (undecoded) on the way.
void decode_udf(pure_udf *u) {
    header *udf = u->udf;
    u->state = STATE_IMPURE;
    int p = udf_param_count(udf);
    if (p < 0 || p > max_pure_parameters) return;
    u->parameters = p;
    udf_parameter *parameter = udf_first_parameter(udf);
    for (int i = 0; i < p; i++) {
        u->parameter_names[i] = parameter->name;
        if (parameter_index(u, parameter->name) != i) return;  // a name given twice
        if (parameter->has_default) {
            header *value = parameter_default(parameter);
            if (value->type == T_REAL && value->size == real_entry_size) {
                u->has_default[i] = true;
                u->defaults[i] = {*real_data(value), value->name, value->flags};
            }
        }
        parameter = next_parameter(parameter);
    }
    decoder d = {udf_body(udf), u, 0, 0, 0};
    u->first_op = &ops[op_count];
    u->first_node = node_count;
    if (decode_statements(d, 0) != 0) return;
    u->end_node = node_count;
    // What a level of the text path may push: the frame, and for each node of
    // the body a value and a reference to it. Its machine stack grows with the
    // depth of the expressions; the measured levels take a fraction of this.
    u->room = real_entry_size * p + 96L * d.nodes + 160;
    u->stack = 4096 + 768L * d.height;
    u->reach_room = u->room;
    u->reach_stack = u->stack;
    u->state = STATE_PURE;
}

// Whether the call at n finds its callee qualifying with what it needs: no more
// arguments than parameters, and a real default for each one missing.
bool call_qualifies(const pure_node &n) {
    const pure_udf *callee = n.callee;
    if (callee->state != STATE_PURE || n.count > callee->parameters) return false;
    for (int i = n.count; i < callee->parameters; i++)
        if (!callee->has_default[i]) return false;
    return true;
}

// Goes over the calls in the pure udfs decoded from batch on until a whole round
// changes nothing; step(v, call) tells whether it changed v.
template <class Step> void until_settled(int batch, Step step) {
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = batch; i < udf_count; i++) {
            pure_udf &v = udfs[i];
            for (int k = v.first_node; k < v.end_node && v.state == STATE_PURE; k++)
                if (nodes[k].kind == NODE_CALL && step(v, nodes[k])) changed = true;
        }
    }
}

// The udf of header udf decoded, with every udf it may call; a udf whose calls
// reach one that does not qualify does not qualify either.
pure_udf *decoded_udf(header *udf) {
    int batch = udf_count;
    pure_udf *u = slot_of(udf);
    if (!u || u->state != STATE_UNDECODED) return u;
    for (int i = batch; i < udf_count; i++) decode_udf(&udfs[i]);
    until_settled(batch, [](pure_udf &v, const pure_node &call) {
        if (call_qualifies(call)) return false;
        v.state = STATE_IMPURE;
        return true;
    });
    // The bounds of a level hold for every level a call may reach.
    until_settled(batch, [](pure_udf &v, const pure_node &call) {
        bool changed = false;
        const pure_udf *callee = call.callee;
        if (callee->reach_room > v.reach_room) v.reach_room = callee->reach_room, changed = true;
        if (callee->reach_stack > v.reach_stack) v.reach_stack = callee->reach_stack, changed = true;
        return changed;
    });
    return u;
}

// --- running -------------------------------------------------------------------

// A level that finds the text path short of levels, of the area or of the
// machine stack (counted down in levels from the first level on), an
// interruption, or a traced udf makes the call give up; every level after that
// returns at once.
bool gave_up;
// The stack the text path needs beyond its levels, for the statement that
// follows the call.
const long stack_margin = 64L << 10;

[[gnu::noinline]] double give_up() {
    gave_up = true;
    return 0;
}

double call_value(const pure_node *n, const pure_slot *frame, result_tag *tag, long levels);
double nested_value(const pure_node *n, const pure_slot *frame, long levels);

inline bool is_leaf(const pure_node *n) { return n->kind <= NODE_PARAMETER; }
inline double leaf_value(const pure_node *n, const pure_slot *frame) {
    return n->kind == NODE_NUMBER ? n->number : frame[n->parameter].x;
}

inline double combined(const pure_node *n, double x, double y) {
    switch (n->kind) {
    case NODE_ADD: return x + y;
    case NODE_SUBTRACT: return x - y;
    case NODE_MULTIPLY: return x * y;
    default: return x / y;
    }
}

// The value of an expression, its operands taken from the left as the
// evaluator takes them. An operand, a call, or an operation of two operands,
// the common ones, are taken here without a call of their own.
[[gnu::always_inline]] inline double value_of(const pure_node *n, const pure_slot *frame, long levels) {
    if (is_leaf(n)) return leaf_value(n, frame);
    if (n->kind == NODE_CALL) return call_value(n, frame, nullptr, levels);
    const pure_node *left = n->left, *right = n->right;
    if (is_leaf(left) && is_leaf(right)) return combined(n, leaf_value(left, frame), leaf_value(right, frame));
    return nested_value(n, frame, levels);
}

double nested_value(const pure_node *n, const pure_slot *frame, long levels) {
    double x = value_of(n->left, frame, levels);
    double y = value_of(n->right, frame, levels);
    return combined(n, x, y);
}

inline bool condition_holds(const pure_op *op, const pure_slot *frame) {
    double x = op->left.is_number ? op->left.number : frame[op->left.parameter].x;
    double y = op->right.is_number ? op->right.number : frame[op->right.parameter].x;
    switch (op->kind) {
    case OP_LESS: return x < y;
    case OP_LESS_EQUAL: return x <= y;
    case OP_EQUAL: return x == y;
    default: return x != y;
    }
}

// The body of u over its frame, levels the levels the text path has from this
// one on; tag, where not null, takes the name and flags of the result.
[[gnu::always_inline]] inline double run_udf(const pure_udf *u, const pure_slot *frame, result_tag *tag, long levels) {
    if (__builtin_expect(gave_up || levels <= 0 || (u->udf->flags & flag_trace), 0)) return give_up();
    const pure_op *op = u->first_op;
    for (;;) {
        if (op->kind <= OP_NOT_EQUAL) {
            bool holds = condition_holds(op, frame);
            // The text path looks for the Escape key after the statement.
            if (__builtin_expect(key_check_escape() == key_escape, 0)) {
                interrupt_pending = 1;  // for the text path, which reports it where it looks
                return give_up();
            }
            op = holds ? op + 1 : op->to;
        } else if (op->kind == OP_RETURN) {
            break;
        } else if (op->kind == OP_JUMP) {
            op = op->to;
        } else {
            return give_up();
        }
    }
    const pure_node *value = op->value;
    if (!tag) return value_of(value, frame, levels);
    if (value->kind == NODE_PARAMETER) {
        // A copy of the entry the name leads to, its name and flags with it.
        const pure_slot &slot = frame[value->parameter];
        tag->name = slot.name;
        tag->flags = slot.flags;
        return slot.x;
    }
    if (value->kind == NODE_CALL) return call_value(value, frame, tag, levels);
    tag->name = nullptr;
    tag->flags = 0;
    return value_of(value, frame, levels);
}

// An argument becomes a value of the callee's frame as the binding makes it,
// named after the parameter, a lone parameter passed on as the reference it is.
[[gnu::always_inline]] inline void bind_argument(pure_slot &slot, const pure_node *argument, const char *name,
                                                 const pure_slot *frame, long levels) {
    if (argument->kind == NODE_PARAMETER) {
        slot = frame[argument->parameter];
    } else if (argument->kind == NODE_CALL) {
        result_tag result;
        double x = call_value(argument, frame, &result, levels);
        slot = {x, name, result.flags & ~flag_loop_counter};
    } else {
        slot = {value_of(argument, frame, levels), name, 0};
    }
}

double call_value(const pure_node *n, const pure_slot *frame, result_tag *tag, long levels) {
    const pure_udf *callee = n->callee;
    pure_slot arguments[max_pure_parameters];
    int count = n->count;
    if (count == 1) {
        bind_argument(arguments[0], n->arguments[0], callee->parameter_names[0], frame, levels);
    } else {
        for (int i = 0; i < count; i++)
            bind_argument(arguments[i], n->arguments[i], callee->parameter_names[i], frame, levels);
    }
    for (int i = count; i < callee->parameters; i++) arguments[i] = callee->defaults[i];
    return run_udf(callee, arguments, tag, levels - 1);
}

// The call of udf with the n arguments at first computed, when the udf
// qualifies and the arguments are reals (or references to real variables)
// bound to parameters: the value and the name and flags of the result.
[[gnu::always_inline]] inline bool compute_call(header *udf, header *first, int n, double *x, result_tag *tag) {
    // An error standing already is reported by the text path; a restore asked
    // for is made by the statements of the body.
    if (error || pending_image) return false;
    if (decoded_version != udf_text_version) forget_decoded();
    pure_udf *u = last_decoded;
    if (udf != last_udf) {
        u = decoded_udf(udf);
        if (!u) return false;
        last_udf = udf;
        last_decoded = u;
    }
    if (u->state != STATE_PURE || n > u->parameters) return false;
    char *p = reinterpret_cast<char *>(first);
    if (newram - p != real_entry_size * n) return false;
    pure_slot frame[max_pure_parameters];
    for (int i = 0; i < n; i++, p += real_entry_size) {
        header *argument = entry(p);
        if (argument->size != real_entry_size) return false;
        if (argument->type == T_REAL) {
            frame[i] = {*real_data(argument), u->parameter_names[i], argument->flags & ~flag_loop_counter};
        } else if (argument->type == T_REFERENCE && reference_target(argument)) {
            header *variable = follow_references(argument);
            if (variable->type != T_REAL || variable->size != real_entry_size) return false;
            frame[i] = {*real_data(variable), variable->name, variable->flags};
        } else {
            return false;
        }
    }
    for (int i = n; i < u->parameters; i++) {
        if (!u->has_default[i]) return false;
        frame[i] = u->defaults[i];
    }
    // The levels the text path can go down: before "To many recursions!", and
    // before the area or the machine stack would run short at the most a
    // level may take.
    long levels = max_call_depth - call_depth, by_frames = max_outer_frames - outer_frame_count;
    if (by_frames < levels) levels = by_frames;
    long room = ramend - newram;
    if (levels * u->reach_room > room) levels = room / u->reach_room;
    char here;
    uintptr_t at = reinterpret_cast<uintptr_t>(&here), floor = reinterpret_cast<uintptr_t>(stack_floor);
    long stack = at > floor && at - floor > stack_margin ? static_cast<long>(at - floor - stack_margin) : 0;
    if (levels * u->reach_stack > stack) levels = stack / u->reach_stack;
    gave_up = false;
    *x = run_udf(u, frame, tag, levels);
    return !gave_up;
}

void write_result(char *place, double x, const result_tag &tag) {
    header *h = entry(place);
    h->size = real_entry_size;
    if (tag.name) memcpy(h->name, tag.name, sizeof h->name + sizeof h->xor_hash);
    else memset(h->name, 0, sizeof h->name + sizeof h->xor_hash);
    h->type = T_REAL;
    h->flags = tag.flags;
    memcpy(real_data(h), &x, sizeof x);
}

}  // namespace

bool pure_call_done(header *udf, header *first, int n) {
    double x;
    result_tag tag;
    if (!compute_call(udf, first, n, &x, &tag)) return false;
    // What the text path leaves besides the result: the command-level frame
    // taken at the outermost call, and the state of the statement step after
    // the return.
    if (outer_frame_count == 0) {
        globalstart = startlocal;
        globalend = endlocal;
    }
    write_result(reinterpret_cast<char *>(first), x, tag);
    newram = reinterpret_cast<char *>(first) + real_entry_size;
    quit_flag = 0;
    error_shown = 0;
    command_code = code_return;
    return true;
}

void pure_call_predict(header *udf, header *first, int n, pure_call_note *note) {
    note->computed = false;
    double x;
    result_tag tag;
    if (!compute_call(udf, first, n, &x, &tag)) return;
    write_result(note->result, x, tag);
    note->newram_after = reinterpret_cast<char *>(first) + real_entry_size;
    note->computed = true;
}

void pure_call_compare(header *udf, header *first, const pure_call_note &note) {
    if (!note.computed || (error && user_interrupt)) return;
    if (!error && newram == note.newram_after && memcmp(first, note.result, sizeof note.result) == 0 &&
        quit_flag == 0 && error_shown == 0 && command_code == code_return)
        return;
    fprintf(stderr, "The decoded body of %s gave another result than its text.\n", udf->name);
    abort();
}
