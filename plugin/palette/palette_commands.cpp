// Choosing entries and the palette's commands: what the palette sends the core (event 38 with
// the chosen entry, event 44 with a capture request), its keys and characters, the toolbar
// and the export menu.

#include <cstdint>

#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/popup_menu.h"
#include "plugin/gallery/gallery_popup_window.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/preferences/preferences_window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;

namespace {

using kdsdk::ui::events;

constexpr std::uint64_t vk_return = 13, vk_shift = 16, vk_control = 17, vk_menu = 18, vk_f5 = 116;
// Mouse buttons as mouse events carry them.
constexpr std::uint64_t button_left = 0, button_middle = 1;
// The capture flash: a 100 ms timer fades it from this strength.
constexpr float flash_start = 1.1f;
constexpr std::uint32_t flash_interval_ms = 100;
// The export menu opens this far below the export button's top.
constexpr int export_menu_drop = 28;

// v * numerator / denominator rounded half away from zero, as the system's MulDiv rounds.
int mul_div(int v, int numerator, int denominator) {
    const long long p = static_cast<long long>(v) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(p >= 0 ? (p + half) / denominator : -((-p + half) / denominator));
}

}  // namespace

void EffectsPopupWindow::bind_commands() {
    // Enter in the search text takes the selected row.
    events().add_event(&search_box, this, ui::event_type::clicked,
                       [this](const ui::event_info&) { choose_selected(); });
    // Rows are made as they scroll into view: each gets its choose handlers as it is made. A
    // row's handlers go with the row.
    list_content.on_row_created = [this](EffectSlot& row) {
        events().add_event(&row, this, ui::event_type::key_down, [this, &row](const ui::event_info& e) {
            if (e.parameter == vk_return) choose_row(row);
        });
        events().add_event(&row, this, ui::event_type::mouse_down, [this, &row](const ui::event_info& e) {
            // The right button is the row menu's.
            if (e.parameter == button_left || e.parameter == button_middle) choose_row(row);
        });
    };
    events().add_event(this, this, ui::event_type::char_input,
                       [this](const ui::event_info& e) { on_char(e.parameter); });
    // A key may have moved the focus on its way here (Escape in the search box): the state
    // is reported after the palette's own keys.
    events().add_event(this, this, ui::event_type::key_down, [this](const ui::event_info& e) {
        on_key_down(e.parameter);
        report_state();
    });
    events().add_event(&screenshot_button, this, ui::event_type::clicked,
                       [this](const ui::event_info&) { take_screenshot(); });
    // Any button opens the export menu, and at once: it is a menu button, not a push button.
    events().add_event(&export_button, this, ui::event_type::mouse_down,
                       [this](const ui::event_info&) { show_export_menu(); });
    for (ui::generic_button* b : {&gallery_button, &settings_button, &logo_button, &news_badge})
        events().add_event(b, this, ui::event_type::clicked, [this](const ui::event_info& e) { on_toolbar_click(e); });
}

int EffectsPopupWindow::run_command(const std::string& project_name, const std::string& comp_name,
                                    const std::string& layer_name, int code) {
    project_name_ = project_name;
    comp_name_ = comp_name;
    layer_name_ = layer_name;
    layer_selected_ = !layer_name_.empty();
    comp_active_ = !comp_name_.empty();
    switch (code) {
    case palette_show:
        if (!prefs_open_) show_palette();
        return -1;
    case palette_screenshot: take_screenshot(); return -1;
    case palette_export_menu: show_export_menu(); return -1;
    case palette_gallery: open_gallery(); return -1;
    case palette_preferences: open_preferences(); return -1;
    case palette_news_page: open_news_page(); return -1;
    case palette_save: save_user_settings(true); return -1;
    case palette_news_count: return news_count_;
    default: return -1;
    }
}

const EffectEntry* EffectsPopupWindow::substitute_override(const EffectEntry* entry) const {
    // A favourite of the entry without an override does not end the search: a later one may
    // carry it.
    for (const EffectListEntry& f : favourites_) {
        if (f.effect == entry && f.override_effect) return f.override_effect;
    }
    return entry;
}

void EffectsPopupWindow::choose(const EffectEntry* entry) {
    if (entry) {
        const EffectEntry* sent = substitute_override(entry);
        events().fire_event(this, ui::event_type::clicked, ui::event_state_done, ui::default_agent,
                            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(sent)));
    }
    hide();
}

void EffectsPopupWindow::choose_selected() {
    const EffectSlot* row = selected_row();
    choose(row ? row->effect : nullptr);
}

void EffectsPopupWindow::choose_row(EffectSlot& row) { choose(row.effect); }

void EffectsPopupWindow::on_char(std::uint64_t character) {
    // The focused widget has had the character already: a digit typed in the search box is in
    // its text, and the search has run on it.
    if (character >= '1' && character <= '9') {
        const std::size_t slot = static_cast<std::size_t>(character - '1');
        if (slot < shortcuts_.size() && shortcuts_[slot].effect) choose(shortcuts_[slot].effect);
    }
    if (!layer_selected_) hide();
}

