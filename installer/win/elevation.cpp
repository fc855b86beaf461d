/*
 * Decides from the command line whether this instance runs the wizard or asks the shell to start
 * the program again. The relaunch passes the marker as its only parameter, so the second instance
 * takes the wizard branch and the chain ends there.
 */
#include "installer/win/elevation.h"

#include <windows.h>
#include <shellapi.h>

namespace installer {

bool has_elevation_marker(std::wstring_view command_line) {
    return command_line.find(elevation_marker) != std::wstring_view::npos;
}

int start_installer(std::wstring_view command_line, const std::wstring& own_path, const shell_launcher& launch,
                    const std::function<void()>& run_wizard) {
    if (has_elevation_marker(command_line)) {
        run_wizard();
        return 0;
    }
    if (own_path.empty()) return 1;
    const shell_launch elevated{L"runas", own_path, std::wstring(elevation_marker), SW_SHOWDEFAULT};
    return launch(elevated) ? 0 : 1;
}

std::wstring own_program_path() {
    wchar_t path[MAX_PATH] = {};
    // The result is the length without the terminator, or the buffer size when the path was cut,
    // so 259 characters is the longest path accepted.
    const DWORD length = GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH);
    // A path that filled the buffer was cut.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(path, length);
}

bool shell_execute(const shell_launch& launch) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.lpVerb = launch.verb.c_str();
    info.lpFile = launch.file.c_str();
    info.lpParameters = launch.parameters.c_str();
    info.nShow = launch.show_command;
    return ShellExecuteExW(&info) != FALSE;
}

}  // namespace installer
