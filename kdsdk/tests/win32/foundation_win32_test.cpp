// The Windows bodies against the real system (under Wine in CI): registry and environment,
// creation times, junctions, system folders and a real, cancelled dialog.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <windows.h>
#include <shlobj.h>
#include <winioctl.h>

#include "../foundation_fixture.h"
#include "kdsdk/directory.h"
#include "kdsdk/files.h"
#include "kdsdk/kd_exception.h"
#include "kdsdk/shell.h"
#include "kdsdk/win32/shell_win32.h"

namespace {

using kdsdk::file_path;

// Pins the documents folder to a known path, so that the last fallback of get_registry_path has a
// predictable answer. TearDown also runs after a failed or skipped test, so neither the variable
// nor the registry key leaks into the next one.
class Win32Known : public ::testing::Test {
protected:
    void SetUp() override {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, file_path("C:/docs"));
    }
    void TearDown() override {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, file_path());
        SetEnvironmentVariableW(L"QX_FOUND_ROOT", nullptr);
        HKEY software = nullptr;
        // The key is opened in the 64-bit view, the same one the test writes to; a 32-bit build
        // would otherwise be redirected to a different key. Without the rights to open it there is
        // nothing to delete.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &software) ==
            ERROR_SUCCESS) {
            RegDeleteKeyExW(software, L"Keldane", KEY_WOW64_64KEY, 0);
            RegCloseKey(software);
        }
    }
};

using Win32KnownInRegistry = Win32Known;

TEST_F(Win32KnownInRegistry, RegistryPathFallsBackToTheVariableThenDocuments) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"QX_FOUND_ROOT", L"D:/captures"));
    // The variable holds a forward slash and the expected path a backslash, so both spellings have
    // to end up as equal paths.
    EXPECT_EQ(kdsdk::get_registry_path("", "QX_FOUND_ROOT"), file_path("D:\\captures"));
    // A value too long for the buffer was never read into it: it must not be taken.
    ASSERT_TRUE(SetEnvironmentVariableW(L"QX_FOUND_ROOT", std::wstring(600, L'x').c_str()));
    EXPECT_EQ(kdsdk::get_registry_path("", "QX_FOUND_ROOT"), file_path("C:/docs"));
    SetEnvironmentVariableW(L"QX_FOUND_ROOT", nullptr);
    EXPECT_EQ(kdsdk::get_registry_path("", "QX_FOUND_ROOT"), file_path("C:/docs"));
}

TEST_F(Win32KnownInRegistry, RegistryPathReadsTheMakersKeyFirst) {
    HKEY key = nullptr;
    // Writing below HKEY_LOCAL_MACHINE usually needs administrator rights, hence the skip instead
    // of a failure.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Keldane", 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        GTEST_SKIP() << "the machine's key cannot be written here";
    }
    const std::wstring root = L"E:\\Keldane Captures";
    // A null name sets the key's default value, which the lookup with an empty name must find. The
    // size is in bytes and includes the closing zero, as REG_SZ data should.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                   static_cast<DWORD>((root.size() + 1) * sizeof(wchar_t)));
    const DWORD number = 5;
    RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(key);
    // With the variable set as well, the first check shows that the registry wins and the second
    // that the fallback still works.
    ASSERT_TRUE(SetEnvironmentVariableW(L"QX_FOUND_ROOT", L"D:/captures"));

    EXPECT_EQ(kdsdk::get_registry_path("", "QX_FOUND_ROOT"), file_path(root));
    // Only string values count; anything else falls through to the variable.
    EXPECT_EQ(kdsdk::get_registry_path("number", "QX_FOUND_ROOT"), file_path("D:/captures"));
}

TEST(Win32KnownFolders, AreTheSystemsFolders) {
    wchar_t buffer[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, buffer)));
    EXPECT_EQ(kdsdk::get_local_data_path(), file_path(std::wstring_view(buffer)));
    EXPECT_TRUE(std::filesystem::is_directory(kdsdk::get_documents_path().native()));
}

