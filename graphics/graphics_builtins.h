// graphics/graphics_builtins.h — the graphics builtins of the builtin table and
// the handlers of the graphics commands of the command table.
#pragma once
#include "core/memory.h"

// 2-D plots, the user range and the plot window.
void builtin_plot(header *first);
void builtin_plot0(header *first);
void builtin_mark(header *first);
void builtin_plotarea(header *first);
void builtin_setplot(header *first);
void builtin_frame(header *first);
void builtin_window0(header *first);
void builtin_window1(header *first);

// Texts, bars, the mouse and the screen queries.
void builtin_text(header *first);
void builtin_ctext(header *first);
void builtin_rtext(header *first);
void builtin_vtext(header *first);
void builtin_vctext(header *first);
void builtin_vrtext(header *first);
void builtin_vutext(header *first);
void builtin_vcutext(header *first);
void builtin_vrutext(header *first);
void builtin_textsize(header *first);
void builtin_bar(header *first);
void builtin_mouse(header *first);
void builtin_pixel(header *first);
void builtin_scale(header *first);
void builtin_pswindow(header *first);

// Settings.
void builtin_color(header *first);
void builtin_framecolor(header *first);
void builtin_textcolor(header *first);
void builtin_wirecolor(header *first);
void builtin_huecolor(header *first);
void builtin_barcolor(header *first);
void builtin_fillcolor(header *first);
void builtin_linewidth(header *first);
void builtin_huegrid(header *first);
void builtin_markersize(header *first);
void builtin_scaling(header *first);
void builtin_keepsquare(header *first);
void builtin_twosides(header *first);
void builtin_holding0(header *first);
void builtin_holding1(header *first);
void builtin_linestyle(header *first);
void builtin_markerstyle(header *first);
void builtin_barstyle(header *first);
void builtin_style(header *first);

// 3-D surfaces and fields.
void builtin_view0(header *first);
void builtin_view1(header *first);
void builtin_meshfactor(header *first);
void builtin_project(header *first);
void builtin_mesh(header *first);
void builtin_meshbar(header *first);
void builtin_wire(header *first);
void builtin_solid3(header *first);
void builtin_solid4(header *first);
void builtin_solidhue(header *first);
void builtin_contour(header *first);
void builtin_density(header *first);

// The picture as an SVG file.
void builtin_svg(header *first);

// Commands.
void command_meta();
void command_postscript();
void command_hold();
void command_shg();
// Shows the graphics until a key is pressed (shg, and Tab in the line editor).
void show_graphics_until_key();
