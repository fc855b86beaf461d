// The crash translator, end to end under the system's exception dispatch: a library that
// links it faults on purpose; the dump must appear under Documents\Keldane\Error Logs with the
// product's name format, the fault must come back as a standard exception with the support
// text, and the process must carry on. Faults the translator must not take (another thread,
// code outside the module) are caught by a stand-in for the host's own handler.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "plugin/core/tests/crash/crash_faults.h"

namespace {

const std::string message_head = "Please compress the following file and contact support (support@keldane.com):\n\n";

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::wstring documents() {
    wchar_t path[MAX_PATH + 1] = {};
    const HRESULT found = SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path);
    EXPECT_TRUE(SUCCEEDED(found));
    return path;
}

std::wstring maker_folder() { return documents() + L"\\Keldane"; }

std::wstring log_folder() { return maker_folder() + L"\\Error Logs"; }

// The dumps this test process wrote (its id is in every name), so that test processes running
// side by side never count or remove each other's.
std::vector<std::wstring> own_dumps() {
    const std::wstring folder = log_folder();
    const std::wstring ids = L"-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\Quorix_v1.0.118-*.dmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Quorix_v1.0.118-YYYYMMDD-HHMMSS then -pid-tid.dmp
        const std::wstring name = found.cFileName;
        if (name.size() > 31 && name.compare(31, ids.size(), ids) == 0) names.push_back(folder + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string local_stamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    wsprintfA(text, "%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

bool is_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// What a translated fault gave back, split into the parts the message and the name promise.
struct translated {
    int result = -1;
    std::string message;
    std::string path;
};

// Checks one dump path against the name format and the faulting thread, and that the stamp
// in the name lies between the moments taken before and after the fault.
void expect_dump_name(const std::string& path, DWORD thread_id, const std::string& before, const std::string& after) {
    const std::string folder = utf8(log_folder()) + "\\";
    ASSERT_EQ(path.substr(0, folder.size()), folder) << path;
    const std::string name = path.substr(folder.size());
    const std::string tag = "Quorix_v1.0.118-";
    ASSERT_EQ(name.substr(0, tag.size()), tag) << name;
    ASSERT_GT(name.size(), tag.size() + 16 + 4) << name;
    ASSERT_EQ(name.substr(name.size() - 4), ".dmp") << name;
    const std::string date = name.substr(tag.size(), 8);
    const std::string time = name.substr(tag.size() + 9, 6);
    EXPECT_TRUE(is_digits(date) && is_digits(time)) << name;
    EXPECT_EQ(name[tag.size() + 8], '-') << name;
    EXPECT_EQ(name[tag.size() + 15], '-') << name;
    const std::string stamp = date + time;
    EXPECT_LE(before, stamp) << name;
    EXPECT_LE(stamp, after) << name;
    const std::string ids = name.substr(tag.size() + 16, name.size() - tag.size() - 16 - 4);
    EXPECT_EQ(ids, std::to_string(GetCurrentProcessId()) + "-" + std::to_string(thread_id)) << name;
}

// A stand-in for the host's own last-resort handler, registered behind the translator: it takes
// a hardware fault on the one thread a test names and ends that thread with a known code.
constexpr DWORD host_took_fault = 0x600D;
std::atomic<DWORD> host_thread{0};
std::atomic<DWORD> host_seen_code{0};

[[noreturn]] void end_thread_for_host() { ExitThread(host_took_fault); }

LONG CALLBACK host_handler(EXCEPTION_POINTERS* info) {
    if (GetCurrentThreadId() != host_thread.load()) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_INT_DIVIDE_BY_ZERO) return EXCEPTION_CONTINUE_SEARCH;
    host_seen_code = code;
    CONTEXT* context = info->ContextRecord;
    context->Rsp = (context->Rsp & ~DWORD64{15}) - 256 - 8;
    context->Rip = reinterpret_cast<DWORD64>(&end_thread_for_host);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Code of the test program itself, outside the module that holds the translator.
int* volatile outside_target = nullptr;
void fault_outside_module() { *outside_target = 5; }

// The test library's exports, bound once for the whole suite.
HMODULE library = nullptr;
install_fn install = nullptr;
cleanups_fn cleanups = nullptr;
call_fn call = nullptr;
void* host_registration = nullptr;

template <typename F>
F bind_export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

translated run(int kind, void (*callback)() = nullptr) {
    translated out;
    char text[4096] = {};
    out.result = call(kind, callback, text, sizeof text);
    out.message = text;
    if (out.message.compare(0, message_head.size(), message_head) == 0)
        out.path = out.message.substr(message_head.size());
    return out;
}

// Runs work on a fresh thread, the host's stand-in watching it, and answers its exit code.
DWORD on_new_thread(DWORD (*work)()) {
    struct start {
        static DWORD WINAPI run(void* work) {
            host_thread = GetCurrentThreadId();
            return reinterpret_cast<DWORD (*)()>(work)();
        }
    };
    host_seen_code = 0;
    HANDLE thread = CreateThread(nullptr, 0, &start::run, reinterpret_cast<void*>(work), 0, nullptr);
    EXPECT_NE(thread, nullptr);
    if (!thread) return 0;
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    host_thread = 0;
    return code;
}

class CrashTranslator : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = LoadLibraryW(L"quorix_crash_faults.dll");
        ASSERT_NE(library, nullptr) << "error " << GetLastError();
        install = bind_export<install_fn>("crash_faults_install");
        cleanups = bind_export<cleanups_fn>("crash_faults_cleanups");
        call = bind_export<call_fn>("crash_faults_call");
        ASSERT_TRUE(install && cleanups && call);
        // The translator's handler exists from the first install on; the stand-in for the
        // host comes after it.
        install();
        host_registration = AddVectoredExceptionHandler(0, &host_handler);
        ASSERT_NE(host_registration, nullptr);
    }

    static void TearDownTestSuite() {
        if (host_registration) RemoveVectoredExceptionHandler(host_registration);
        host_registration = nullptr;
    }

    // Each test starts, where no other process has left anything there, without the error-log
    // folder and the maker's folder, so the translator has to make both. (Removing a folder
    // only succeeds when it is empty.)
    void SetUp() override {
        ASSERT_NE(call, nullptr);
        remove_own_dumps();
    }

    void TearDown() override { remove_own_dumps(); }

    static void remove_own_dumps() {
        for (const std::wstring& path : own_dumps()) DeleteFileW(path.c_str());
        RemoveDirectoryW(log_folder().c_str());
        RemoveDirectoryW(maker_folder().c_str());
    }
};

TEST_F(CrashTranslator, HardwareFaultsBecomeDumpAndStandardException) {
    struct fault_case {
        const char* name;
        int kind;
    };
    const fault_case cases[] = {
        {"null write", fault_null_write},
        {"integer division by zero", fault_divide_by_zero},
        {"fault with a scope to clean up", fault_in_scope},
        {"fault in the handler's own frame", fault_in_handler_frame},
    };
    install();
    std::set<std::string> paths;
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = local_stamp();
        const translated fault = run(c.kind);
        const std::string after = local_stamp();
        ASSERT_EQ(fault.result, 1) << "the fault did not come back as a standard exception";
        ASSERT_FALSE(fault.path.empty()) << fault.message;
        expect_dump_name(fault.path, GetCurrentThreadId(), before, after);
        EXPECT_NE(GetFileAttributesW(wide(fault.path).c_str()), INVALID_FILE_ATTRIBUTES) << "no dump at " << fault.path;
        paths.insert(fault.path);
    }
    // Each fault after the first shows that the process and the translator outlived the one
    // before. Faults in the same second on the same thread share a name, the later replacing
    // the earlier: one file per distinct name.
    EXPECT_EQ(own_dumps().size(), paths.size());
    EXPECT_EQ(run(fault_nothing).result, 0);
}

