// session/tracer.h — the single-step debugger of udf lines and the trace command.
#pragma once

// Shows a stored udf line before it runs and waits for a debugger key.
void trace_line(const char *line);
void command_trace();
