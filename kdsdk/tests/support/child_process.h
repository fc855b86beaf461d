#pragma once
// Runs one of the test helper programs that are built beside the test executables, and ends
// it the hard way (SIGKILL, TerminateProcess), as a crash or a killed host would.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qx_test {

// The folder of the running test program, where its helpers and inputs are built.
std::filesystem::path program_folder();

class child_process {
public:
    // program: the helper's name without any extension. Null when it cannot be started.
    static std::unique_ptr<child_process> start_sibling(const std::string& program,
                                                        const std::vector<std::string>& args);
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    ~child_process();

    // Ends the process at once and waits until it is gone.
    void kill();
    // True while the process runs.
    bool running();

private:
    explicit child_process(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
    bool ended_ = false;
};

}  // namespace qx_test
