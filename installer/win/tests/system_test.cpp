// The install engine against the real system (Wine in CI): After Effects' version keys seeded
// into the machine-wide registry, installs into a scratch folder, the payloads the installer
// carries, and the installed plug-in loaded by the simulated host.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "installer/win/plugin_write.h"
#include "installer/win/system.h"
#include "kdsdk/files.h"
#include "kdsdk/kdpacker.h"
#include "kdsdk/tests/support/child_process.h"
#include "kdsdk/tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using qx_test::program_folder;
using qx_test::read_text;
using qx_test::write_text;

// What the installer was built from, copied beside the tests.
fs::path built(const wchar_t* name) { return program_folder() / L"built" / name; }

// Every name below a folder, relative to it.
std::set<std::wstring> listing(const fs::path& folder) {
    // Errors end the walk instead of throwing, so a folder that does not exist gives an empty set,
    // just as an empty folder does.
    std::set<std::wstring> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(fs::relative(it->path(), folder).wstring());
    return names;
}

// A scratch folder of its own per test; the machine-wide data folder points into it.
class Scratch : public ::testing::Test {
protected:
    // Without the override a successful install would make its data folder in the machine's real
    // application-data folder. The setting outlives the test object, so TearDown has to take it
    // back.
    void SetUp() override {
        fs::create_directories(root_ / L"ProgramData");
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, kdsdk::file_path(at(L"ProgramData")));
    }
    void TearDown() override {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, kdsdk::file_path());
    }
    fs::path path(const std::wstring& relative) const { return root_ / relative; }
    std::wstring at(const std::wstring& relative) const { return (root_ / relative).wstring(); }
    // The engine's folder lists: all empty but the slots given.
    static std::vector<std::wstring> slots(std::map<int, std::wstring> given) {
        // Every list has all 13 entries, and an empty entry means that this half of the slot is
        // left out of the job.
        std::vector<std::wstring> folders(installer::slot_count);
        for (auto& [slot, folder] : given) folders[slot] = folder;
        return folders;
    }
    // Runs the job on a thread of its own, as the wizard does, and waits for it.
    static void run(installer::System& system, std::vector<std::wstring> plugins, std::vector<std::wstring> scripts,
                    bool custom_is_current = true) {
        // The thread gets its own copies of the folder lists but works on the caller's System.
        // Joining before the return means that the tests read final codes and need not poll.
        std::thread job(&installer::System::install, &system, plugins, scripts, custom_is_current);
        job.join();
    }
    // Gives the codes in slot order, so that one comparison also proves that the slots not asked
    // for stayed at 0.
    static std::vector<int> codes(const installer::System& system) {
        std::vector<int> out;
        for (const auto& s : system.status) out.push_back(s.load());
        return out;
    }

    qx_test::scratch_folder scratch_;
    // Initialised from scratch_, which must therefore stay declared before it.
    const fs::path root_ = scratch_.root();
};

// -- the registry ------------------------------------------------------------------------------

struct registry_value {
    std::wstring key;
    DWORD type;  // REG_NONE: the key has no "PluginInstallPath"
    // Written only for REG_SZ; for REG_DWORD the seeding stores a number of its own and ignores
    // this text.
    std::wstring text;
};

// Deletes the machine's whole SOFTWARE\Adobe key before and after each test, not just the keys it
// seeded. Run it only where nothing real is registered there, such as a Wine prefix made for the
// tests.
class FindInstallations : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        remove_versions();
    }
    void TearDown() override {
        remove_versions();
        Scratch::TearDown();
    }
    static void remove_versions() {
        HKEY software = nullptr;
        // Names the 64-bit view so that a 32-bit build of the tests clears the same keys that seed
        // writes and that the engine's second search reads. A key that is not there is no error,
        // as the result of the deletion is not looked at.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &software) ==
            ERROR_SUCCESS) {
            RegDeleteTreeW(software, L"Adobe");
            RegCloseKey(software);
        }
    }
    // False when the machine's registry cannot be written here.
    static bool seed(const std::vector<registry_value>& values) {
        for (const auto& v : values) {
            HKEY key = nullptr;
            const std::wstring name = L"SOFTWARE\\Adobe\\After Effects\\" + v.key;
            // Creates the missing parent keys as well, so seeding works straight after
            // remove_versions has deleted the whole branch.
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                nullptr, &key, nullptr) != ERROR_SUCCESS)
                return false;
            // The stored size includes the terminator: 255 characters make 256 * 2 = 512 bytes,
            // just what the engine's buffer holds. A REG_NONE entry passes both branches, which
            // leaves the key without the value.
            if (v.type == REG_SZ)
                RegSetValueExW(key, L"PluginInstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                               static_cast<DWORD>((v.text.size() + 1) * sizeof(wchar_t)));
            else if (v.type == REG_DWORD) {
                // Only the type matters: the engine asks for strings alone, so the number itself
                // is never seen.
                const DWORD number = 12;
                RegSetValueExW(key, L"PluginInstallPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                               sizeof(number));
            }
            RegCloseKey(key);
        }
        return true;
    }
};

