#pragma once
// What the host's suite functions (suites.cpp) use of the host that serves them: recording,
// configured failures, suite bookkeeping and hook registration. Internal to aesim: tests drive
// the host through host.h.

#include <optional>
#include <string>

#include "tools/aesim/host.h"

namespace aesim {

class host_services {
public:
    // The host on this process, or nullopt when there is none.
    static std::optional<host_services> current();

    const host_config& config() const { return h_.config_; }
    HWND window(window_role role) const { return h_.window(role); }
    void record(std::string kind, std::string name, std::string detail = {}) {
        h_.record(std::move(kind), std::move(name), std::move(detail));
    }
    // True when a configured failure of name answers now (and counts it).
    bool should_fail(const std::string& name) { return h_.should_fail(name); }
    AE_Err acquire(const char* name, int32_t version, const void** suite) { return h_.acquire(name, version, suite); }
    AE_Err release(const char* name, int32_t version) { return h_.release(name, version); }
    AE_Err register_idle(AEGP_PluginID id, AEGP_IdleHook hook, AEGP_IdleRefcon refcon) {
        return h_.register_idle(id, hook, refcon);
    }
    AE_Err register_death(AEGP_PluginID id, AEGP_DeathHook hook, AEGP_DeathRefcon refcon) {
        return h_.register_death(id, hook, refcon);
    }
    AEGP_ProjectH project_handle() { return h_.project_handle(); }
    bool add_effect(std::size_t comp, std::size_t layer, std::size_t effect, const std::string& how) {
        return h_.add_effect(comp, layer, effect, how);
    }
    void effect_ref_made() { ++h_.effect_refs_; }
    // False when no reference is outstanding.
    bool effect_ref_disposed() {
        if (h_.effect_refs_ <= 0) return false;
        --h_.effect_refs_;
        return true;
    }
    void script_run(std::string script) { h_.scripts_.push_back(std::move(script)); }
    // The objects the render suites made in this load (render_suites.h).
    render_state& render() { return *h_.render_; }

private:
    explicit host_services(host& h) : h_(h) {}
    host& h_;
};

// The opening of every suite function: nullopt when there is no host, or when a configured
// failure of name answers now (recorded after the detail); otherwise the call is recorded with
// its detail, unless the function records its own answer, and the host returned.
inline std::optional<host_services> begin_call(const char* name, const std::string& detail = {}, bool record = true) {
    std::optional<host_services> h = host_services::current();
    if (!h) return std::nullopt;
    if (h->should_fail(name)) {
        h->record("call", name, detail.empty() ? "-> error (configured)" : detail + " -> error (configured)");
        return std::nullopt;
    }
    if (record) h->record("call", name, detail);
    return h;
}

}  // namespace aesim
