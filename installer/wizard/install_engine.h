#pragma once
// The install engine the wizard drives: each installer builds its own `installer::System`
// (slots and labels, the search for installed host versions, the install job with its
// per-slot codes and done flag), with the same members and codes.

#if defined(_WIN32)
#include "installer/win/system.h"
#else
#include "installer/mac/system.h"
#endif
