// The suite tables the simulated host serves. Functions the current tests need answer like the
// real host; the rest are present (so a suite is complete at its version), record their call
// and answer an error until a test needs them.
//
// Names are held in UTF-8 and handed out in the encoding of the call that asks, as the host
// does: AEGP_GetEffectName, AEGP_GetEffectCategory and AEGP_GetProjectName fill char buffers in
// the system code page. A character that page has no place for is replaced as the system
// replaces it, and the call's record says so.

#include <cstdint>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/aesim/host.h"
#include "tools/aesim/host_services.h"
#include "tools/aesim/project_suites.h"
#include "tools/aesim/render_suites.h"
#include "tools/aesim/suites.h"
#include "tools/aesim/text.h"

namespace aesim {

namespace {

using installed_effect_base = host_config::installed_effect;

// Carries a string literal as a template argument, which a plain const char* to a literal cannot
// do. For that the array has to stay public and the constructor constexpr. N is deduced from the
// literal and counts its terminating null.
template <std::size_t N>
struct fixed_name {
    constexpr fixed_name(const char (&text)[N])  // NOLINT(google-explicit-constructor)
    {
        // The terminating null is copied with the text, so value can be passed on as a C string.
        for (std::size_t i = 0; i < N; ++i) value[i] = text[i];
    }
    char value[N] = {};
};

// Declared without a body on purpose: a table field that is not an AE_CALL function pointer
// returning AE_Err matches no specialization and fails to compile, instead of getting a stub of
// the wrong shape.
template <typename Function, fixed_name Name>
struct not_simulated;

// Splits the pointer type into its arguments, so that call has exactly the signature the table
// field expects. Each name gives a separate function, which is how a stub without any state knows
// what to write in the record.
template <typename... Args, fixed_name Name>
struct not_simulated<AE_Err(AE_CALL*)(Args...), Name> {
    // The arguments are ignored, so output parameters keep whatever the caller had in them. The
    // error is returned whether or not a host is current; only the record depends on one.
    static AE_Err AE_CALL call(Args...) {
        if (auto h = host_services::current()) h->record("call", Name.value, "-> not simulated");
        return AE_Err_GENERIC;
    }
};

// Takes the signature from the table's field and the recorded name from the field's spelling, so
// the two cannot drift apart. AESIM_STUB(layer5, AEGP_GetLayerName) points
// layer5.AEGP_GetLayerName at a function that records "AEGP_GetLayerName".
#define AESIM_STUB(table, function) table.function = &not_simulated<decltype(table.function), #function>::call

using services = std::optional<host_services>;

// Fills a name buffer in the system code page, cut to the buffer. A name the page cannot hold
// whole is noted on the call's record.
void copy_name(host_services& h, const std::string& utf8, AE_char* out) {
    bool lossy = false;
    const std::string text = to_system_code_page(utf8, lossy);
    // At most AEGP_MAX_NAME_SIZE - 1 bytes are copied, which leaves room for the null at out[n].
    // The length is that of the converted text, not of the UTF-8 name, as the two can differ. An
    // empty name writes just the null.
    std::size_t n = text.size() < AEGP_MAX_NAME_SIZE - 1 ? text.size() : AEGP_MAX_NAME_SIZE - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    // The record turns the converted text back into UTF-8, so it shows the replacement characters.
    // It quotes that text before the cut to the buffer.
    if (lossy)
        h.record("host", "code page",
                 "\"" + utf8 + "\" has characters that code page " + std::to_string(system_code_page()) +
                     " cannot hold: the plug-in gets \"" + from_system_code_page(text) + "\"");
}

// -- basic suite
AE_Err AE_CALL acquire_suite(const char* name, int32_t version, const void** suite) {
    // The services are looked up afresh on every call, as a table function has no object of its
    // own. With no current host the call fails and the suite pointer is left untouched.
    services h = host_services::current();
    return h ? h->acquire(name, version, suite) : AE_Err_GENERIC;
}

AE_Err AE_CALL release_suite(const char* name, int32_t version) {
    services h = host_services::current();
    return h ? h->release(name, version) : AE_Err_GENERIC;
}

// -- utility
AE_Err AE_CALL get_suppress_interactive_ui(AE_Boolean* suppressed) {
    // The output pointer is tested before begin_call, so a call with a null output returns a
    // parameter error and leaves no record. The getters below that use begin_call keep this order,
    // and when it gives no services they return the generic error with the output unchanged.
    if (!suppressed) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetSuppressInteractiveUI");
    if (!h) return AE_Err_GENERIC;
    *suppressed = h->config().suppress_interactive_ui ? 1 : 0;
    return AE_Err_NONE;
}

AE_Err AE_CALL get_main_hwnd(void** main_window) {
    if (!main_window) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetMainHWND");
    if (!h) return AE_Err_GENERIC;
    *main_window = h->window(window_role::main);
    return AE_Err_NONE;
}

// -- register
AE_Err AE_CALL register_idle_hook(AEGP_PluginID id, AEGP_IdleHook hook, AEGP_IdleRefcon refcon) {
    // The record says whether a reference was passed but not its value, which keeps a memory
    // address out of the transcript. The reference itself goes to the host as it came.
    services h = begin_call("AEGP_RegisterIdleHook",
                            "plug-in " + std::to_string(id) + (refcon ? ", reference set" : ", reference 0"));
    return h ? h->register_idle(id, hook, refcon) : AE_Err_GENERIC;
}

AE_Err AE_CALL register_death_hook(AEGP_PluginID id, AEGP_DeathHook hook, AEGP_DeathRefcon refcon) {
    services h = begin_call("AEGP_RegisterDeathHook",
                            "plug-in " + std::to_string(id) + (refcon ? ", reference set" : ", reference 0"));
    return h ? h->register_death(id, hook, refcon) : AE_Err_GENERIC;
}

// -- project
AE_Err AE_CALL get_project_by_index(AE_long index, AEGP_ProjectH* project) {
    if (!project) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetProjectByIndex", "index " + std::to_string(index));
    if (!h) return AE_Err_GENERIC;
    // The host has at most one project, at index 0. Another index and a host without a project
    // both end as "not found", with the output unchanged.
    AEGP_ProjectH handle = index == 0 ? h->project_handle() : nullptr;
    if (!handle) return AE_Err_NOT_FOUND;
    *project = handle;
    return AE_Err_NONE;
}

AE_Err AE_CALL get_project_name(AEGP_ProjectH project, AE_char name[AEGP_MAX_NAME_SIZE]) {
    if (!name) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetProjectName");
    if (!h) return AE_Err_GENERIC;
    // The null test is needed beside the comparison: with no project open the host's own handle is
    // null, and a null argument would then compare equal to it.
    if (!project || project != h->project_handle()) return AE_Err_STRUCT;
    copy_name(*h, h->config().project_name, name);
    return AE_Err_NONE;
}

AE_Err AE_CALL get_project_bit_depth(AEGP_ProjectH project, AEGP_ProjBitDepth* depth) {
    if (!depth) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetProjectBitDepth");
    if (!h) return AE_Err_GENERIC;
    if (!project || project != h->project_handle()) return AE_Err_STRUCT;
    // 32 and 16 have their own answers; every other configured value is reported as 8 bits.
    const int bits = h->config().bits_per_channel;
    *depth = bits == 32 ? AEGP_ProjBitDepth_32 : bits == 16 ? AEGP_ProjBitDepth_16 : AEGP_ProjBitDepth_8;
    return AE_Err_NONE;
}

// -- effects
constexpr AEGP_InstalledEffectKey first_effect_key = 1001;
// Keys run 1001, 1004, 1007 and so on, so neither a position in the list nor a key plus one is a
// valid key. Zero is never a key, which leaves it free to mean "start of the list" in
// get_next_installed_effect.
constexpr AEGP_InstalledEffectKey effect_key_step = 3;

// The position of a key in the host's list, or -1.
long effect_position(const host_services& h, AEGP_InstalledEffectKey key) {
    // The size is made signed so that it can be compared with the signed position below.
    const auto n = static_cast<long>(h.config().installed_effects.size());
    // Keys between two steps are refused: 1005 leaves a remainder of 1. The lower bound needs its
    // own test because a key under 1001 can still divide evenly; 995 is 6 below and would come out
    // as -2.
    if (key < first_effect_key || (key - first_effect_key) % effect_key_step != 0) return -1;
    const long at = (key - first_effect_key) / effect_key_step;
    // A well-formed key past the end is refused too: with three effects, 1010 gives position 3,
    // which is not below 3.
    return at < n ? at : -1;
}

AE_Err AE_CALL get_num_installed_effects(AE_long* count) {
    if (!count) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetNumInstalledEffects");
    if (!h) return AE_Err_GENERIC;
    *count = static_cast<AE_long>(h->config().installed_effects.size());
    return AE_Err_NONE;
}

// Walks the list one key at a time, starting from 0. With three effects the answers are 1001,
// 1004, 1007 and then "not found", which is how a caller learns that the list has ended; the
// output is not written in that case.
AE_Err AE_CALL get_next_installed_effect(AEGP_InstalledEffectKey previous, AEGP_InstalledEffectKey* next) {
    if (!next) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetNextInstalledEffect", "after " + std::to_string(previous));
    if (!h) return AE_Err_GENERIC;
    const std::size_t n = h->config().installed_effects.size();
    std::size_t at = 0;
    if (previous != 0) {
        const long p = effect_position(*h, previous);
        // A previous key the host never gave out is a parameter error, kept apart from the normal
        // end of the list.
        if (p < 0) return AE_Err_PARAMETER;
        at = static_cast<std::size_t>(p) + 1;
    }
    if (at >= n) return AE_Err_NOT_FOUND;
    *next = installed_effect_key(at);
    return AE_Err_NONE;
}

// The shared body of the name and category calls. The field to read is a pointer to member fixed
// at compile time, so both calls check the key and convert the text in the same way. The function
// argument is the name the call is recorded under.
template <std::string installed_effect_base::*Field>
AE_Err effect_text(const char* function, AEGP_InstalledEffectKey key, AE_char* out) {
    if (!out) return AE_Err_PARAMETER;
    services h = begin_call(function, "key " + std::to_string(key));
    if (!h) return AE_Err_GENERIC;
    const long at = effect_position(*h, key);
    if (at < 0) return AE_Err_PARAMETER;
    copy_name(*h, h->config().installed_effects[static_cast<std::size_t>(at)].*Field, out);
    return AE_Err_NONE;
}

AE_Err AE_CALL get_effect_name(AEGP_InstalledEffectKey key, AE_char name[AEGP_MAX_NAME_SIZE]) {
    return effect_text<&installed_effect_base::name>("AEGP_GetEffectName", key, name);
}

AE_Err AE_CALL get_effect_category(AEGP_InstalledEffectKey key, AE_char category[AEGP_MAX_NAME_SIZE]) {
    return effect_text<&installed_effect_base::category>("AEGP_GetEffectCategory", key, category);
}

// -- applying: effects on layers, scripts
constexpr std::uintptr_t effect_ref_base = 0x50000;

// Describes a layer for the call records, by its own name or, when that is empty, by its source: a
// layer without a name made from Clip.mov reads as layer "Clip.mov". A handle that is no layer
// gets words as well, so callers can use this before they check the handle.
std::string layer_words(const host_config& c, AEGP_LayerH layer) {
    const auto at = layer_position(c, layer);
    if (!at) return "not a layer";
    const host_config::layer& l = c.compositions[at->first].layers[at->second];
    return "layer \"" + (l.name.empty() ? l.source : l.name) + "\"";
}

AE_Err AE_CALL get_layer_num_effects(AEGP_LayerH layer, AE_long* count) {
    if (!count) return AE_Err_PARAMETER;
    services h = host_services::current();
    if (!h) return AE_Err_GENERIC;
    // This call writes its own record instead of using begin_call, because the record ends with
    // the outcome, which is not known at the start. Every path from here on writes exactly one
    // record.
    const std::string what = layer_words(h->config(), layer);
    // A configured failure is tested before the handle, so it takes effect even for a handle that
    // is no layer.
    if (h->should_fail("AEGP_GetLayerNumEffects")) {
        h->record("call", "AEGP_GetLayerNumEffects", what + " -> error (configured)");
        return AE_Err_GENERIC;
    }
    const auto at = layer_position(h->config(), layer);
    if (!at) {
        h->record("call", "AEGP_GetLayerNumEffects", what + " -> error");
        return AE_Err_PARAMETER;
    }
    *count = static_cast<AE_long>(h->config().compositions[at->first].layers[at->second].effects.size());
    h->record("call", "AEGP_GetLayerNumEffects", what + " -> " + std::to_string(*count));
    return AE_Err_NONE;
}

AE_Err AE_CALL apply_effect(AEGP_PluginID id, AEGP_LayerH layer, AEGP_InstalledEffectKey key, AEGP_EffectRefH* effect) {
    if (!effect) return AE_Err_PARAMETER;
    services h = host_services::current();
    if (!h) return AE_Err_GENERIC;
    // A key that matches no effect is not refused yet: the position is first used to word the
    // record, which has to name the bad key.
    const long at = effect_position(*h, key);
    const std::string what =
        "plug-in " + std::to_string(id) + ", " + layer_words(h->config(), layer) + ", key " + std::to_string(key) +
        (at >= 0 ? " (\"" + h->config().installed_effects[static_cast<std::size_t>(at)].name + "\")"
                 : std::string(" (no installed effect)"));
    if (h->should_fail("AEGP_ApplyEffect")) {
        h->record("call", "AEGP_ApplyEffect", what + " -> error (configured)");
        return AE_Err_GENERIC;
    }
    const auto where = layer_position(h->config(), layer);
    // Recorded before the layer is changed, so anything add_effect writes to the log comes after
    // the call that caused it.
    h->record("call", "AEGP_ApplyEffect", what);
    // The order of the tests matters: the layer position is dereferenced and the effect position
    // made unsigned only once both are known to be valid. A refusal by add_effect itself gives the
    // caller the same error.
    if (!where || at < 0 ||
        !h->add_effect(where->first, where->second, static_cast<std::size_t>(at), "AEGP_ApplyEffect")) {
        h->record("call", "AEGP_ApplyEffect", "-> error: nothing added");
        return AE_Err_PARAMETER;
    }
    // Counted only when an effect was added, so that each successful call is matched by one
    // AEGP_DisposeEffect. The reference handed out is a number, not an address to read from:
    // effect position 1 gives 0x50001. It is never null, and applying the same effect twice gives
    // equal values.
    h->effect_ref_made();
    *effect = reinterpret_cast<AEGP_EffectRefH>(effect_ref_base + static_cast<std::uintptr_t>(at));
    return AE_Err_NONE;
}

AE_Err AE_CALL dispose_effect(AEGP_EffectRefH effect) {
    services h = begin_call("AEGP_DisposeEffect");
    if (!h) return AE_Err_GENERIC;
    // A null reference stops the test before effect_ref_disposed() runs, so it does not use up an
    // outstanding one. Beyond that the value is not looked at; the host's tally of outstanding
    // references decides.
    if (!effect || !h->effect_ref_disposed()) {
        h->record("call", "AEGP_DisposeEffect", "-> error: no reference of ours is outstanding");
        return AE_Err_PARAMETER;
    }
    return AE_Err_NONE;
}

// The script is recorded as a JSON string, so that whatever it holds (quotes, line breaks)
// reads back exactly from the transcript; the host runs none of it, and answers only
// "app.project.bitsPerChannel" (render_suites.h).
AE_Err AE_CALL execute_script(AEGP_PluginID id, const AE_char* script, AE_Boolean platform_encoding,
                              AEGP_MemHandle* result, AEGP_MemHandle* error) {
    if (!script) return AE_Err_PARAMETER;
    services h = host_services::current();
    if (!h) return AE_Err_GENERIC;
    // From here on the script is UTF-8 whichever encoding the plug-in chose, so the record, the
    // host's list of scripts and the result all work on the same text.
    const std::string text = platform_encoding ? from_system_code_page(script) : std::string(script);
    // The dump stays on one line and leaves characters outside ASCII readable. The replace handler
    // matters because a script passed as UTF-8 may hold invalid bytes, on which the default
    // handler would throw.
    const std::string quoted = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string what = "plug-in " + std::to_string(id) + (platform_encoding ? ", system code page" : ", UTF-8") +
                       (result ? ", result asked" : "") + (error ? ", error text asked" : "") + ", script " + quoted;
    // On a configured failure neither the result nor the error handle is written, and the script
    // does not count as run.
    if (h->should_fail("AEGP_ExecuteScript")) {
        h->record("call", "AEGP_ExecuteScript", what + " -> error (configured)");
        return AE_Err_GENERIC;
    }
    h->record("call", "AEGP_ExecuteScript", what);
    h->script_run(text);
    // No error text is ever produced, so the plug-in gets a null handle and has nothing to free.
    if (error) *error = nullptr;
    // The result is made only for a caller that gave a place for it; otherwise nobody would hold
    // the handle.
    if (result) *result = script_result(*h, text);
    return AE_Err_NONE;
}

// One object per suite version, each filled on its own: a function set in one version does not
// appear in another, so execute_script is in utility10 but not in utility11. The empty braces zero
// every table, which leaves a field that nothing below sets as a null function pointer.
struct tables {
    AE_BasicSuite basic{};
    AEGP_UtilitySuite10 utility10{};
    AEGP_UtilitySuite11 utility11{};
    AEGP_RegisterSuite6 register6{};
    AEGP_ProjSuite8 proj8{};
    AEGP_LayerSuite5 layer5{};
    AEGP_LayerSuite11 layer11{};
    AEGP_LayerSuite14 layer14{};
    AEGP_ItemSuite10 item10{};
    AEGP_ItemSuite13 item13{};
    AEGP_CompSuite9 comp9{};
    AEGP_CompSuite15 comp15{};
    AEGP_EffectSuite2 effect2{};
    AEGP_EffectSuite3 effect3{};
    AEGP_MemorySuite1 memory1{};
    AEGP_RenderOptionsSuite3 render_options3{};
    AEGP_RenderSuite3 render3{};
    AEGP_WorldSuite3 world3{};
    PF_ColorSettingsSuite3 color3{};

