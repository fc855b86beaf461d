#pragma once
// The installer's start: the first instance, started with the user's rights, relaunches the
// program through the shell's "runas" verb with the marker "/UAC" and ends; the instance that
// carries the marker runs the wizard. The shell call and the wizard are handed in, so a test
// sees exactly what would be launched.

#include <functional>
#include <string>
#include <string_view>

namespace installer {

// What the first instance asks the shell to start.
struct shell_launch {
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
    int show_command = 0;
};

// True when the shell accepted the launch.
using shell_launcher = std::function<bool(const shell_launch&)>;

inline constexpr std::wstring_view elevation_marker = L"/UAC";

// The marker anywhere in the command line, as written (case-sensitive).
bool has_elevation_marker(std::wstring_view command_line);

// The program's exit code: 0 after the wizard or an accepted relaunch, 1 when the relaunch
// failed or the own path is unknown (empty) or was cut.
int start_installer(std::wstring_view command_line, const std::wstring& own_path, const shell_launcher& launch,
                    const std::function<void()>& run_wizard);

// The running executable's path; empty when it does not fit the system's path limit, so
// that no shortened path (which might name another program) is ever launched.
std::wstring own_program_path();
// ShellExecuteExW with the launch's verb, file, parameters and show command, nothing waited for.
bool shell_execute(const shell_launch& launch);

}  // namespace installer
