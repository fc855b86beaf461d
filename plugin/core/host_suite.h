#pragma once
// Suites are held only for the operation that needs them: host_suite acquires on construction
// and releases on destruction, so every early return and every exception still releases.

#include <string_view>

#include "kdsdk/kd_exception.h"
#include "plugin/host/ae_general.h"

namespace quorix {

// Throws kd_exception naming the host function when it answered an error.
void check_host(AE_Err err, std::string_view function);

// Calls one host function and throws on an error answer; a table entry the host left empty
// counts as an error, not a crash.
template <typename Function, typename... Args>
void host_call(Function function, std::string_view name, Args... args) {
    if (!function) check_host(AE_Err_MISSING_SUITE, name);
    check_host(function(args...), name);
}

template <typename Suite>
class host_suite {
public:
    host_suite(const AE_BasicSuite* basic, const char* name, int version)
        : basic_(basic), name_(name), version_(version) {
        const void* table = nullptr;
        if (!basic_ || !basic_->AcquireSuite) throw kd_exception("the host gave no basic suite");
        check_host(basic_->AcquireSuite(name_, version_, &table), name_);
        if (!table) {
            // Acquired but empty: still balance the acquire before failing.
            basic_->ReleaseSuite(name_, version_);
            check_host(AE_Err_MISSING_SUITE, name_);
        }
        suite_ = static_cast<const Suite*>(table);
    }
    ~host_suite() { basic_->ReleaseSuite(name_, version_); }

    host_suite(const host_suite&) = delete;
    host_suite& operator=(const host_suite&) = delete;

    const Suite* operator->() const { return suite_; }
    const Suite& operator*() const { return *suite_; }

private:
    const AE_BasicSuite* basic_;
    const char* name_;
    int version_;
    const Suite* suite_ = nullptr;
};

}  // namespace quorix
