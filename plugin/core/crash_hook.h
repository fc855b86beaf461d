#pragma once
// Installs the calling thread's translator that turns a hardware exception inside the plug-in
// into a crash dump and a standard exception. Called from the entry point and from every idle
// call, always on the host's main thread.

#include <stdexcept>

void install_crash_translator();

namespace quorix {

// What the translator throws: a standard exception whose message asks the user to send the
// dump to support. Its own type lets a caller tell a fault from an ordinary failure.
class hardware_fault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quorix
