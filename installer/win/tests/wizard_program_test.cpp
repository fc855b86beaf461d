// kdinstaller.exe itself, as the elevated instance ("/UAC"): it finds the host versions
// seeded into the machine's registry, is driven page by page with real input (the pointer
// put on a button, the button messages posted to the wizard's window), installs, and ends
// with Finish. Each page is saved as a screenshot beside the test ("screens\").

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/wizard/images/installer_art.h"
#include "kdsdk/tests/support/child_process.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/win32/tests/support/screen_capture.h"

namespace {

namespace fs = std::filesystem;
using qx_test::program_folder;
using qx_test::read_text;

const wchar_t* const wizard_title = L"Quorix for After Effects Installer";

bool wait_for(const std::function<bool()>& ready, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (!ready()) {
        if (GetTickCount64() >= end) return false;
        Sleep(50);
    }
    return true;
}

// The top-level window of a process with a title.
HWND window_of(DWORD process, const wchar_t* title) {
    struct search {
        DWORD process;
        const wchar_t* title;
        HWND found;
    } s{process, title, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t text[256] = {};
            GetWindowTextW(hwnd, text, 256);
            if (owner == s->process && IsWindowVisible(hwnd) && std::wcscmp(text, s->title) == 0) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The window's client area as it is on the screen: width, height and RGBA pixels.
struct capture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

capture capture_client(HWND hwnd) {
    const RECT r = kdsdk::ui::win32::testing::client_on_screen(hwnd);
    const kdsdk::ui::win32::testing::screen_capture shot(r);
    capture c{r.right - r.left, r.bottom - r.top, {}};
    c.rgba.reserve(static_cast<std::size_t>(c.width) * c.height * 4);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t v = shot.at(r.left + x, r.top + y);
            c.rgba.insert(c.rgba.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v), 255});
        }
    return c;
}

// Saves what the window shows once it differs from `before` (a page that has been left), or
// after a few seconds; answers what was saved.
capture screenshot(HWND hwnd, const std::wstring& name, const capture& before = {}) {
    capture c = capture_client(hwnd);
    for (int tries = 0; tries < 50 && !before.rgba.empty() && c.rgba == before.rgba; ++tries) {
        Sleep(100);
        c = capture_client(hwnd);
    }
    const auto png = kdsdk::ui::encode_png(c.width, c.height, false, c.rgba.data());
    fs::create_directories(program_folder() / L"screens");
    std::ofstream(program_folder() / L"screens" / (name + L".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return c;
}

bool banner_shown(const capture& c) {
    if (c.width < 160 || c.height < 310) return false;
    const std::uint8_t* p = &c.rgba[(static_cast<std::size_t>(300) * c.width + 10) * 4];
    return p[0] > p[1] + 20 && p[2] > p[1] + 30;
}

// A click as the user makes it: the pointer on the client point, then the button messages.
void click(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    SetCursorPos(p.x, p.y);
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    Sleep(300);
}

// The wizard's buttons (client coordinates at 96 DPI): Back, Next, Cancel / Finish.
constexpr POINT next_button{290 + 42, 320 + 15};
constexpr POINT cancel_button{405 + 42, 320 + 15};

class WizardProgram : public ::testing::Test {
protected:
    void SetUp() override { remove_versions(); }
    void TearDown() override {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        remove_versions();
    }
    static void remove_versions() {
        HKEY software = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &software) ==
            ERROR_SUCCESS) {
            RegDeleteTreeW(software, L"Adobe");
            RegCloseKey(software);
        }
    }
    // A host version whose "PluginInstallPath" is a folder below the scratch folder.
    fs::path seed(const std::wstring& version, const std::wstring& folder) {
        const fs::path plugins = root_ / folder / L"Support Files" / L"Plug-ins";
        fs::create_directories(plugins);
        HKEY key = nullptr;
        const std::wstring name = L"SOFTWARE\\Adobe\\After Effects\\" + version;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return {};
        const std::wstring value = plugins.wstring();
        RegSetValueExW(key, L"PluginInstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return plugins;
    }
    // kdinstaller.exe "/UAC"; its wizard window once shown.
    HWND start() {
        std::wstring command = L"\"" + (program_folder() / L"built\\kdinstaller.exe").wstring() + L"\" /UAC";
        STARTUPINFOW info{};
        info.cb = sizeof info;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &info, &process_))
            return nullptr;
        HWND hwnd = nullptr;
        wait_for([&] { return (hwnd = window_of(process_.dwProcessId, wizard_title)) != nullptr; }, 20000);
        if (hwnd) {
            SetForegroundWindow(hwnd);
            // Painted: the banner's purple at its lower left.
            wait_for([&] { return banner_shown(capture_client(hwnd)); }, 10000);
        }
        return hwnd;
    }
    // The exit code once the program has ended; -1 while it still runs after the wait.
    int exit_code(DWORD ms) {
        if (WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }

    qx_test::scratch_folder scratch_;
    const fs::path root_ = scratch_.root();
    PROCESS_INFORMATION process_{};
};

using WizardProgramOnDesktop = WizardProgram;

