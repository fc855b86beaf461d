#include "plugin/core/effects_popup.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "kdsdk/file_path.h"
#include "kdsdk/files.h"
#include "kdsdk/kd_exception.h"
#include "kdsdk/text.h"
#include "kdsdk/ui/native_platform.h"
#include "plugin/core/capture.h"
#include "plugin/core/crash_hook.h"
#include "plugin/core/effect_catalogue.h"
#include "plugin/core/fatal_error.h"
#include "plugin/core/host_suite.h"
#include "plugin/palette/settings_folders.h"

namespace quorix {

namespace {

std::unique_ptr<EffectsPopup>& instance() {
    static std::unique_ptr<EffectsPopup> popup;
    return popup;
}

AE_Err AE_CALL idle_hook(AEGP_GlobalRefcon, AEGP_IdleRefcon, AE_long*) {
    if (EffectsPopup* popup = effects_popup()) popup->on_idle();
    return AE_Err_NONE;
}

AE_Err AE_CALL death_hook(AEGP_GlobalRefcon, AEGP_DeathRefcon) {
    if (EffectsPopup* popup = effects_popup()) popup->on_death();
    return AE_Err_NONE;
}

native_window get_main_window(const AE_BasicSuite* basic) {
    host_suite<AEGP_UtilitySuite11> utility(basic, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11);
    void* main = nullptr;
    host_call(utility->AEGP_GetMainHWND, "AEGP_GetMainHWND", &main);
    if (!main) throw kd_exception("the host gave no main window");
    return main;
}

}  // namespace

EffectsPopup* effects_popup() { return instance().get(); }

void set_effects_popup(std::unique_ptr<EffectsPopup> popup) {
    instance().reset();
    instance() = std::move(popup);
}

EffectsPopup::EffectsPopup(const AE_BasicSuite* basic, AEGP_PluginID plugin_id, int version_index)
    : basic_(basic), plugin_id_(plugin_id), version_index_(version_index) {
    debug_trace(kdsdk::format("host version index %d", version_index_));
    // A host that cannot say whether its interface is suppressed is taken to have one: the
    // answer starts as false and only a successful query changes it.
    AE_Boolean suppressed = false;
    {
        host_suite<AEGP_UtilitySuite11> utility(basic_, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11);
        AE_Boolean answer = false;
        if (utility->AEGP_GetSuppressInteractiveUI && utility->AEGP_GetSuppressInteractiveUI(&answer) == AE_Err_NONE)
            suppressed = answer;
    }
    if (suppressed) return;
    // Exceptions that reach the system's window procedure are shown as the hooks show theirs.
    const AE_BasicSuite* reporting = basic_;
    ui_platform_ = make_ui_platform([reporting](const std::exception* error) { report_fatal_error(error, reporting); });
    host_suite<AEGP_RegisterSuite6> reg(basic_, kAEGPRegisterSuite, kAEGPRegisterSuiteVersion6);
    host_call(reg->AEGP_RegisterIdleHook, "AEGP_RegisterIdleHook", plugin_id_, &idle_hook,
              static_cast<AEGP_IdleRefcon>(nullptr));
    host_call(reg->AEGP_RegisterDeathHook, "AEGP_RegisterDeathHook", plugin_id_, &death_hook,
              static_cast<AEGP_DeathRefcon>(nullptr));
    hooks_registered_ = true;
}

EffectsPopup::~EffectsPopup() = default;

void EffectsPopup::on_idle() noexcept {
    install_crash_translator();
    // After shut-down nothing is built again, whatever the host still calls.
    if (shut_down_ || setup_abandoned_) return;
    try {
        if (!setup_done_) {
            try {
                first_time_setup();
                last_setup_error_.reset();
            } catch (const hardware_fault& e) {
                // Retrying a set-up that faulted would write a new dump on every idle call,
                // each with a new name, hence a new box: it is shown once and not tried again.
                setup_abandoned_ = true;
                report_setup_failure(&e);
                return;
            } catch (const std::exception& e) {
                report_setup_failure(&e);
                return;
            } catch (...) {
                report_setup_failure(nullptr);
                return;
            }
        }
        poll_shortcut();
        apply_pending();
    } catch (const std::exception& e) {
        report_fatal_error(&e, basic_);
    } catch (...) {
        report_fatal_error(nullptr, basic_);
    }
}

void EffectsPopup::report_setup_failure(const std::exception* error) {
    // The set-up runs again on the next idle call; a failure that repeats itself unchanged is
    // not shown again, or the user could never get out of a stream of modal boxes.
    std::string message = fatal_error_text(error);
    if (last_setup_error_ && *last_setup_error_ == message) {
        debug_trace("set-up failed again: " + message);
        return;
    }
    last_setup_error_ = message;
    debug_trace("set-up failed: " + message);
    report_fatal_error(error, basic_);
}

void EffectsPopup::first_time_setup() {
    // Everything is built into locals and kept only when every step succeeded, so a failure
    // leaves nothing half-made and the next idle call starts the whole set-up again. The main
    // window is asked for first: a host that cannot name it has no place for the palette.
    native_window main = get_main_window(basic_);
    // Declared before the palette, so a failure destroys the palette first.
    auto parent = std::make_unique<kdsdk::ui::window>();
    parent->attach_system_window(main);

    const kdsdk::file_path user_folder = user_settings_folder();
    if (!user_folder.empty()) kdsdk::make_dir(user_folder);

    EffectsSettings settings;
    const settings_file_choice choice = choose_settings_file(user_folder, common_settings_folder());
    read_settings_file(choice.path, settings, choice.fallback);
    debug_trace(choice.path.empty() ? "settings: no file, defaults kept"
                : choice.fallback   ? "settings: read from the machine-wide file"
                                    : "settings: read from the user's file");
    kdsdk::make_dir(kdsdk::file_path(settings.capture_folder));
    // The palette keeps a pointer to the record, so it is in place before the palette is.
    settings_ = std::move(settings);

    auto palette = std::make_unique<EffectsPopupWindow>(*parent, &settings_);
    palette->set_state_observer([](const palette_state& state) { debug_trace(state.describe()); });
    palette->set_gallery_observer([](const std::string& line) { debug_trace(line); });

    std::vector<EffectEntry> effects;
    collect_effects(effects);
    trace_catalogue(effects);
    palette->set_effects(effects);

    parent_window_ = std::move(parent);
    palette_ = std::move(palette);
    effects_ = std::move(effects);
    bind_palette_events();
    setup_done_ = true;
    debug_trace("set-up done");
}

void EffectsPopup::bind_palette_events() {
    kdsdk::ui::event_manager& events = *kdsdk::ui::event_manager::instance();
    events.add_event(palette_.get(), this, kdsdk::ui::event_type::clicked,
                     [this](const kdsdk::ui::event_info& e) { on_apply_request(e); });
    events.add_event(palette_.get(), this, kdsdk::ui::event_type::capture_request,
                     [this](const kdsdk::ui::event_info& e) { on_capture(e); });
}

void EffectsPopup::on_apply_request(const kdsdk::ui::event_info& info) {
    // Applied on the next idle call, outside the palette's own handlers. The entry is copied
    // now, while the catalogue it lives in is certainly the palette's current one.
    const auto* entry = reinterpret_cast<const EffectEntry*>(static_cast<std::uintptr_t>(info.parameter));
    if (!entry) return;
    pending_ = *entry;
    debug_trace("chosen: \"" + entry->name + "\", applied on the next idle call");
}

void EffectsPopup::collect_effects(std::vector<EffectEntry>& out) {
    out.clear();
    // Paths appended by a build that then fails would name entries nobody holds, and a set-up
    // retried on every idle call would append them again each time.
    const std::size_t kept_paths = preset_paths_.size();
    try {
        host_suite<AEGP_EffectSuite3> suite(basic_, kAEGPEffectSuite, kAEGPEffectSuiteVersion3);
        // The host's answers are taken as they come: a failed count lists no effect, a name
        // or category that cannot be read contributes an empty text.
        AE_long count = 0;
        if (suite->AEGP_GetNumInstalledEffects) suite->AEGP_GetNumInstalledEffects(&count);
        if (count < 0) count = 0;
        out.reserve(static_cast<std::size_t>(count < 65536 ? count : 65536));

        scan_presets(get_presets_folder(), out);

        // Made after the host presets are in, so the duplicate test sees their names.
        catalogue_builder builder(out, preset_paths_);
        AEGP_InstalledEffectKey key = 0;
        for (AE_long i = 0; i < count; ++i) {
            AEGP_InstalledEffectKey next = 0;
            // Without a next key the walk cannot go on: the rest would repeat the first.
            if (!suite->AEGP_GetNextInstalledEffect || suite->AEGP_GetNextInstalledEffect(key, &next) != AE_Err_NONE)
                break;
            key = next;
            AE_char name[AEGP_MAX_NAME_SIZE] = {};
            AE_char category[AEGP_MAX_NAME_SIZE] = {};
            if (suite->AEGP_GetEffectName) suite->AEGP_GetEffectName(key, name);
            if (suite->AEGP_GetEffectCategory) suite->AEGP_GetEffectCategory(key, category);
            name[AEGP_MAX_NAME_SIZE - 1] = 0;
            category[AEGP_MAX_NAME_SIZE - 1] = 0;
            builder.add_installed_effect(key, name, category);
        }

        const kdsdk::file_path documents = kdsdk::get_documents_path();
        const kdsdk::file_path user_presets = user_presets_folder(documents, version_index_, host_executable_path());
        if (!documents.empty()) scan_presets(user_presets, out);
    } catch (...) {
        preset_paths_.resize(kept_paths);
        out.clear();
        throw;
    }
}

void EffectsPopup::scan_presets(const kdsdk::file_path& folder, std::vector<EffectEntry>& out) {
    catalogue_builder(out, preset_paths_).add_preset_folder(folder);
}

void EffectsPopup::trace_catalogue(const std::vector<EffectEntry>& effects) const {
    std::size_t presets = 0;
    for (const EffectEntry& e : effects) presets += e.applies_as_preset() ? 1 : 0;
    using count = unsigned long long;  // the host's C runtime may not know %zu
    debug_trace(kdsdk::format("catalogue: %llu entries, %llu preset files, %llu preset paths kept",
                              count{effects.size()}, count{presets}, count{preset_paths_.size()}));
    // Every entry, in catalogue order (host presets, effects, user presets): a listener that
    // wants fewer lines shortens the list itself and can still show all of it on request.
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const EffectEntry& e = effects[i];
        debug_trace(kdsdk::format("catalogue entry %llu: key %d, \"%s\" in \"%s\"", count{i}, static_cast<int>(e.key),
                                  e.name.c_str(), e.category.c_str()));
    }
}

