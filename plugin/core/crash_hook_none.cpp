#include "plugin/core/crash_hook.h"

// Stand-in until the crash-dump translator is linked in: hardware exceptions then stay the
// host's to handle.
void install_crash_translator() {}
