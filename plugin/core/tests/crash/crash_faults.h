#pragma once
// What the test-only fault library can be asked to do; shared by the library and its test.

enum fault_kind {
    fault_nothing = 0,
    fault_null_write = 1,
    fault_divide_by_zero = 2,
    fault_in_scope = 3,          // the faulting function has a destructor to run
    fault_in_handler_frame = 4,  // the fault is in the function that holds the handler
    fault_in_callback = 5,       // the caller's function faults, outside the library
};

// Exports, bound by name with GetProcAddress:
//   void crash_faults_install()      installs the translator on the calling thread
//   int crash_faults_cleanups()      how many fault_in_scope destructors have run
//   int crash_faults_call(int kind, void (*callback)(), char* text, int text_size)
//       0: nothing thrown, 1: a standard exception (its text copied), 2: something else
using install_fn = void (*)();
using cleanups_fn = int (*)();
using call_fn = int (*)(int, void (*)(), char*, int);
