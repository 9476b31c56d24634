// frontend/terminal/text_screen.h — what the key services need to know about the text
// screen.
#pragma once

// 1 unless a line is being edited and it holds something; Ctrl-D then ends the input.
int text_edit_line_empty();