class Win32Files : public qx_found::temp_folder_test {};

// Wine answers from the Unix file system, which keeps no creation time a program could set:
// there a file's creation time reads as its modification time.
bool running_under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST_F(Win32Files, SetFileDatesSetsBothTimesWhereTheSystemKeepsThem) {
    write(at("dated"), "x");
    // The two times differ, so swapping creation and modification would show.
    kdsdk::set_file_dates(at("dated"), 43200, 86400);
    const kdsdk::file_info info = kdsdk::get_file_info(at("dated"));
    EXPECT_EQ(info.modification_time, 86400);
    EXPECT_EQ(info.creation_time, running_under_wine() ? 86400 : 43200);
}

// A folder junction made the way the system's own tools make one.
bool make_junction(const file_path& link, const file_path& target) {
    // A junction is an empty folder with a reparse point attached, so the folder has to exist
    // first.
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    // The first flag opens the folder itself instead of following a reparse point; the second is
    // required to get a handle to any folder.
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::wstring substitute = L"\\??\\" + target.native();
    const std::wstring print = target.native();
    const USHORT sub_bytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    const USHORT print_bytes = static_cast<USHORT>(print.size() * sizeof(wchar_t));
    // The layout is an 8-byte header, four 16-bit offsets and lengths, then both names, each with
    // a 2-byte zero. For the target C:\t the names take 16 and 8 bytes, so the buffer holds 8 + 8
    // + 16 + 2 + 8 + 2 = 44.
    std::string buffer(8 + 8 + sub_bytes + 2 + print_bytes + 2, '\0');
    auto put16 = [&](std::size_t at, USHORT v) { std::memcpy(&buffer[at], &v, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(&buffer[0], &tag, 4);
    // The stored length leaves out the 8-byte header: 36 in the example above.
    put16(4, static_cast<USHORT>(buffer.size() - 8));
    put16(8, 0);
    put16(10, sub_bytes);
    // Name offsets count from byte 16, where the names begin. The print name follows the
    // substitute name and its zero, at 18 in the example, while the stored lengths leave the zeros
    // out.
    put16(12, static_cast<USHORT>(sub_bytes + 2));
    put16(14, print_bytes);
    std::memcpy(&buffer[16], substitute.data(), sub_bytes);
    std::memcpy(&buffer[16 + sub_bytes + 2], print.data(), print_bytes);
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    nullptr, 0, &returned, nullptr);
    CloseHandle(h);
    // Clears the plain folder away so that the caller can try a folder link under the same name.
    if (!ok) RemoveDirectoryW(link.c_str());
    return ok != 0;
}

TEST_F(Win32Files, JunctionOrLinkIsListedNotEnteredAndRemovedAsALink) {
    ASSERT_TRUE(kdsdk::make_dir(at("outside/deep")));
    write(at("outside/precious.txt"), "keep me");
    ASSERT_TRUE(kdsdk::make_dir(at("tree")));
    if (!make_junction(at("tree/junction"), at("outside"))) {
        // Else a folder link, which the walk and removal must treat the same way. Wine 8
        // answers success for it without making anything, hence the check.
        const DWORD error = GetLastError();
        CreateSymbolicLinkW(at("tree/junction").c_str(), at("outside").c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        // GetFileAttributesW reports on the link itself, not on its target, so the reparse bit
        // tells whether a link was really made.
        const DWORD attributes = GetFileAttributesW(at("tree/junction").c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            GTEST_SKIP() << "neither junctions nor folder links here: " << error;
        }
    }

    bool listed = false;
    for (const auto& e : kdsdk::directory{at("tree"), 1}) {
        const std::string rel = e.path.to_string();
        EXPECT_EQ(rel.find("precious"), std::string::npos) << "walked into the junction: " << rel;
        // The entry must appear as a folder (kind 1) and be flagged as a link.
        if (rel == "junction") listed = e.kind == 1 && e.link;
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(kdsdk::remove_dir(at("tree")));
    EXPECT_FALSE(exists(at("tree")));
    // Had the removal gone through the link, this file outside the tree would be lost.
    EXPECT_EQ(read(at("outside/precious.txt")), "keep me");
}

TEST_F(Win32Files, SystemFolderIsListedButNotEntered) {
    ASSERT_TRUE(kdsdk::make_dir(at("tree/sys")));
    write(at("tree/sys/inner.txt"), "i");
    ASSERT_TRUE(SetFileAttributesW(at("tree/sys").c_str(), FILE_ATTRIBUTE_SYSTEM));
    if ((GetFileAttributesW(at("tree/sys").c_str()) & FILE_ATTRIBUTE_SYSTEM) == 0) {
        GTEST_SKIP() << "the system attribute is not kept here";
    }
    bool listed = false, entered = false;
    for (const auto& e : kdsdk::directory{at("tree"), 1}) {
        const std::string rel = e.path.to_string();
        if (rel == "sys") listed = true;
        if (rel.find("inner") != std::string::npos) entered = true;
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(entered);
    // Makes the folder an ordinary one again before the test ends.
    SetFileAttributesW(at("tree/sys").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32Shell, RevealQuotesThePath) {
    // The quotes enclose only the path, whose spaces would otherwise split it, and forward slashes
    // come out as backslashes.
    EXPECT_EQ(kdsdk::win32::reveal_parameters(file_path("C:/My Captures/shot 1.png")),
              L"/select,\"C:\\My Captures\\shot 1.png\"");
}

// Finds the dialog by its title and cancels it as a user would, from another thread.
class dialog_canceller {
public:
    explicit dialog_canceller(const wchar_t* title)
        : thread_([this, title] {
              // Looks for the window up to 300 times, 100 ms apart, so it gives up after about 30
              // seconds.
              for (int i = 0; i < 300 && !stop_; ++i) {
                  if (HWND dialog = FindWindowW(nullptr, title)) {
                      found_ = true;
                      // Posting only queues the command; the dialog's own thread handles it.
                      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                      return;
                  }
                  Sleep(100);
              }
          }) {}
    ~dialog_canceller() {
        // The stop flag ends the search after at most one more sleep, so the join does not last
        // the full 30 seconds when no dialog appears.
        stop_ = true;
        thread_.join();
    }
    bool found() const { return found_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> found_{false};
    // Declared last so that both flags are initialised before the thread that uses them starts.
    std::thread thread_;
};

TEST(Win32Dialogs, RealSaveDialogIsShownAndCancelled) {
    kdsdk::set_shell_backend(nullptr);
    std::vector<file_path> chosen = {file_path("not cleared")};
    {
        // The canceller has to be running before the call below, which blocks until the dialog
        // closes. It searches for the very title that the dialog is given.
        dialog_canceller canceller(L"qx save dialog test");
        chosen = kdsdk::file_browser::file_dialog(nullptr, kdsdk::file_browser::save_dialog, "qx save dialog test",
                                                  {{"JPG files (*.jpg)", "*.jpg"}, {"PNG files (*.png)", "*.png"}}, 1,
                                                  "frame");
        // Without this check an empty result could also mean that no dialog ever opened.
        EXPECT_TRUE(canceller.found());
    }
    EXPECT_TRUE(chosen.empty());
}

TEST(Win32Dialogs, FolderDialogWithAMissingStartFolderOpensAnyway) {
    kdsdk::set_shell_backend(nullptr);
    file_path chosen("not cleared");
    {
        dialog_canceller canceller(L"qx folder dialog test");
        // The start folder is meant not to exist: the dialog must still appear, be found by its
        // title and return an empty path when cancelled.
        chosen = kdsdk::file_browser::folder_select_dialog(nullptr, "qx folder dialog test",
                                                           file_path("C:/qx/no/such/folder"));
        EXPECT_TRUE(canceller.found());
    }
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
