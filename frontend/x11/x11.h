// frontend/x11/x11.h — opening the X11 front end, for the entry point; nothing here
// needs the X11 headers.
#pragma once

struct startup_options;
struct front_end_services;
class Meta;

// Opens the display and the window with the fonts and colours the options name and
// draws the empty text screen. Returns 1 when the window is open, 0 when no display
// was named and the default one cannot be reached (the terminal serves then). A
// display named with -d that cannot be reached, a missing or proportional font end
// the program with a message and status 1.
int x11_open(const startup_options *options);

// The graphics stream that also draws on the window while one is open.
Meta *x11_graphics_stream(int megabytes);

extern const front_end_services x11_services;
