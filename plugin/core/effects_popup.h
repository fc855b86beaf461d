#pragma once
// The plug-in's one object inside the host: created by the entry point, driven by the idle and
// death hooks and by the panel script.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/window.h"
#include "plugin/core/effect_entry.h"
#include "plugin/core/shortcut.h"
#include "plugin/core/system.h"
#include "plugin/host/ae_suites.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/effects_settings.h"

namespace quorix {

class EffectsPopup {
public:
    // Registers the idle and death hooks unless the host runs without a user interface.
    // Throws kd_exception when the host answers an error.
    EffectsPopup(const AE_BasicSuite* basic, AEGP_PluginID plugin_id, int version_index);
    ~EffectsPopup();

    EffectsPopup(const EffectsPopup&) = delete;
    EffectsPopup& operator=(const EffectsPopup&) = delete;

    // The idle work: first-time set-up, then shortcut polling. Never throws: every
    // failure is shown in the fatal-error box.
    void on_idle() noexcept;
    // Clean-up at host shut-down. Never throws.
    void on_death() noexcept;

    // Runs one palette command with the current project, composition and layer names; -1
    // without doing anything while there is no palette.
    int perform_action(int code);

    // Builds the catalogue: the host's presets, the installed effects, the user's presets.
    // Appends the preset paths it finds to preset_paths() (which only grows, so earlier keys
    // stay valid); a build that fails appends nothing. Throws when the host's suite is
    // missing or, for an unknown host version, its installation names no version folder.
    void collect_effects(std::vector<EffectEntry>& out);
    // Appends the preset files under folder (sub-folders included) to out, their paths to
    // preset_paths().
    void scan_presets(const kdsdk::file_path& folder, std::vector<EffectEntry>& out);

    // The context the palette is shown for. A host that answers an error for any of these
    // queries has no such thing to offer: none, or an empty name.
    // The selected layer of the active composition, when it is an AV, text or shape layer.
    AEGP_LayerH get_active_layer();
    // The layer's name, else its source's name, else "Unknown"; empty for no layer.
    std::string get_layer_name(AEGP_LayerH layer);
    // The active layer's composition, else the active item when it is a composition.
    AEGP_CompH get_active_comp();
    // The composition's item name, else "Unknown"; empty for no composition.
    std::string get_comp_name(AEGP_CompH comp);
    // The project's name without a final ".aep" (any case), "Unknown" when empty; empty for
    // no project.
    std::string get_project_name(AEGP_ProjectH project);

    // Applies an entry to the active layer: a preset through one script the host runs, an
    // installed effect through its Effect-menu command, or the host's apply-effect call when
    // the menu cannot take it or its command added nothing. Nothing for no active layer
    // (cameras and lights are none). Throws when a host call it relies on answers an error.
    void apply_entry(const EffectEntry& entry);
    // The entry chosen in the palette and not yet applied (a copy: the palette's catalogue
    // may be rebuilt before the next idle call).
    const std::optional<EffectEntry>& pending() const { return pending_; }
    // The palette's capture request (event 44; the action, palette_capture_request, is the
    // event's parameter): renders the active composition's current frame and copies or saves
    // it, or rebuilds the catalogue. Runs at once; failures are thrown to whoever raised it.
    void on_capture(const kdsdk::ui::event_info& info);

    // The palette, or null before the set-up and after shut-down.
    EffectsPopupWindow* palette() { return palette_.get(); }

    const AE_BasicSuite* basic() const { return basic_; }
    // The live settings record: what the palette, the preferences and the panel's commands
    // change, and what every idle call polls the shortcut from.
    EffectsSettings& settings() { return settings_; }
    const EffectsSettings& settings() const { return settings_; }
    // The catalogue of the set-up (held here until the palette takes it).
    const std::vector<EffectEntry>& effects() const { return effects_; }
    const std::vector<std::string>& preset_paths() const { return preset_paths_; }
    int version_index() const { return version_index_; }
    bool hooks_registered() const { return hooks_registered_; }
    bool set_up() const { return setup_done_; }

private:
    void first_time_setup();
    void poll_shortcut();
    bool palette_shown() const;
    void trace_catalogue(const std::vector<EffectEntry>& effects) const;
    void report_setup_failure(const std::exception* error);
    void bind_palette_events();
    void on_apply_request(const kdsdk::ui::event_info& info);
    void apply_pending();
    void rebuild_catalogue();
    void capture_frame(int action);

    const AE_BasicSuite* basic_;
    AEGP_PluginID plugin_id_;
    // The toolkit's backend, made with the hooks; it outlives every window of the plug-in.
    std::unique_ptr<kdsdk::ui::native_platform> ui_platform_;
    std::vector<std::string> preset_paths_;
    int version_index_;
    // Chosen in the palette (event 38) and applied on the next idle call. A copy: a capture
    // request, the preferences or a panel command may replace the palette's catalogue in
    // between, and a pointer into it would then name freed memory.
    std::optional<EffectEntry> pending_;
    EffectsSettings settings_;
    std::vector<EffectEntry> effects_;
    AEGP_ProjectH project_ = nullptr;
    // Destroyed in reverse order: the palette before the window that stands for the host's,
    // both before the platform they run on (declared above).
    std::unique_ptr<kdsdk::ui::window> parent_window_;
    std::unique_ptr<EffectsPopupWindow> palette_;

    bool hooks_registered_ = false;
    bool setup_done_ = false;
    bool shut_down_ = false;
    // A hardware fault during the set-up: the plug-in stays without its interface.
    bool setup_abandoned_ = false;
    // The last set-up failure shown, so that a set-up failing the same way on every idle call
    // raises one box, not one per call.
    std::optional<std::string> last_setup_error_;
};

// The single instance, or null when the plug-in is inert.
EffectsPopup* effects_popup();
// Replaces the single instance (destroying any previous one).
void set_effects_popup(std::unique_ptr<EffectsPopup> popup);

}  // namespace quorix