using FindInstallationsInRegistry = FindInstallations;

TEST_F(FindInstallationsInRegistry, RegistryCases) {
    // Three characters of drive root and 252 more make 255, which with the terminator fills the
    // engine's buffer of 256 exactly. The next string is one longer and no longer fits.
    const std::wstring long255 = L"C:\\" + std::wstring(252, L'p');
    const std::wstring long256 = L"C:\\" + std::wstring(253, L'p');
    const struct {
        const char* what;
        std::vector<registry_value> seeded;
        // Folders expected by slot; a slot not named here must come back empty. Versions without a
        // slot of their own are expected under 11.
        std::map<int, std::wstring> found;
        std::string other_label;
    } cases[] = {
        {"no version key at all", {}, {}, "Other"},
        {"11 is a version the plug-in does not run in", {{L"11", REG_SZ, L"C:\\AE11\\Plug-ins"}}, {}, "Other"},
        {"11, 12 and 16.0",
         {{L"11", REG_SZ, L"C:\\AE11\\Plug-ins"},
          {L"12", REG_SZ, L"C:\\AE12\\Plug-ins"},
          {L"16.0", REG_SZ, L"C:\\AE16\\Plug-ins"}},
         {{5, L"C:\\AE12\\Plug-ins"}, {11, L"C:\\AE16\\Plug-ins"}},
         "16.0"},
        {"13.0 is not 13", {{L"13.0", REG_SZ, L"D:\\AE13\\Plug-ins"}}, {{11, L"D:\\AE13\\Plug-ins"}}, "13.0"},
        {"13 is", {{L"13", REG_SZ, L"D:\\AE13\\Plug-ins"}}, {{6, L"D:\\AE13\\Plug-ins"}}, "Other"},
        {"every known version",
         {{L"13.5", REG_SZ, L"C:\\a"},
          {L"13.8", REG_SZ, L"C:\\b"},
          {L"14.0", REG_SZ, L"C:\\c"},
          {L"15.0", REG_SZ, L"C:\\d"},
          {L"8.0", REG_SZ, L"C:\\e"},
          {L"9.0", REG_SZ, L"C:\\f"},
          {L"10.0", REG_SZ, L"C:\\g"},
          {L"10.5", REG_SZ, L"C:\\h"}},
         {{7, L"C:\\a"}, {8, L"C:\\b"}, {9, L"C:\\c"}, {10, L"C:\\d"}},
         "Other"},
        {"a '/' path is stored with '\\'",
         {{L"15.0", REG_SZ, L"C:/Program Files/AE 2018/Support Files/Plug-ins"}},
         {{10, L"C:\\Program Files\\AE 2018\\Support Files\\Plug-ins"}},
         "Other"},
        {"255 characters are read", {{L"14.0", REG_SZ, long255}}, {{9, long255}}, "Other"},
        {"256 characters count as not installed", {{L"14.0", REG_SZ, long256}}, {}, "Other"},
        {"a value that is no string", {{L"12", REG_DWORD, L""}, {L"17.0", REG_DWORD, L""}}, {}, "Other"},
        {"a key without the value", {{L"12", REG_NONE, L""}}, {}, "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty registry, or the versions of the row before would still be
        // found.
        remove_versions();
        if (!seed(c.seeded)) GTEST_SKIP() << "the machine's registry cannot be written here";
        // A new object for each row, because a label changed by one search stays with its System
        // and would hide a row that should leave it as Other.
        installer::System system;
        const auto folders = system.find_installations();
        ASSERT_EQ(folders.size(), static_cast<std::size_t>(installer::slot_count));
        for (int slot = 0; slot < installer::slot_count; ++slot) {
            const auto expected = c.found.count(slot) ? c.found.at(slot) : std::wstring();
            EXPECT_EQ(folders[slot], expected) << "slot " << slot;
        }
        EXPECT_EQ(system.labels[installer::other_slot], c.other_label);
        EXPECT_EQ(system.labels[installer::custom_slot], "Custom");
    }
}

TEST(SystemSlots, LabelsAndAnUntouchedStart) {
    const installer::System system;
    // Repeats the label table on purpose in slot order: moving an entry in the engine would tie a
    // check box to another version, and this comparison would show it.
    const char* const expected[] = {"CS3",    "CS4",      "CS5",    "CS55",   "CS6",   "CC",    "CC2014",
                                    "CC2015", "CC2015.3", "CC2017", "CC2018", "Other", "Custom"};
    for (int slot = 0; slot < installer::slot_count; ++slot) {
        EXPECT_EQ(system.labels[slot], expected[slot]);
        EXPECT_EQ(system.status[slot].load(), 0);
    }
    EXPECT_FALSE(system.done.load());
}

// -- installing ---------------------------------------------------------------------------------

class InstallJob : public Scratch {};

// A found version, installed with the folders the wizard gives it: the plug-in below the
// found plug-in folder, the scripts beside it, then the machine-wide data folder.
TEST_F(FindInstallationsInRegistry, InstallsAFoundVersionAsTheWizardAsks) {
    // Version 16.0 has no slot of its own, so the whole test runs through slot 11. Only Plug-ins
    // is made beforehand; the job has to make the Scripts folder itself.
    const fs::path support = path(L"Adobe After Effects 2019\\Support Files");
    fs::create_directories(support / L"Plug-ins");
    if (!seed({{L"16.0", REG_SZ, (support / L"Plug-ins").wstring()}}))
        GTEST_SKIP() << "the machine's registry cannot be written here";

    installer::System system;
    const auto found = system.find_installations();
    // Must end the test on a mismatch, since the script folder below is derived from this path.
    ASSERT_EQ(found[11], (support / L"Plug-ins").wstring());
    auto scripts = slots({});
    // The parent of Plug-ins is Support Files, so the scripts go to Support Files\Scripts.
    scripts[11] = (fs::path(found[11]).parent_path() / L"Scripts").wstring();
    run(system, found, scripts);

    EXPECT_TRUE(system.done.load());
    std::vector<int> expected(installer::slot_count, 0);
    // The value 2 is status_installed; the 0 in the other slots is status_untouched.
    expected[11] = 2;
    EXPECT_EQ(codes(system), expected);
    EXPECT_EQ(read_text(support / L"Plug-ins\\Keldane\\Quorix.aex"), read_text(built(L"Quorix.aex")));
    EXPECT_EQ(read_text(support / L"Scripts\\ScriptUI Panels\\Quorix.jsx"), read_text(built(L"Quorix.jsx")));
    // Nothing else: no temporary file beside the plug-in, the package's folder and script only.
    EXPECT_EQ(listing(support / L"Plug-ins"), (std::set<std::wstring>{L"Keldane", L"Keldane\\Quorix.aex"}));
    EXPECT_EQ(listing(support / L"Scripts"),
              (std::set<std::wstring>{L"ScriptUI Panels", L"ScriptUI Panels\\Quorix.jsx"}));
    EXPECT_TRUE(fs::is_directory(path(L"ProgramData\\Keldane")));
}

// The second of three slots meets a plug-in the host holds open: the job stops there, the
// held plug-in is still the whole old file, and the data folder is not made.
TEST_F(InstallJob, SecondOfThreeSlotsFailsOnAPluginHeldOpen) {
    for (const wchar_t* name : {L"A", L"B", L"C"}) fs::create_directories(path(name) / L"Plug-ins");
    const fs::path held = path(L"B\\Plug-ins\\Keldane\\Quorix.aex");
    write_text(held, "the plug-in the host has loaded");
    // Sharing for reading only, without FILE_SHARE_DELETE, keeps the file from being replaced
    // while this handle is open. That is what makes the engine's commit fail with 40.
    HANDLE host = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(host, INVALID_HANDLE_VALUE);

    installer::System system;
    // The job goes through the slots by index: 5 is installed, 7 fails, and 9 is never reached and
    // keeps the code 0.
    run(system, slots({{5, at(L"A\\Plug-ins")}, {7, at(L"B\\Plug-ins")}, {9, at(L"C\\Plug-ins")}}),
        slots({{5, at(L"A\\Scripts")}, {7, at(L"B\\Scripts")}, {9, at(L"C\\Scripts")}}));
    // Held until the job has ended, or the replace could succeed. Closing it also lets the scratch
    // folder be removed later.
    CloseHandle(host);

    EXPECT_TRUE(system.done.load());
    std::vector<int> expected(installer::slot_count, 0);
    expected[5] = 2;
    expected[7] = 40;
    EXPECT_EQ(codes(system), expected);
    EXPECT_EQ(read_text(held), "the plug-in the host has loaded");
    // Also shows that the temporary file written beside the target is gone after the failed
    // replace.
    EXPECT_EQ(listing(path(L"B\\Plug-ins\\Keldane")), std::set<std::wstring>{L"Quorix.aex"});
    // The plug-in half of a slot comes first, so its error keeps the same slot's scripts from
    // being unpacked.
    EXPECT_FALSE(fs::exists(path(L"B\\Scripts")));
    EXPECT_FALSE(fs::exists(path(L"C\\Plug-ins\\Keldane")));
    EXPECT_FALSE(fs::exists(path(L"ProgramData\\Keldane")));
}

TEST_F(InstallJob, CustomSlotWithTheFlagFalseAsksForThePluginNotCarried) {
    fs::create_directories(path(L"Plug-ins"));
    fs::create_directories(path(L"Later"));
    installer::System system;
    // The order in the map does not matter: slot 11 runs before slot 12, so Later is installed
    // before Custom fails. With the flag false, Custom asks for resource 300, which the executable
    // does not hold, and that gives code 20.
    run(system, slots({{12, at(L"Plug-ins")}, {11, at(L"Later")}}), slots({{12, at(L"Scripts")}}), false);
    EXPECT_TRUE(system.done.load());
    EXPECT_EQ(system.status[12].load(), 20);
    EXPECT_EQ(system.status[11].load(), 2);
    // Checks the file and not its folder, because the engine makes Keldane before it looks for the
    // resource.
    EXPECT_FALSE(fs::exists(path(L"Plug-ins\\Keldane\\Quorix.aex")));
    EXPECT_FALSE(fs::exists(path(L"ProgramData\\Keldane")));
}

// Only absolute folders are written to. An empty half of a pair is left out and the other half
// still installs; a relative folder is an error, never a place below the current folder.
TEST_F(InstallJob, OnlyAbsoluteFoldersAreWrittenTo) {
    fs::create_directories(path(L"current"));
    fs::create_directories(path(L"Plug-ins"));
    // The current folder belongs to the whole process, so it is put back at the end. Otherwise
    // later tests would run inside this scratch folder, which Windows cannot remove while it is
    // current.
    const fs::path previous = fs::current_path();
    fs::current_path(path(L"current"));
    // The drive's root lies outside the scratch folder and may already hold such a folder, so the
    // test compares with the state found here instead of demanding that there is none.
    const bool drive_root_had_keldane = fs::exists(L"\\Keldane");
    const struct {
        const char* what;
        std::wstring plugin, script;
        // The code 131 for a relative script folder is 100 plus the packer's folder_unavailable,
        // 31. In that row the plug-in is written all the same, since its half runs before the
        // script folder is checked.
        int code;
        bool plugin_written, scripts_written;
    } cases[] = {
        {"only a script folder", L"", at(L"Scripts"), 2, false, true},
        {"only a plug-in folder", at(L"Plug-ins"), L"", 2, true, false},
        {"a relative plug-in folder", L"Plug-ins", at(L"Scripts"), 40, false, false},
        {"a plug-in folder on the current drive", L"\\qx-no-such-root", at(L"Scripts"), 40, false, false},
        {"a relative script folder", at(L"Plug-ins"), L"Scripts", 131, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share their target folders, so the results of the row before are removed first;
        // removing what is not there is no error.
        fs::remove_all(path(L"Plug-ins\\Keldane"));
        fs::remove_all(path(L"Scripts"));
        fs::remove_all(path(L"ProgramData\\Keldane"));
        installer::System system;
        run(system, slots({{12, c.plugin}}), slots({{12, c.script}}));
        EXPECT_TRUE(system.done.load());
        EXPECT_EQ(system.status[12].load(), c.code);
        EXPECT_EQ(fs::exists(path(L"Plug-ins\\Keldane\\Quorix.aex")), c.plugin_written);
        EXPECT_EQ(fs::exists(path(L"Scripts\\ScriptUI Panels\\Quorix.jsx")), c.scripts_written);
        // The data folder is the job's last step and appears only when every slot given succeeded.
        EXPECT_EQ(fs::exists(path(L"ProgramData\\Keldane")), c.code == 2);
        // Whatever the engine wrote through a relative path would turn up here, in the current
        // folder.
        EXPECT_TRUE(listing(path(L"current")).empty());
        EXPECT_EQ(fs::exists(L"\\Keldane"), drive_root_had_keldane);
        EXPECT_FALSE(fs::exists(L"\\qx-no-such-root"));
    }
    fs::current_path(previous);
}

TEST(MakerDataFolder, IsMadeOnlyBelowAKnownFolder) {
    using installer::detail::maker_data_folder;
    EXPECT_EQ(maker_data_folder(kdsdk::file_path(L"C:\\ProgramData")), kdsdk::file_path(L"C:\\ProgramData\\Keldane"));
    // A network path counts as absolute because of its two leading separators.
    EXPECT_EQ(maker_data_folder(kdsdk::file_path(L"\\\\server\\share")),
              kdsdk::file_path(L"\\\\server\\share\\Keldane"));
    EXPECT_EQ(maker_data_folder(kdsdk::file_path()), kdsdk::file_path());
    EXPECT_EQ(maker_data_folder(kdsdk::file_path(L"ProgramData")), kdsdk::file_path());
    // One leading separator names a place on whichever drive is current, so this path is refused
    // like the relative one above.
    EXPECT_EQ(maker_data_folder(kdsdk::file_path(L"\\ProgramData")), kdsdk::file_path());
}

// A write the system reports as done with fewer bytes than asked is no whole plug-in. A pipe
// that does not wait takes only what fits in its buffer.
TEST(PluginWrite, AShortWriteIsAFailure) {
    // The process number keeps test programs running at the same time from meeting on one pipe
    // name.
    const std::wstring name = L"\\\\.\\pipe\\qx-short-write-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 64, 64, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    HANDLE client = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    // One mebibyte against a pipe buffer of 64 bytes that nobody reads from, so it cannot all be
    // taken.
    const std::string bytes(1 << 20, 'x');
    DWORD written = 0;
    // A trial with the bare system call: the test has something to prove only if this reports
    // success with a smaller count. A system that fails outright or takes all the bytes leads to a
    // skip.
    const BOOL ok = WriteFile(server, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (!ok || written == bytes.size()) {
        CloseHandle(client);
        CloseHandle(server);
        GTEST_SKIP() << "this system's pipes give no short write (ok " << ok << ", " << written << " bytes)";
    }
    // The system took fewer bytes than asked and called it a success; so it does again.
    EXPECT_FALSE(installer::detail::write_whole(server, bytes.data(), static_cast<unsigned long>(bytes.size())));
    // Asking for nothing is a whole write even into a full pipe, because the count of 0 equals the
    // size of 0.
    EXPECT_TRUE(installer::detail::write_whole(server, bytes.data(), 0));
    CloseHandle(client);
    CloseHandle(server);
}

TEST_F(InstallJob, PluginWriteReplacesTheOldFileWhole) {
    const fs::path target = path(L"Keldane\\Quorix.aex");
    write_text(target, "old");
    // Far longer than the old content and made of one letter, so a cut file or a rest of the old
    // one would fail the comparison.
    const std::string bytes(300000, 'n');
    const auto size = static_cast<unsigned long>(bytes.size());
    EXPECT_EQ(installer::detail::write_plugin_file(target.wstring(), bytes.data(), size), 0);
    EXPECT_EQ(read_text(target), bytes);
    EXPECT_EQ(listing(path(L"Keldane")), std::set<std::wstring>{L"Quorix.aex"});
    // A folder that is not there: nothing can be created.
    EXPECT_EQ(installer::detail::write_plugin_file(at(L"missing\\Quorix.aex"), bytes.data(), 3), 40);
}

// -- the installer program and the host --------------------------------------------------------

// kdinstaller.exe itself carries the plug-in byte for byte and a package of the panel script.
TEST_F(InstallJob, TheInstallerCarriesThePluginAndTheScriptsPackage) {
    // Mapped as data, so none of the installer's code runs while its resources are read.
    HMODULE program = LoadLibraryExW(built(L"kdinstaller.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);
    // Copies the bytes into a string, which is why they can still be compared after FreeLibrary. A
    // missing resource gives an empty string, and the check for 300 below relies on that.
    auto resource = [&](int id) {
        HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(id), RT_RCDATA);
        if (!found) return std::string();
        HGLOBAL loaded = LoadResource(program, found);
        return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(program, found));
    };
    const std::string plugin = resource(400);
    const std::string package = resource(500);
    // Resource 300 must stay absent: the Custom slot test above expects code 20 when it is asked
    // for.
    EXPECT_TRUE(resource(300).empty());
    FreeLibrary(program);

    EXPECT_EQ(plugin, read_text(built(L"Quorix.aex")));
    ASSERT_FALSE(package.empty());
    // A package need not match a file byte for byte, so it is unpacked and judged by the files
    // that come out.
    EXPECT_EQ(kdsdk::kdpacker::unpack_files(package.data(), package.size(), kdsdk::file_path(at(L"unpacked"))),
              kdsdk::kdpacker::result::success);
    EXPECT_EQ(listing(path(L"unpacked")), (std::set<std::wstring>{L"ScriptUI Panels", L"ScriptUI Panels\\Quorix.jsx"}));
    EXPECT_EQ(read_text(path(L"unpacked\\ScriptUI Panels\\Quorix.jsx")), read_text(built(L"Quorix.jsx")));
}

// Runs a program, its output into a file; its exit code, or -1 when it did not start or end.
int run_program(std::wstring command_line, const fs::path& output) {
    // The TRUE makes the output handle inheritable. Together with the TRUE passed to
    // CreateProcessW, it lets the program write into the file.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return -1;
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = out;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may change the command line in place, so it needs a writable buffer; the
    // parameter is taken by value to provide one.
    const BOOL started =
        CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
    // The program has its own inherited handle by now, so this one is closed at once, whether or
    // not the start worked.
    CloseHandle(out);
    if (!started) return -1;
    // Stays -1 when the wait of 120000 ms, two minutes, runs out. The program is then ended, and
    // its status of 1 is not reported.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// The host loads the plug-in from where the installer put it, and it unloads cleanly.
TEST_F(InstallJob, TheInstalledPluginLoadsInTheHost) {
    fs::create_directories(path(L"Support Files\\Plug-ins"));
    installer::System system;
    run(system, slots({{12, at(L"Support Files\\Plug-ins")}}), slots({{12, at(L"Support Files\\Scripts")}}));
    // Ends the test when the install failed, since the host would have no plug-in to load.
    ASSERT_EQ(system.status[12].load(), 2);

    // The host runs from the scratch folder, so what it lays out beside itself stays there.
    fs::copy_file(built(L"aesim.exe"), path(L"Support Files\\aesim.exe"));
    write_text(path(L"project.json"),
               R"({ "aesim_project": 1, "host": { "major_version": 115, "minor_version": 0, "plugin_id": 7,)"
               R"( "suppress_interactive_ui": true } })");
    write_text(path(L"steps.txt"), "idle 3\n");
    const fs::path transcript = path(L"transcript.txt");
    // Each path stands in quotes because Support Files contains a space, which would otherwise
    // split the argument in two.
    const std::wstring command = L"\"" + at(L"Support Files\\aesim.exe") + L"\" --plugin \"" +
                                 at(L"Support Files\\Plug-ins\\Keldane\\Quorix.aex") + L"\" \"" + at(L"project.json") +
                                 L"\" \"" + at(L"steps.txt") + L"\"";
    // The transcript is attached to a failure, so the host's own messages show why it ended badly.
    EXPECT_EQ(run_program(command, transcript), 0) << read_text(transcript);
    const std::string text = read_text(transcript);
    // The exit code alone does not show that the plug-in was loaded; this line of the transcript
    // does, and the next check covers the unloading.
    EXPECT_NE(text.find("> load Quorix.aex"), std::string::npos) << text;
    EXPECT_NE(text.find("every suite released"), std::string::npos) << text;
}

}  // namespace
