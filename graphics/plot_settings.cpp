// graphics/plot_settings.cpp — the builtins that set one plot setting and give
// back its previous value: colours, widths, sizes, flags and styles.
#include <cstring>
#include "graphics/graphics_builtins.h"
#include "graphics/plot_state.h"
#include "session/general_builtins.h"

// A colour setting; outside 0 ... 15 it becomes fallback (-1: taken as given).
static void set_color(header *first, int *setting, int fallback, const char *message) {
    // A null h means the error is already reported; returning here leaves the setting unchanged.
    header *h = scalar_argument(first, 90, message);
    if (!h) return;
    int previous = *setting;
    // Fractions are cut toward zero, so 3.9 selects 3 and -0.5 selects 0, which is inside the
    // range.
    int c = truncate_to_int(*real_data(h));
    // With fallback 1, both 16 and -2 are stored as 1. A negative fallback switches the check off,
    // so 16 stays 16.
    if (fallback >= 0 && (c < 0 || c > 15)) c = fallback;
    *setting = c;
    return_real(first, previous);
}

// line_color can therefore hold any int; ps_color turns a value outside the table into 1 when a
// line is exported.
void builtin_color(header *first) { set_color(first, &line_color, -1, "Argument for color must be real!\n"); }
void builtin_framecolor(header *first) {
    set_color(first, &frame_color, 1, "Argument for framecolor must be real!\n");
}
void builtin_textcolor(header *first) {
    set_color(first, &text_color, 1, "Argument for textcolor must be integer!\n");
}
void builtin_wirecolor(header *first) {
    set_color(first, &wire_color, 1, "Argument for wirecolor must be integer!\n");
}
void builtin_huecolor(header *first) {
    set_color(first, &hue_color, 1, "Argument for densitycolor must be integer!\n");
}
void builtin_barcolor(header *first) {
    set_color(first, &bar_color, 3, "Argument for barcolor must be integer!\n");
}

// Each element is checked on its own: [20 5] stores 0 and 5. Both old values are copied first
// because the loop overwrites them before return_row builds the result.
void builtin_fillcolor(header *first) {
    const double *v = row_argument(first, 2, 90, "Argument for fillcolor must be a 1x2 vector!\n");
    if (!v) return;
    double previous[2] = {double(fill_colors[0]), double(fill_colors[1])};
    for (int k = 0; k < 2; k++) {
        int c = truncate_to_int(v[k]);
        fill_colors[k] = c < 0 || c > 15 ? 0 : c;
    }
    return_row(first, previous, 2);
}

void builtin_linewidth(header *first) {
    header *h = scalar_argument(first, 90, "Argument for linewidth must be a real!\n");
    if (!h) return;
    int previous = line_width;
    // Widths are stored in 16 bits in the graphics stream.
    int w = truncate_within(*real_data(h), -32768, 32767);
    // A width of 0 only asks for the current one. 0.7 and NaN act the same way, since both
    // truncate to 0.
    if (w != 0) line_width = w;
    return_real(first, previous);
}

void builtin_huegrid(header *first) {
    header *h = scalar_argument(first, 90, "Argument for densitygrid must be integer!\n");
    if (!h) return;
    int previous = hue_grid;
    hue_grid = truncate_to_int(*real_data(h));
    return_real(first, previous);
}

// The setting holds 1024 divided by the argument: 10 is stored as 102 and reads back as 1024 / 102
// = 10. An argument below 1 stores 0, and the tests around both divisions keep 0 from becoming a
// divisor.
void builtin_markersize(header *first) {
    header *h = scalar_argument(first, 90, "Argument for markersize must be integer!\n");
    if (!h) return;
    int previous = marker_size_setting > 0 ? 1024 / marker_size_setting : 0;
    int n = truncate_to_int(*real_data(h));
    marker_size_setting = n >= 1 ? 1024 / n : 0;
    return_real(first, previous);
}

// Every nonzero number, 0.5 and NaN included, switches the flag on, so the setting is stored as
// exactly 0 or 1.
static void set_flag(header *first, int *flag, const char *message) {
    header *h = scalar_argument(first, 2201, message);
    if (!h) return;
    int previous = *flag;
    *flag = *real_data(h) != 0;
    return_real(first, previous);
}

