/*
 * Starts a helper program that lies beside the running executable, then polls or ends it through
 * its process id. start_sibling builds the path from program_folder and wraps the id in an object
 * whose destructor kills the child. kill and running share ended_: once it is true, neither uses
 * the id again, because the system may give the id of a reaped child to another process.
 */
#include "kdsdk/tests/support/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace qx_test {

std::filesystem::path program_folder() {
    char buffer[PATH_MAX];
    // readlink writes no closing zero, so only the count it returns tells where the path ends.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

std::unique_ptr<child_process> child_process::start_sibling(const std::string& program,
                                                            const std::vector<std::string>& args) {
    const std::string path = program_folder().native() + "/" + program;
    std::vector<std::string> storage{path};
    storage.insert(storage.end(), args.begin(), args.end());
    // These pointers lead into storage, which must not grow or change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return nullptr;
    return std::unique_ptr<child_process>(new child_process(pid));
}

child_process::~child_process() { kill(); }

void child_process::kill() {
    if (ended_) return;
    ::kill(static_cast<pid_t>(handle_), SIGKILL);
    int status = 0;
    // The wait reaps the killed child, and a signal that interrupts it only starts it again.
    while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
}

bool child_process::running() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(static_cast<pid_t>(handle_), &status, WNOHANG) == 0) return true;
    ended_ = true;
    return false;
}

}  // namespace qx_test
