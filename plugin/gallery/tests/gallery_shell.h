/*
 * Replaces the system's save and folder dialogs with prepared answers, so that a test can run the
 * code behind them without a dialog opening. The test sets an answer, triggers the action and then
 * reads the recorded calls. Records pile up in call order, and nothing in the class clears them.
 */
#pragma once
// A shell seam for the gallery's tests: the save and folder dialogs answer what the test set
// (empty: cancelled) and every call is recorded, reveals included. Installed while it lives.

#include <string>
#include <vector>

#include "kdsdk/shell.h"

namespace qx_gallery_test {

class scripted_shell final : public kdsdk::shell_backend {
public:
    // Registers its own address, hence no copies; keep one alive at a time, as the destructor
    // installs null.
    scripted_shell() { kdsdk::set_shell_backend(this); }
    ~scripted_shell() override { kdsdk::set_shell_backend(nullptr); }
    scripted_shell(const scripted_shell&) = delete;
    scripted_shell& operator=(const scripted_shell&) = delete;

    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle parent, int kind, std::string_view title,
                                              const std::vector<kdsdk::file_filter>& filters, int default_filter,
                                              std::string_view default_name) override {
        // One filter gives, for example, "save 1 Export | PNG *.png | 0 a.png".
        std::string call = "save " + std::to_string(kind) + " " + std::string(title) + " |";
        for (const kdsdk::file_filter& f : filters) call += " " + f.name + " " + f.pattern + " |";
        call += " " + std::to_string(default_filter) + " " + std::string(default_name);
        calls.push_back(call);
        parents.push_back(parent);
        // Cancelling is an empty list, not a list holding an empty path.
        if (save_answer.empty()) return {};
        return {save_answer};
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle parent, std::string_view title,
                                          const kdsdk::file_path& start) override {
        calls.push_back("folder " + std::string(title) + " [" + start.to_string() + "]");
        parents.push_back(parent);
        return folder_answer;
    }
    void shell_open(std::string_view target) override { calls.push_back("open " + std::string(target)); }
    void shell_reveal(const kdsdk::file_path& path) override {
        calls.push_back("reveal");
        revealed.push_back(path);
    }

    kdsdk::file_path save_answer;
    kdsdk::file_path folder_answer;
    std::vector<std::string> calls;
    // Filled by the two dialogs only, so its indices need not match those of calls.
    std::vector<kdsdk::os_window_handle> parents;
    std::vector<kdsdk::file_path> revealed;
};

}  // namespace qx_gallery_test
