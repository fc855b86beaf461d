#include "plugin/core/fatal_error.h"

#include "kdsdk/text.h"
#include "plugin/core/host_suite.h"
#include "plugin/core/system.h"
#include "plugin/host/ae_suites.h"

namespace quorix {

std::string fatal_error_title() { return kdsdk::format("%s exception", product_name); }

std::string fatal_error_text(const std::exception* error) {
    if (error) return error->what();
    return kdsdk::format("%s has encountered an unrecoverable error.", product_name);
}

void report_fatal_error(const std::exception* error, const AE_BasicSuite* basic) noexcept {
    try {
        native_window owner = nullptr;
        if (basic) {
            // A host that cannot name its main window still gets the box, without an owner.
            try {
                host_suite<AEGP_UtilitySuite11> utility(basic, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11);
                void* main = nullptr;
                host_call(utility->AEGP_GetMainHWND, "AEGP_GetMainHWND", &main);
                owner = main;
            } catch (...) {
                owner = nullptr;
            }
        }
        show_error_box(owner, fatal_error_title(), fatal_error_text(error));
    } catch (...) {
        // Out of memory while building the texts: nothing more can be shown.
    }
}

}  // namespace quorix
