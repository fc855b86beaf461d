// Applying the entry chosen in the palette to the active layer: a preset through a script the
// host runs, an installed effect through the host's Effect menu, with the host's apply-effect
// call when the menu cannot take it.

#include <optional>
#include <utility>

#include "kdsdk/kd_exception.h"
#include "kdsdk/text.h"
#include "plugin/core/apply_text.h"
#include "plugin/core/effect_menu.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/host_suite.h"

namespace quorix {

namespace {

// The layer's effect count; none when the host cannot say (the count only tells whether a
// menu command worked, so its loss ends no apply).
std::optional<AE_long> effect_count(const AE_BasicSuite* basic, AEGP_LayerH layer) {
    try {
        host_suite<AEGP_EffectSuite2> effects(basic, kAEGPEffectSuite, kAEGPEffectSuiteVersion2);
        AE_long count = 0;
        if (!effects->AEGP_GetLayerNumEffects || effects->AEGP_GetLayerNumEffects(layer, &count) != AE_Err_NONE)
            return std::nullopt;
        return count;
    } catch (const kd_exception&) {
        return std::nullopt;
    }
}

// The host's main window, which owns the menu bar; null when the host cannot name it (the
// menu path is then skipped, not the apply).
native_window main_window(const AE_BasicSuite* basic) {
    host_suite<AEGP_UtilitySuite11> utility(basic, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11);
    void* main = nullptr;
    if (!utility->AEGP_GetMainHWND || utility->AEGP_GetMainHWND(&main) != AE_Err_NONE) return nullptr;
    return main;
}

}  // namespace

void EffectsPopup::apply_pending() {
    if (!pending_) return;
    // Cleared before the work starts, so that whatever happens while applying (a host error,
    // an exception) the entry is never applied twice.
    const EffectEntry entry = std::move(*pending_);
    pending_.reset();
    apply_entry(entry);
}

void EffectsPopup::apply_entry(const EffectEntry& entry) {
    const std::string what = "apply \"" + entry.name + "\": ";
    AEGP_LayerH layer = get_active_layer();
    if (!layer) {
        debug_trace(what + "no selected layer takes effects, nothing applied");
        return;
    }
    const std::optional<AE_long> before = effect_count(basic_, layer);

    if (entry.applies_as_preset()) {
        const std::size_t at = entry.preset_index();
        if (at >= preset_paths_.size()) {
            debug_trace(what +
                        kdsdk::format("no preset path for key %d, nothing applied", static_cast<int>(entry.key)));
            return;
        }
        const std::string script = preset_script(preset_paths_[at]);
        host_suite<AEGP_UtilitySuite10> utility(basic_, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion10);
        const bool ran = utility->AEGP_ExecuteScript && utility->AEGP_ExecuteScript(plugin_id_, script.c_str(), false,
                                                                                    nullptr, nullptr) == AE_Err_NONE;
        debug_trace(what + (ran ? "preset script run" : "the host refused the preset script"));
        return;
    }

    effect_menu_result menu = effect_menu_result::no_menu_bar;
    if (native_window main = main_window(basic_)) menu = send_effect_menu_command(main, entry.category, entry.name);
    if (menu == effect_menu_result::sent) {
        const std::optional<AE_long> after = effect_count(basic_, layer);
        // A host that cannot count the effects is taken at its word: applying a second time
        // could leave the effect on the layer twice.
        if (!before || !after || *after != *before) {
            debug_trace(what + "Effect menu command sent");
            return;
        }
        debug_trace(what + "the Effect menu command added no effect");
    } else {
        debug_trace(what + effect_menu_result_words(menu));
    }

    host_suite<AEGP_EffectSuite3> effects(basic_, kAEGPEffectSuite, kAEGPEffectSuiteVersion3);
    AEGP_EffectRefH applied = nullptr;
    const bool ok =
        effects->AEGP_ApplyEffect && effects->AEGP_ApplyEffect(plugin_id_, layer, entry.key, &applied) == AE_Err_NONE;
    // The reference is ours to release; the effect stays on the layer.
    if (applied && effects->AEGP_DisposeEffect) effects->AEGP_DisposeEffect(applied);
    debug_trace(what + (ok ? "applied through AEGP_ApplyEffect" : "the host refused AEGP_ApplyEffect"));
}

}  // namespace quorix