TEST_F(WizardProgramOnDesktop, InstallsTwoFoundVersionsPageByPage) {
    const fs::path cc2018 = seed(L"15.0", L"AE CC 2018");
    const fs::path other = seed(L"16.0", L"AE 2019");
    ASSERT_FALSE(cc2018.empty()) << "the machine's registry cannot be written here";
    HWND wizard = start();
    ASSERT_NE(wizard, nullptr);
    capture page = screenshot(wizard, L"wizard_0_introduction");
    EXPECT_TRUE(banner_shown(page));
    click(wizard, next_button.x, next_button.y);
    page = screenshot(wizard, L"wizard_1_versions", page);
    click(wizard, next_button.x, next_button.y);
    page = screenshot(wizard, L"wizard_2_summary", page);
    click(wizard, next_button.x, next_button.y);

    const std::string plugin = read_text(program_folder() / L"built\\Quorix.aex");
    ASSERT_FALSE(plugin.empty());
    const fs::path installed[] = {cc2018 / L"Keldane\\Quorix.aex", other / L"Keldane\\Quorix.aex"};
    const fs::path scripts[] = {cc2018.parent_path() / L"Scripts\\ScriptUI Panels\\Quorix.jsx",
                                other.parent_path() / L"Scripts\\ScriptUI Panels\\Quorix.jsx"};
    EXPECT_TRUE(wait_for([&] { return fs::exists(scripts[0]) && fs::exists(scripts[1]); }, 30000));
    Sleep(1000);
    screenshot(wizard, L"wizard_3_result", page);
    for (const auto& file : installed) EXPECT_EQ(read_text(file), plugin) << file;
    for (const auto& file : scripts)
        EXPECT_EQ(read_text(file), read_text(program_folder() / L"built\\Quorix.jsx")) << file;

    // Finish closes the wizard without a question, and the program ends.
    click(wizard, cancel_button.x, cancel_button.y);
    EXPECT_EQ(exit_code(10000), 0);
}

TEST_F(WizardProgramOnDesktop, LockedTargetAsksToRetryAndTheRetryInstalls) {
    const fs::path plugins = seed(L"14.0", L"AE CC 2017");
    ASSERT_FALSE(plugins.empty()) << "the machine's registry cannot be written here";
    fs::create_directories(plugins / L"Keldane");
    const fs::path held = plugins / L"Keldane\\Quorix.aex";
    std::ofstream(held, std::ios::binary) << "loaded by the host";
    HANDLE host = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(host, INVALID_HANDLE_VALUE);

    HWND wizard = start();
    ASSERT_NE(wizard, nullptr);
    for (int page = 0; page < 3; ++page) click(wizard, next_button.x, next_button.y);
    HWND question = nullptr;
    EXPECT_TRUE(
        wait_for([&] { return (question = window_of(process_.dwProcessId, L"Failed to install")) != nullptr; }, 30000));
    CloseHandle(host);
    ASSERT_NE(question, nullptr);
    Sleep(500);
    screenshot(wizard, L"wizard_3_failed");
    screenshot(question, L"wizard_retry_question");
    EXPECT_EQ(read_text(held), "loaded by the host");

    // YES (the first button, Enter) retries; the host has let go of the plug-in meanwhile.
    PostMessageW(question, WM_KEYDOWN, VK_RETURN, 0);
    const std::string plugin = read_text(program_folder() / L"built\\Quorix.aex");
    EXPECT_TRUE(wait_for([&] { return read_text(held) == plugin; }, 30000));
    EXPECT_TRUE(
        wait_for([&] { return fs::exists(plugins.parent_path() / L"Scripts\\ScriptUI Panels\\Quorix.jsx"); }, 30000));
    Sleep(1000);
    EXPECT_EQ(window_of(process_.dwProcessId, L"Failed to install"), nullptr);
    screenshot(wizard, L"wizard_3_retried");
    click(wizard, cancel_button.x, cancel_button.y);
    EXPECT_EQ(exit_code(10000), 0);
}

// The program's own resources: the manifest asks for the invoker's rights and per-monitor DPI,
// and the icon group "IDI_APPICON" holds the seven sizes of our icon.
TEST(WizardProgramResources, ManifestAndIconGroup) {
    HMODULE program = LoadLibraryExW((program_folder() / L"built\\kdinstaller.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);
    auto resource = [&](LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(program, name, type);
        if (!found) return std::string();
        return std::string(static_cast<const char*>(LockResource(LoadResource(program, found))),
                           SizeofResource(program, found));
    };
    const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    EXPECT_NE(manifest.find(R"(level="asInvoker" uiAccess="false")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">True/PM</dpiAware>"), std::string::npos) << manifest;
    const std::string group = resource(L"IDI_APPICON", MAKEINTRESOURCEW(14));
    ASSERT_GE(group.size(), 6u);
    const int count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    EXPECT_EQ(count, static_cast<int>(installer::art::icon_sizes().size()));
    EXPECT_EQ(count, 7);
    FreeLibrary(program);
}

}  // namespace

namespace {

// Without the marker the program hands itself to the shell's "runas" verb and ends at once;
// the instance the shell starts carries "/UAC" and shows the wizard. (Wine has no elevation:
// its shell starts the program with the user's rights and no prompt.)
TEST(WizardProgramStartOnDesktop, WithoutTheMarkerItRelaunchesItselfAndEnds) {
    std::wstring command = L"\"" + (program_folder() / L"built\\kdinstaller.exe").wstring() + L"\"";
    STARTUPINFOW info{};
    info.cb = sizeof info;
    PROCESS_INFORMATION first{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &info, &first));
    ASSERT_EQ(WaitForSingleObject(first.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(first.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(window_of(first.dwProcessId, wizard_title), nullptr);
    CloseHandle(first.hThread);
    CloseHandle(first.hProcess);

    HWND wizard = nullptr;
    ASSERT_TRUE(wait_for(
        [&] { return (wizard = FindWindowW(nullptr, wizard_title)) != nullptr && IsWindowVisible(wizard); }, 20000));
    DWORD second_id = 0;
    GetWindowThreadProcessId(wizard, &second_id);
    EXPECT_NE(second_id, first.dwProcessId);
    HANDLE second = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, second_id);
    ASSERT_NE(second, nullptr);
    // Closing through the frame ends the modal run; nothing was installed.
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(second, 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(second, 1);
    EXPECT_TRUE(ended);
    CloseHandle(second);
}

}  // namespace
