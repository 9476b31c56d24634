// session/statement_in_pass.h — the statement step for a loop pass that has found
// the name a statement starts with in the name cache.
#pragma once
#include "core/name_cache.h"

// do_udf_statement for the statement at scan_pos, the first byte of a name whose
// slot place holds the name's place in the running frame (checked against the
// full lookup already where the checker is on): the step without the lookup,
// and without the probe for a run noted there, which the pass has made.
int do_udf_statement_at_place(name_place *place);