bool EffectsPopup::palette_shown() const { return palette_ && palette_->is_shown(); }

void EffectsPopup::poll_shortcut() {
    if (!poll_palette_shortcut(settings_)) return;
    if (palette_shown()) {
        debug_trace("shortcut: palette hidden");
        palette_->show(false);
        return;
    }
    native_window main = get_main_window(basic_);
    if (!is_host_in_foreground(main)) {
        debug_trace("shortcut ignored: the host is not in the foreground");
        return;
    }
    debug_trace("shortcut: the palette is asked for");
    perform_action(0);
}

int EffectsPopup::perform_action(int code) {
    if (!palette_) {
        debug_trace(kdsdk::format("perform_action(%d): no palette, nothing done", code));
        return -1;
    }
    AEGP_LayerH layer = get_active_layer();
    const std::string layer_name = get_layer_name(layer);
    const std::string comp_name = get_comp_name(get_active_comp());
    project_ = nullptr;
    {
        host_suite<AEGP_ProjSuite8> proj(basic_, kAEGPProjSuite, kAEGPProjSuiteVersion8);
        AEGP_ProjectH project = nullptr;
        if (proj->AEGP_GetProjectByIndex && proj->AEGP_GetProjectByIndex(0, &project) == AE_Err_NONE)
            project_ = project;
    }
    const std::string project_name = get_project_name(project_);
    debug_trace(kdsdk::format("palette command %d: project \"%s\", composition \"%s\", layer \"%s\"", code,
                              project_name.c_str(), comp_name.c_str(), layer_name.c_str()));
    return palette_->run_command(project_name, comp_name, layer_name, code);
}

void EffectsPopup::on_death() noexcept {
    // The host shuts down whatever happens here: a failure is shown, never thrown back.
    try {
        // A choice the host shuts down before applying is dropped.
        pending_.reset();
        if (palette_) {
            palette_->save_user_effect_lists();
            palette_.reset();
            debug_trace("palette destroyed");
        }
        parent_window_.reset();
        // The capture's workers end while the library is still loaded.
        stop_capture_pool();
        setup_done_ = false;
        shut_down_ = true;
        debug_trace("shut down");
    } catch (const std::exception& e) {
        report_fatal_error(&e, basic_);
    } catch (...) {
        report_fatal_error(nullptr, basic_);
    }
}

}  // namespace quorix
