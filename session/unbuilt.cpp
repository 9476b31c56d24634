// session/unbuilt.cpp — entry points whose units are not part of this version
// yet. Each one fails with a clear message, so that every path through the session
// stays safe; the unit that implements it replaces it here.
#include "session/session.h"