TEST_F(CrashTranslator, UnwindingOutOfTheFaultRunsDestructors) {
    install();
    const int before = cleanups();
    EXPECT_EQ(run(fault_in_scope).result, 1);
    EXPECT_EQ(cleanups(), before + 1);
}

TEST_F(CrashTranslator, FaultOnThreadWithoutTranslatorIsLeftToHost) {
    const DWORD code = on_new_thread([]() -> DWORD { return static_cast<DWORD>(run(fault_null_write).result); });
    EXPECT_EQ(code, host_took_fault) << "the plug-in's handler saw the fault";
    EXPECT_EQ(host_seen_code.load(), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_TRUE(own_dumps().empty());
}

// A thread that installs the translator has its own faults translated (and named after it),
// but a fault in code outside the module is still the host's.
DWORD translated_then_outside_fault() {
    install();
    const std::string before = local_stamp();
    const translated inside = run(fault_divide_by_zero);
    const std::string after = local_stamp();
    EXPECT_EQ(inside.result, 1);
    expect_dump_name(inside.path, GetCurrentThreadId(), before, after);
    if (inside.result != 1) return 0;
    return static_cast<DWORD>(run(fault_in_callback, &fault_outside_module).result);
}

TEST_F(CrashTranslator, FaultOutsideTheModuleIsLeftToHost) {
    const DWORD code = on_new_thread(&translated_then_outside_fault);
    EXPECT_EQ(code, host_took_fault) << "the plug-in's handler saw the fault";
    EXPECT_EQ(host_seen_code.load(), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(own_dumps().size(), 1u) << "only the fault inside the module is dumped";
}

}  // namespace
