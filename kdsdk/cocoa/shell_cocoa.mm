// The macOS shell backend: the folder picker is AppKit's open panel. The other dialogs and
// the shell calls are not used by the programs that run on macOS and answer as a cancel would.
#import <AppKit/AppKit.h>

#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/shell.h"

namespace kdsdk {

namespace {

class cocoa_shell final : public shell_backend {
public:
    std::vector<file_path> file_dialog(os_window_handle, int, std::string_view, const std::vector<file_filter>&, int,
                                       std::string_view) override {
        return {};
    }

    // The owner window and the start folder are not used: the panel is application-modal and
    // opens where the user last was.
    file_path folder_select_dialog(os_window_handle, std::string_view title, const file_path&) override {
        cocoa::autorelease_scope pool;
        [NSApplication sharedApplication];
        NSOpenPanel* panel = [NSOpenPanel openPanel];
        [panel setCanChooseDirectories:YES];
        [panel setCanCreateDirectories:YES];
        [panel setCanChooseFiles:NO];
        // The title names the default button.
        [panel setPrompt:cocoa::to_ns_string(title)];
        if ([panel runModal] != NSModalResponseOK) return {};
        NSURL* chosen = [panel URL];
        if (chosen == nil) return {};
        return file_path::from_native(cocoa::to_utf8([chosen path]));
    }

    void shell_open(std::string_view) override {}
    void shell_reveal(const file_path&) override {}
};

}  // namespace

shell_backend& platform_shell_backend() {
    static cocoa_shell backend;
    return backend;
}

}  // namespace kdsdk