void builtin_scaling(header *first) { set_flag(first, &scaling, "Scaling needs a 1 or 0!\n"); }
void builtin_keepsquare(header *first) { set_flag(first, &keepsquare, "Keepsquare needs a 1 or 0!\n"); }
void builtin_twosides(header *first) { set_flag(first, &twosides, "Twosides needs a 1 or 0!\n"); }

// Holding and scaling are switched against each other: 1 gives holding 1 and scaling 0, while 0
// gives holding 0 and scaling 1. Only the old holding is returned, so a caller that needs the old
// scaling must save it separately.
void builtin_holding1(header *first) {
    header *h = scalar_argument(first, 2201, "Holding needs a 1 or 0!\n");
    if (!h) return;
    int previous = holding;
    holding = *real_data(h) != 0;
    scaling = *real_data(h) == 0;
    return_real(first, previous);
}

void builtin_holding0(header *first) { return_real(first, holding); }

// --- styles ----------------------------------------------------------------------

struct style_name {
    // A null text ends a list; the two lookup loops have no other bound.
    const char *text;
    int code;
};

static const style_name line_styles[] = {{"i", 0}, {"-", 1}, {".", 2}, {"--", 3}, {"->", 4}, {nullptr, 0}};
static const style_name marker_styles[] = {{"x", 0}, {"o", 1}, {"<>", 2}, {".", 3},
                                           {"+", 4}, {"[]", 5}, {"*", 6}, {nullptr, 0}};
// Two spellings can share a code. style_text returns the first match, so a bar style set as "O#"
// is reported as "#O".
static const style_name bar_styles[] = {{"#", 0}, {"#O", 1}, {"O#", 1}, {"O", 2}, {"|", 3}, {"-", 4},
                                        {"/", 5}, {"\\", 6}, {"\\/", 7}, {"/\\", 7}, {nullptr, 0}};

// The code of text in the list, or -1.
static int style_code(const style_name *list, const char *text) {
    for (; list->text; list++)
        if (strcmp(list->text, text) == 0) return list->code;
    return -1;
}

static const char *style_text(const style_name *list, int code) {
    for (; list->text; list++)
        if (list->code == code) return list->text;
    return "";
}

static void set_style(header *first, const style_name *list, int *setting, const char *message) {
    header *h = resolve_value(first);
    if (error) return;
    if (h->type != T_STRING) {
        report_error(90, "%s", message);
        return;
    }
    // The old name has to be looked up before the setting changes. It points into the static
    // table, so it stays valid while the result is pushed.
    const char *previous = style_text(list, *setting);
    int code = style_code(list, string_text(h));
    // An unknown name is no error: the setting stays and its current name is returned.
    if (code >= 0) *setting = code;
    header *result = push_string(previous, static_cast<long>(strlen(previous)), "");
    if (error) return;
    move_result(first, result);
}

void builtin_linestyle(header *first) {
    set_style(first, line_styles, &line_style, "Argument for linestyle must be string!\n");
}
void builtin_markerstyle(header *first) {
    set_style(first, marker_styles, &marker_style, "Argument for markerstyle must be a string!\n");
}
void builtin_barstyle(header *first) {
    set_style(first, bar_styles, &bar_style, "Argument for barstyle must be a string!\n");
}

// One string for any of the three styles: a line style, "m" and a marker, "b"
// and a bar; anything else resets all three.
void builtin_style(header *first) {
    header *h = resolve_value(first);
    if (error) return;
    if (h->type != T_STRING) {
        report_error(90, "Argument style must be a string!\n");
        return;
    }
    const char *s = string_text(h);
    int code;
    // The whole string is tried as a line style first; no line style starts with m or b, so the
    // prefixes cannot clash. "mx" sets marker 0 and "b#" sets bar 0, while "m?" matches nothing
    // and ends in the reset.
    if ((code = style_code(line_styles, s)) >= 0) line_style = code;
    else if (s[0] == 'm' && (code = style_code(marker_styles, s + 1)) >= 0) marker_style = code;
    else if (s[0] == 'b' && (code = style_code(bar_styles, s + 1)) >= 0) bar_style = code;
    else {
        // These are the same values the three settings start with in plot_state.cpp.
        line_style = 1;
        marker_style = 0;
        bar_style = 1;
    }
    return_first_argument(first);
}
