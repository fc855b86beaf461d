/*
 * Forwards the dialog and shell calls to one backend, looked up anew on every call, so a change
 * made with set_shell_backend holds from the next call on.
 */
#include "kdsdk/shell.h"

namespace kdsdk {

namespace {

// Returns a reference to the pointer itself, so that the setter can write through it.
shell_backend*& installed_backend() {
    static shell_backend* backend = nullptr;
    return backend;
}

shell_backend& backend() {
    shell_backend* b = installed_backend();
    return b != nullptr ? *b : platform_shell_backend();
}

}  // namespace

// Keeps the bare pointer: b must stay alive until another backend or nullptr takes its place.
void set_shell_backend(shell_backend* b) { installed_backend() = b; }

std::vector<file_path> file_browser::file_dialog(os_window_handle parent, int kind, std::string_view title,
                                                 const std::vector<file_filter>& filters, int default_filter,
                                                 std::string_view default_name) {
    return backend().file_dialog(parent, kind, title, filters, default_filter, default_name);
}

file_path file_browser::folder_select_dialog(os_window_handle parent, std::string_view title,
                                             const file_path& start_folder) {
    return backend().folder_select_dialog(parent, title, start_folder);
}

void shell_open(std::string_view target) { backend().shell_open(target); }

void shell_reveal(const file_path& path) { backend().shell_reveal(path); }

}  // namespace kdsdk
