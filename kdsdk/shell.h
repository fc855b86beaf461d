#pragma once
// The system's file and folder dialogs, shell open and reveal. All go through one
// replaceable backend so tests never block on a modal dialog; the default is the platform's.

#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/platform.h"

namespace kdsdk {

struct file_filter {
    std::string name;     // "PNG files (*.png)"
    std::string pattern;  // "*.png"
};

namespace file_browser {

enum dialog_kind : int { save_dialog = 0, open_dialog = 1 };

// A modal open (kind 1) or save (kind 0) dialog. Empty when cancelled; an open dialog answers
// at most one path. Throws kd_exception when the system dialog fails.
std::vector<file_path> file_dialog(os_window_handle parent, int kind, std::string_view title,
                                   const std::vector<file_filter>& filters, int default_filter,
                                   std::string_view default_name);
// A modal folder picker; empty when cancelled. Throws kd_exception when the dialog fails.
file_path folder_select_dialog(os_window_handle parent, std::string_view title, const file_path& start_folder);

}  // namespace file_browser

// Opens a file or web address with its default program; the outcome is not reported.
void shell_open(std::string_view target);
// Opens a file-browser window with the file selected; the outcome is not reported.
void shell_reveal(const file_path& path);

class shell_backend {
public:
    virtual ~shell_backend() = default;
    virtual std::vector<file_path> file_dialog(os_window_handle parent, int kind, std::string_view title,
                                               const std::vector<file_filter>& filters, int default_filter,
                                               std::string_view default_name) = 0;
    virtual file_path folder_select_dialog(os_window_handle parent, std::string_view title,
                                           const file_path& start_folder) = 0;
    virtual void shell_open(std::string_view target) = 0;
    virtual void shell_reveal(const file_path& path) = 0;
};

// The platform's own backend.
shell_backend& platform_shell_backend();
// Replaces the backend the free functions use; nullptr restores the platform's.
void set_shell_backend(shell_backend* backend);

}  // namespace kdsdk
