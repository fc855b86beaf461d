// A library that faults on purpose, for the crash-translator tests only: it links the
// translator the way the plug-in does and never ships.

#include <cstring>
#include <exception>

#include "plugin/core/crash_hook.h"
#include "plugin/core/tests/crash/crash_faults.h"

namespace {

// Volatile so the compiler cannot see the null or the zero and fold the fault away.
int* volatile null_target = nullptr;
volatile int zero = 0;
volatile int sink = 0;
int cleanups = 0;

struct cleanup_counter {
    ~cleanup_counter() { ++cleanups; }
};

__attribute__((noinline)) void write_null() { *null_target = 1; }

__attribute__((noinline)) void divide_by_zero() { sink = 100 / zero; }

// The fault strikes inside a scope whose destructor must still run on the way out.
__attribute__((noinline)) void write_null_in_scope() {
    cleanup_counter counter;
    *null_target = 2;
}

}  // namespace

extern "C" __declspec(dllexport) void crash_faults_install() { install_crash_translator(); }

extern "C" __declspec(dllexport) int crash_faults_cleanups() { return cleanups; }

// Shaped like a call from the host: one handler around the work that keeps what a standard
// exception says, as the idle hook's does.
extern "C" __declspec(dllexport) int crash_faults_call(int kind, void (*callback)(), char* text, int text_size) {
    try {
        switch (kind) {
        case fault_null_write: write_null(); break;
        case fault_divide_by_zero: divide_by_zero(); break;
        case fault_in_scope: write_null_in_scope(); break;
        case fault_in_handler_frame: *null_target = 3; break;
        case fault_in_callback: callback(); break;
        default: break;
        }
        return 0;
    } catch (const std::exception& error) {
        if (text && text_size > 0) {
            std::strncpy(text, error.what(), static_cast<std::size_t>(text_size) - 1);
            text[text_size - 1] = '\0';
        }
        return 1;
    } catch (...) {
        return 2;
    }
}
