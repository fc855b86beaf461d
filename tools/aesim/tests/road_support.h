#pragma once
// What the road tests through the simulated host share: the plug-in beside the tests, the
// user's folder the plug-in keeps its settings and lists in, the host's log as text, the
// palette's last traced state, and a fixture that loads the plug-in and presses its shortcut.
//
// The tests' Wine prefix is shared with the demo, so a test that lets the plug-in write the
// user's folder leaves it as it found a fresh user's: the fixture removes the plug-in's
// files there before the test and after it. Files of the test's own (a frame, a capture
// folder) go in its scratch folder.

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "kdsdk/tests/support/child_process.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "tools/aesim/host.h"

namespace road {

inline std::wstring plugin_path() { return (qx_test::program_folder() / L"Quorix.aex").wstring(); }

// The maker's folder under the user's local application data.
inline std::filesystem::path user_folder() {
    PWSTR path = nullptr;
    std::filesystem::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path)))
        out = std::filesystem::path(path) / L"Keldane";
    CoTaskMemFree(path);
    return out;
}

// The settings file, both list files and the thumbnail cache (its data and its index).
inline void clear_user_files() {
    std::error_code ec;
    for (const wchar_t* name : {L"effects_settings", L"effects_search.txt", L"effects_shortcuts.txt", L"effects_cache",
                                L"effects_cache.header"})
        std::filesystem::remove(user_folder() / name, ec);
}

inline std::string dump(const aesim::host& h) {
    std::string out;
    for (const auto& r : h.log()) out += r.to_string() + "\n";
    return out;
}

// The last "palette ..." trace without its "Quorix: " prefix, or "".
inline std::string last_palette_state(const aesim::host& h) {
    const auto t = h.traces();
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        if (it->rfind("Quorix: palette ", 0) == 0) return it->substr(8);
    }
    return {};
}

// Loads the plug-in into a host of the test's project, one idle call for its set-up, the
// host's main window in front; quits and clears the user's files at the end, and removes the
// scratch folder.
class host_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(user_folder());
        clear_user_files();
    }
    void TearDown() override {
        stop();
        clear_user_files();
    }
    void start(aesim::host_config config) {
        host_ = std::make_unique<aesim::host>(std::move(config));
        ASSERT_TRUE(host_->load(plugin_path())) << dump(*host_);
        host_->idle(1);
        ASSERT_TRUE(host_->set_foreground(aesim::window_role::main));
    }
    void stop() {
        if (host_) host_->quit();
        host_.reset();
    }
    // The palette shortcut pressed and released, as the idle hook polls it.
    void shortcut() {
        host_->set_keys({VK_LCONTROL, VK_SPACE});
        host_->idle(1);
        host_->set_keys({});
        host_->idle(1);
    }
    HWND palette() { return host_->find_window(L"Effects Popup"); }
    aesim::host& h() { return *host_; }

    qx_test::scratch_folder dir_;
    std::unique_ptr<aesim::host> host_;
};

}  // namespace road