void EffectsPopupWindow::on_key_down(std::uint64_t virtual_key) {
    if (virtual_key == vk_f5) {
        if (ui::keyboard::is_key_down(ui::keyboard::left_shift))
            take_screenshot();
        else
            open_gallery();
        return;
    }
    if (!layer_selected_ && virtual_key != vk_shift && virtual_key != vk_control && virtual_key != vk_menu) hide();
}

void EffectsPopupWindow::on_toolbar_click(const ui::event_info& info) {
    if (info.source == &gallery_button)
        open_gallery();
    else if (info.source == &settings_button)
        open_preferences();
    else
        on_news_button_click(info.source);
}

void EffectsPopupWindow::show_export_menu() {
    if (!layer_selected_ && !comp_active_) return;
    auto menu = ui::popup_menu::create();
    menu->add_item(export_item_clipboard, -1, "Copy to Clipboard");
    menu->add_item(export_item_png, -1, "Save to PNG");
    menu->add_item(export_item_jpg, -1, "Save to JPG");

    ui::native_window& n = native();
    const int dpi_x = n.dpi_x() > 0 ? n.dpi_x() : 96, dpi_y = n.dpi_y() > 0 ? n.dpi_y() : 96;
    _vec2<int> at;
    if (is_shown()) {
        // Under the export button: its place in the window, then the client area's on the screen.
        _vec2<int> logical{0, export_menu_drop};
        for (const ui::widget* w = &export_button; w; w = w->parent()) {
            logical.x += w->rect().x;
            logical.y += w->rect().y;
        }
        const kdsdk::ivec4 client = n.get_client_rect();
        at = {client.x + mul_div(logical.x, dpi_x, 96), client.y + mul_div(logical.y, dpi_y, 96)};
    } else {
        // Asked for by the panel while the palette is hidden: at the mouse.
        const _vec2<int> mouse = ui::mouse::get_position(nullptr);
        at = {mul_div(mouse.x, dpi_x, 96), mul_div(mouse.y, dpi_y, 96)};
    }
    const int chosen = menu->show(*this, at);
    std::uint64_t request = 0;
    switch (chosen) {
    case export_item_clipboard: request = capture_request_clipboard; break;
    case export_item_jpg: request = capture_request_jpg; break;
    case export_item_png: request = capture_request_png; break;
    default: return;  // dismissed: nothing changes
    }
    // The core copies or saves at once (a save dialog may run meanwhile).
    events().fire_event(this, ui::event_type::capture_request, ui::event_state_done, ui::default_agent, request);
    end_modal(0);
    // end_modal hides the system window but leaves the shown state to whoever showed it.
    native().show(false);
    report_state();
}

void EffectsPopupWindow::take_screenshot() {
    root().add_timer(palette_timer_flash, flash_interval_ms, false);
    flash_ = flash_start;
    root().update();
    events().fire_event(this, ui::event_type::capture_request, ui::event_state_done, ui::default_agent,
                        capture_request_folder);
    if (gallery_ && gallery_->native().is_shown()) gallery_->refresh_images();
}

void EffectsPopupWindow::open_gallery() {
    if (!gallery_) {
        gallery_ = std::make_unique<GalleryPopupWindow>(this, color_scheme(), settings_);
        gallery_->set_state_observer(gallery_observer_);
    }
    gallery_->show_gallery(color_scheme());
}

void EffectsPopupWindow::open_preferences() {
    // A second request while the window runs (the panel's button, say) would stack a second
    // modal window over copies the first one is still editing.
    if (prefs_open_ || !settings_) return;
    prefs_open_ = true;
    struct reopen_guard {
        bool& open;
        ~reopen_guard() { open = false; }
    } closing{prefs_open_};

    // The core rebuilds the catalogue and hands it over; the lists are reloaded on it.
    events().fire_event(this, ui::event_type::capture_request, ui::event_state_done, ui::default_agent,
                        capture_request_rebuild);
    std::vector<EffectListEntry> favourites = favourites_;
    std::vector<EffectListEntry> blacklist = blacklist_;
    std::vector<EffectListEntry> slots = shortcuts_;
    EffectsSettings settings = *settings_;

    PreferencesWindow prefs(*this, color_schemes_, settings, slots, favourites, blacklist, effects_);
    if (prefs.show_modal() != 1) return;
    favourites_ = std::move(favourites);
    blacklist_ = std::move(blacklist);
    shortcuts_ = std::move(slots);
    const bool refresh_gallery =
        gallery_ && gallery_->native().is_shown() &&
        (settings.capture_folder != settings_->capture_folder || settings.color_scheme != settings_->color_scheme);
    *settings_ = settings;
    apply_color_scheme(settings_->color_scheme, false);
    save_user_settings(true);
    if (refresh_gallery) gallery_->show_gallery(color_scheme());
}

}  // namespace quorix
