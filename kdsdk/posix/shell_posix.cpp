#include "kdsdk/shell.h"

namespace kdsdk {

namespace {

// No desktop backend here yet: every dialog is cancelled and the shell calls do nothing, the
// answers a user's cancel would give.
class cancelling_shell final : public shell_backend {
public:
    std::vector<file_path> file_dialog(os_window_handle, int, std::string_view, const std::vector<file_filter>&, int,
                                       std::string_view) override {
        return {};
    }
    file_path folder_select_dialog(os_window_handle, std::string_view, const file_path&) override { return {}; }
    void shell_open(std::string_view) override {}
    void shell_reveal(const file_path&) override {}
};

}  // namespace

shell_backend& platform_shell_backend() {
    static cancelling_shell backend;
    return backend;
}

}  // namespace kdsdk
