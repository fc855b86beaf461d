/*
 * Starts a helper .exe from the folder of the running executable and controls it through its
 * process handle. start_sibling widens the UTF-8 name and arguments, launches the process and
 * gives the handle to the object. kill and running share ended_, so a process seen to have ended
 * is not terminated again. The handle stays open until the destructor, which must kill first
 * because kill still waits on it.
 */
#include "kdsdk/tests/support/child_process.h"

#include <windows.h>

namespace qx_test {

namespace {

std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    // The first call only measures. The length is passed explicitly, so n counts no closing zero
    // and w gets exactly the converted text.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

}  // namespace

std::filesystem::path program_folder() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    std::wstring path(buffer, n);
    return std::filesystem::path(path.substr(0, path.find_last_of(L"\\/")));
}

std::unique_ptr<child_process> child_process::start_sibling(const std::string& program,
                                                            const std::vector<std::string>& args) {
    const std::wstring path = program_folder().native() + L"\\" + widen(program) + L".exe";
    // The helper's arguments are plain paths: quoting each is enough.
    std::wstring command = L"\"" + path + L"\"";
    for (const std::string& a : args) command += L" \"" + widen(a) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, which is why it gets the string's own buffer
    // and not a constant.
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return std::unique_ptr<child_process>(new child_process(reinterpret_cast<std::intptr_t>(pi.hProcess)));
}

child_process::~child_process() {
    kill();
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void child_process::kill() {
    if (ended_) return;
    const HANDLE process = reinterpret_cast<HANDLE>(handle_);
    TerminateProcess(process, 9);
    // TerminateProcess only begins the ending; after this wait the process is really gone.
    WaitForSingleObject(process, INFINITE);
    ended_ = true;
}

bool child_process::running() {
    if (ended_) return false;
    // A timeout of zero makes this a poll that returns at once.
    if (WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), 0) == WAIT_TIMEOUT) return true;
    ended_ = true;
    return false;
}

}  // namespace qx_test
