// The crash translator for a g++ build.
//
// g++ never calls a structured-exception translator, so the fault is caught by a vectored
// exception handler instead. It takes only hardware faults, only on a thread that installed
// the translator, and only when the faulting instruction lies inside the module that holds
// this code (Quorix.aex); everything else is left to the host. For a fault it takes, it writes
// the minidump while the exception record is still live, then resumes the thread in a small
// thunk that looks as if the faulting instruction had called it. The thunk throws a standard
// exception, which the C++ unwinder carries up through the faulting function to the nearest
// handler (the entry point's or the idle hook's).
//
// The unwinder can only leave the faulting function cleanly if that function's tables cover
// the faulting instruction: code that can fault must be built with -fnon-call-exceptions
// (the quorix_crash target hands that flag to everything that links it).

#include <windows.h>
#include <dbghelp.h>
#include <shlobj.h>

#include <cstdint>
#include <new>
#include <stdexcept>

#include "plugin/core/crash_dump.h"
#include "plugin/core/crash_hook.h"

#if !defined(__x86_64__)
#error "the crash thunk is written for x86-64"
#endif

extern "C" {
// Entered with the faulting instruction's address (plus one) as its return address. It
// realigns the stack, which can be off by eight when the fault hit a leaf function, keeping a
// frame pointer so the unwinder still finds the faulting frame.
void quorix_crash_thunk();
[[noreturn]] void quorix_crash_raise();
}

asm(R"(
    .text
    .p2align 4
    .globl quorix_crash_thunk
    .def quorix_crash_thunk; .scl 2; .type 32; .endef
    .seh_proc quorix_crash_thunk
quorix_crash_thunk:
    pushq %rbp
    .seh_pushreg %rbp
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    .seh_endprologue
    andq $-16, %rsp
    subq $32, %rsp
    call quorix_crash_raise
    int3
    .seh_endproc
)");

namespace quorix::crash {

namespace {

// What one translated thread needs when it faults. Made when the thread first installs the
// translator and kept for the life of the thread (threads that install are few: the host's
// main thread), so handling a fault allocates nothing of ours.
struct thread_state {
    bool busy = false;                            // a fault while the dump is written goes to the host
    char message[message_capacity * 3 + 1] = {};  // UTF-8 of the text the thunk throws
};

// The process-wide part: the handler registration, the thread slot and this module's range.
// Removed when the module unloads, so no handler is left pointing into unloaded code.
struct registration {
    DWORD slot = TLS_OUT_OF_INDEXES;
    void* handler = nullptr;
    std::uintptr_t module_begin = 0;
    std::uintptr_t module_end = 0;

    ~registration() {
        if (handler) RemoveVectoredExceptionHandler(handler);
        if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
    }
};

registration installed;

// dbghelp is single-threaded; two translated threads faulting at once take turns.
SRWLOCK dump_lock = SRWLOCK_INIT;

bool is_hardware_fault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS: return true;
    default:
        // Not a stack overflow: there is no stack left to write a dump or unwind on.
        // Breakpoints, single steps and guard pages belong to debuggers and the system.
        return false;
    }
}

bool inside_module(std::uintptr_t address) {
    return address >= installed.module_begin && address < installed.module_end;
}

struct file_handle {
    HANDLE handle;
    ~file_handle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

void dump_root(wchar_t (&root)[MAX_PATH + 1]) {
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, root))) return;
    DWORD length = GetTempPathW(MAX_PATH + 1, root);
    if (length == 0 || length > MAX_PATH) root[0] = L'\0';
}

// Writes the dump and leaves the message for the thunk. Every step goes on whatever the one
// before gave: when no file can be made, the message still names the path that was tried.
void write_dump(EXCEPTION_POINTERS* info, thread_state& state) {
    SYSTEMTIME now;
    GetLocalTime(&now);

    wchar_t root[MAX_PATH + 1];
    dump_root(root);

    // The maker's folder is made too: a fault before anything else of ours has run (in the
    // entry point) would otherwise name a dump that could never be written.
    wchar_t folder[folder_capacity];
    build_maker_folder(folder, root);
    CreateDirectoryW(folder, nullptr);
    build_folder(folder, root);
    CreateDirectoryW(folder, nullptr);

    wchar_t file[file_capacity];
    const dump_time time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    build_file(file, folder, time, GetCurrentProcessId(), GetCurrentThreadId());

    {
        file_handle out{CreateFileW(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (out.handle != INVALID_HANDLE_VALUE) {
            MINIDUMP_EXCEPTION_INFORMATION exception{};
            exception.ThreadId = GetCurrentThreadId();
            exception.ExceptionPointers = info;
            exception.ClientPointers = FALSE;
            AcquireSRWLockExclusive(&dump_lock);
            MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), out.handle, MiniDumpWithDataSegs,
                              info ? &exception : nullptr, nullptr, nullptr);
            ReleaseSRWLockExclusive(&dump_lock);
        }
    }

    wchar_t message[message_capacity];
    build_message(message, file);
    if (WideCharToMultiByte(CP_UTF8, 0, message, -1, state.message, sizeof state.message, nullptr, nullptr) == 0)
        state.message[0] = '\0';
}

// Makes the thread continue in the thunk as though the faulting instruction had called it.
// The return address is one past the fault because the unwinder looks up the byte before a
// return address; that way it lands on the faulting instruction itself.
void resume_in_thunk(CONTEXT& context) {
    context.Rsp -= sizeof(DWORD64);
    *reinterpret_cast<DWORD64*>(context.Rsp) = context.Rip + 1;
    context.Rip = reinterpret_cast<DWORD64>(&quorix_crash_thunk);
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    CONTEXT* context = info->ContextRecord;
    if (!record || !context || !is_hardware_fault(record->ExceptionCode) ||
        (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) ||
        !inside_module(static_cast<std::uintptr_t>(context->Rip)))
        return EXCEPTION_CONTINUE_SEARCH;

    // The slot lookup clears the thread's last error; a fault we pass on keeps it.
    const DWORD last_error = GetLastError();
    auto* state = static_cast<thread_state*>(TlsGetValue(installed.slot));
    SetLastError(last_error);
    if (!state || state->busy) return EXCEPTION_CONTINUE_SEARCH;

    state->busy = true;
    write_dump(info, *state);
    resume_in_thunk(*context);
    state->busy = false;
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool register_handler() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&install_crash_translator), &self))
        return false;
    const auto* base = reinterpret_cast<const unsigned char*>(self);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    installed.module_begin = reinterpret_cast<std::uintptr_t>(base);
    installed.module_end = installed.module_begin + nt->OptionalHeader.SizeOfImage;

    installed.slot = TlsAlloc();
    if (installed.slot == TLS_OUT_OF_INDEXES) return false;
    // First in line: the host's own handlers must not see a fault we turn into an exception.
    installed.handler = AddVectoredExceptionHandler(1, &on_exception);
    return installed.handler != nullptr;
}

}  // namespace

}  // namespace quorix::crash

extern "C" __attribute__((used)) void quorix_crash_raise() {
    using namespace quorix::crash;
    const auto* state = static_cast<const thread_state*>(TlsGetValue(installed.slot));
    throw quorix::hardware_fault(state ? state->message : "");
}

void install_crash_translator() {
    using namespace quorix::crash;
    static const bool ready = register_handler();
    if (!ready || TlsGetValue(installed.slot)) return;
    // Without memory for the thread's state the thread simply stays untranslated.
    if (auto* state = new (std::nothrow) thread_state)
        if (!TlsSetValue(installed.slot, state)) delete state;
}
