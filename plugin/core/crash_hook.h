#pragma once
// Installs the calling thread's translator that turns a hardware exception inside the plug-in
// into a crash dump and a standard exception. Called from the entry point and from every idle
// call, always on the host's main thread.
void install_crash_translator();
