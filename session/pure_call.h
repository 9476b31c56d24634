// session/pure_call.h — calls of udfs whose whole effect is one real, computed
// from decoded bodies without running their text.
#pragma once
#include "core/memory.h"

// A udf qualifies when its body holds nothing but ifs whose conditions compare
// two parameters or numbers, and returns of one sum, difference, product or
// quotient of parameters, numbers and calls of udfs that qualify. Its body is
// decoded from the stored text on the first call and kept while
// udf_text_version stands (so is the answer that it does not qualify); the
// text itself is never changed.

// The call of udf with the n arguments at first (up to newram, none after a
// ";"), where nothing traces or checks after each statement: when the udf
// qualifies, every argument is a real and the text path would run the call to
// its end without an error, the result is left at first exactly as the text
// path leaves it and true returned. False, with nothing changed, otherwise.
bool pure_call_done(header *udf, header *first, int n);

// The same computation where the area checker runs: the result is only noted,
// and pure_call_compare then aborts the program when the text path that ran
// the call left anything else.
struct pure_call_note {
    bool computed;
    alignas(8) char result[40];
    char *newram_after;
};
void pure_call_predict(header *udf, header *first, int n, pure_call_note *note);
void pure_call_compare(header *udf, header *first, const pure_call_note &note);