    // Fills the tables in two passes: first this file's own functions and the stubs, then the
    // functions that live with the project and render suites.
    tables() {
        basic.AcquireSuite = &acquire_suite;
        basic.ReleaseSuite = &release_suite;

        utility10.AEGP_ExecuteScript = &execute_script;
        utility11.AEGP_GetSuppressInteractiveUI = &get_suppress_interactive_ui;
        utility11.AEGP_GetMainHWND = &get_main_hwnd;

        register6.AEGP_RegisterIdleHook = &register_idle_hook;
        register6.AEGP_RegisterDeathHook = &register_death_hook;

        proj8.AEGP_GetProjectByIndex = &get_project_by_index;
        proj8.AEGP_GetProjectName = &get_project_name;
        proj8.AEGP_GetProjectBitDepth = &get_project_bit_depth;

        // Each field is named here even if the calls at the end replace it, so one they leave
        // alone still answers with a recorded error instead of being null.
        AESIM_STUB(layer5, AEGP_GetLayerName);
        AESIM_STUB(layer11, AEGP_GetLayerSourceItem);
        AESIM_STUB(layer11, AEGP_GetLayerParentComp);
        AESIM_STUB(layer11, AEGP_GetLayerCurrentTime);
        AESIM_STUB(layer14, AEGP_GetActiveLayer);
        AESIM_STUB(layer14, AEGP_GetLayerObjectType);

        AESIM_STUB(item10, AEGP_GetActiveItem);
        AESIM_STUB(item10, AEGP_GetItemType);
        AESIM_STUB(item10, AEGP_GetItemName);
        AESIM_STUB(item10, AEGP_GetItemCurrentTime);
        AESIM_STUB(item13, AEGP_GetItemMRUView);
        AESIM_STUB(item13, AEGP_GetItemPixelAspectRatio);

        AESIM_STUB(comp9, AEGP_GetCompFromItem);
        AESIM_STUB(comp15, AEGP_GetItemFromComp);

        effect2.AEGP_GetLayerNumEffects = &get_layer_num_effects;
        effect3.AEGP_GetNumInstalledEffects = &get_num_installed_effects;
        effect3.AEGP_GetNextInstalledEffect = &get_next_installed_effect;
        effect3.AEGP_GetEffectName = &get_effect_name;
        effect3.AEGP_GetEffectCategory = &get_effect_category;
        effect3.AEGP_ApplyEffect = &apply_effect;
        effect3.AEGP_DisposeEffect = &dispose_effect;

        AESIM_STUB(memory1, AEGP_NewMemHandle);
        AESIM_STUB(memory1, AEGP_LockMemHandle);
        AESIM_STUB(memory1, AEGP_UnlockMemHandle);
        AESIM_STUB(memory1, AEGP_FreeMemHandle);
        AESIM_STUB(memory1, AEGP_GetMemHandleSize);

        AESIM_STUB(render_options3, AEGP_NewFromItem);
        AESIM_STUB(render_options3, AEGP_SetTime);
        AESIM_STUB(render_options3, AEGP_SetWorldType);
        AESIM_STUB(render_options3, AEGP_SetDownsampleFactor);
        AESIM_STUB(render_options3, AEGP_Dispose);

        AESIM_STUB(render3, AEGP_RenderAndCheckoutFrame);
        AESIM_STUB(render3, AEGP_GetReceiptWorld);
        AESIM_STUB(render3, AEGP_CheckinFrame);

        AESIM_STUB(world3, AEGP_FillOutPFEffectWorld);
        AESIM_STUB(world3, AEGP_New);
        AESIM_STUB(world3, AEGP_Dispose);
        AESIM_STUB(world3, AEGP_GetRowBytes);
        AESIM_STUB(world3, AEGP_GetBaseAddr8);
        AESIM_STUB(world3, AEGP_GetBaseAddr16);
        AESIM_STUB(world3, AEGP_GetBaseAddr32);

        AESIM_STUB(color3, PF_ViewHasColorTransform);
        AESIM_STUB(color3, PF_NewWorkingSpaceProfile);
        AESIM_STUB(color3, PF_ConvertWorkingToView);
        AESIM_STUB(color3, PF_DisposeProfile);

        // These have to come after the stubs, since whatever they assign overwrites the stub in
        // that field; run earlier, their functions would be replaced by stubs. layer11 and item10
        // are passed to both calls.
        fill_project_suites(layer5, layer11, layer14, item10, comp9, comp15);
        fill_render_suites(layer11, item10, item13, memory1, render_options3, render3, world3, color3);
    }
};

// Built once, on first use, and then kept unchanged until the program ends. The plug-in may
// therefore hold on to a suite pointer across calls and a repeated request gets the same address.
const tables& all_tables() {
    static const tables t;
    return t;
}

}  // namespace

const AE_BasicSuite* basic_suite_table() { return &all_tables().basic; }

// The version has to match exactly: a request for version 12 of a suite held as 10 and 11 gets
// null, not the nearest one.
const void* find_suite(const char* name, int32_t version) {
    const tables& t = all_tables();
    struct entry {
        const char* name;
        int32_t version;
        const void* table;
    };
    // The list is rebuilt on each call, but its entries point into the static tables, so a
    // returned pointer outlives it.
    const entry entries[] = {
        {kAEGPUtilitySuite, 10, &t.utility10},
        {kAEGPUtilitySuite, 11, &t.utility11},
        {kAEGPRegisterSuite, 6, &t.register6},
        {kAEGPProjSuite, 8, &t.proj8},
        {kAEGPLayerSuite, 5, &t.layer5},
        {kAEGPLayerSuite, 11, &t.layer11},
        {kAEGPLayerSuite, 14, &t.layer14},
        {kAEGPItemSuite, 10, &t.item10},
        {kAEGPItemSuite, 13, &t.item13},
        {kAEGPCompSuite, 9, &t.comp9},
        {kAEGPCompSuite, 15, &t.comp15},
        {kAEGPEffectSuite, 2, &t.effect2},
        {kAEGPEffectSuite, 3, &t.effect3},
        {kAEGPMemorySuite, 1, &t.memory1},
        {kAEGPRenderOptionsSuite, 3, &t.render_options3},
        {kAEGPRenderSuite, 3, &t.render3},
        {kAEGPWorldSuite, 3, &t.world3},
        {kPFColorSettingsSuite, 3, &t.color3},
    };
    if (!name) return nullptr;
    for (const entry& e : entries) {
        // Names are compared by content, because the plug-in passes its own copy of the string, at
        // another address.
        if (e.version == version && std::strcmp(e.name, name) == 0) return e.table;
    }
    return nullptr;
}

// The inverse of effect_position: index 2 gives 1001 + 3 * 2 = 1007. The index is not checked
// against the list, so the caller must do that, as get_next_installed_effect does; a key made from
// a larger index is refused when it comes back.
AEGP_InstalledEffectKey installed_effect_key(std::size_t index) {
    return first_effect_key + effect_key_step * static_cast<AEGP_InstalledEffectKey>(index);
}

// Lists the suites as text, name and version together. It is kept by hand beside the entries in
// find_suite, so a suite added or removed there has to be changed here as well.
const std::vector<std::string>& served_suites() {
    static const std::vector<std::string> names = {
        "AEGP Utility Suite 10", "AEGP Utility Suite 11",     "AEGP Register Suite 6",       "AEGP Proj Suite 8",
        "AEGP Layer Suite 5",    "AEGP Layer Suite 11",       "AEGP Layer Suite 14",         "AEGP Item Suite 10",
        "AEGP Item Suite 13",    "AEGP Comp Suite 9",         "AEGP Comp Suite 15",          "AEGP Effect Suite 2",
        "AEGP Effect Suite 3",   "AEGP Memory Suite 1",       "AEGP Render Options Suite 3", "AEGP Render Suite 3",
        "AEGP World Suite 3",    "PF Color Settings Suite 3",
    };
    return names;
}

}  // namespace aesim
