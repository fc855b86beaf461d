/*
 * Builds and runs the preferences window over borrowed settings and lists. The constructor
 * registers the handlers, creates the controls and binds the drop-downs and the check box straight
 * to settings fields, so a change handler finds the new value already stored and only has to react
 * to it. Button clicks go through one dispatcher to the cache, folder, reset, export and import
 * actions. Code that changes the settings behind the controls has to call refresh_controls
 * afterwards. The control colours and the painted background come from the one scheme pointer that
 * apply_color_scheme sets.
 */
#include "plugin/preferences/preferences_window.h"

#include "kdsdk/blob_cache.h"
#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "plugin/gallery/gallery_popup_window.h"
#include "plugin/gallery/thumbnail_cache.h"
#include "plugin/palette/effects_message_popup.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/preferences/preferences_popup_controls.h"
#include "plugin/preferences/preferences_shortcut_popup.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

using kdsdk::ui::events;

constexpr std::uint64_t key_escape = 27;
constexpr const char* ui_font = "Arial";
constexpr float label_font_size = 14.0f;
constexpr float version_font_size = 9.0f;
constexpr int version_numbers[] = {1, 0, 4};

// MulDiv's rounding: to the nearest, halves away from zero.
int mul_div(int v, int num, int den) {
    // The product is formed in 64 bits so that it cannot overflow an int. Division truncates
    // towards zero, hence half the divisor is added to a positive product and subtracted from a
    // negative one: 101 * 96 / 120 is 80.8 and gives 9756 / 120 = 81, and -101 gives -81. A zero
    // divisor answers 0.
    if (den == 0) return 0;
    const long long p = static_cast<long long>(v) * num;
    const long long half = den / 2;
    return static_cast<int>(p >= 0 ? (p + half) / den : (p - half) / den);
}

// Binds the box to the field. A value no item carries (a damaged or foreign settings file)
// shows the first item, the default, and stays in the field until the user chooses.
void bind_keeping_value(ui::drop_down_box& box, std::int32_t& field) {
    // The value is saved before the binding and written back after it, so whatever set_pointer
    // does to the field, the stored number survives.
    const std::int32_t stored = field;
    box.set_pointer(&field);
    field = stored;
}

// Selects the item with the id without events; an id no item carries shows the first item and
// stays in the field.
void select_id_silently(ui::drop_down_box& box, std::int32_t& field, std::int32_t id) {
    // The id is taken by value because callers pass the field itself: selecting the first item may
    // write through the box's pointer, and the copy is what puts the old number back. With items 0
    // to 4 and id 7, the box shows item 0 and the field stays 7.
    const auto& items = box.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == id) {
            box.select_index(static_cast<int>(i), true, ui::default_agent);
            return;
        }
    }
    box.select_index(0, true, ui::default_agent);
    field = id;
}

// Puts a dot before each number but the first, so {1, 0, 4} becomes "v. 1.0.4".
std::string version_text() {
    std::string text = "v. ";
    for (std::size_t i = 0; i < std::size(version_numbers); ++i) {
        if (i) text += '.';
        text += std::to_string(version_numbers[i]);
    }
    return text;
}

}  // namespace

// The three lists keep pointers to the caller's vectors, and previous_shortcut_ starts as the
// stored choice, so that a cancelled first recording has something to return to.
PreferencesWindow::PreferencesWindow(EffectsPopupWindow& palette, const std::vector<EffectsColorScheme>& color_schemes,
                                     EffectsSettings& settings, std::vector<EffectListEntry>& shortcut_slots,
                                     std::vector<EffectListEntry>& favourites, std::vector<EffectListEntry>& blacklist,
                                     const std::vector<EffectEntry>& effects)
    : shortcut_list(this, &shortcut_slots, PreferencesEffectsScrollPanel::shortcut_slots, nullptr),
      favorite_list(this, &favourites, PreferencesEffectsScrollPanel::free_list, nullptr),
      blacklist_list(this, &blacklist, PreferencesEffectsScrollPanel::free_list, nullptr),
      color_schemes_(&color_schemes),
      previous_shortcut_(settings.shortcut),
      settings_(&settings),
      palette_(&palette),
      effects_(&effects) {
    // A palette without an owner becomes the owner itself, since create needs a window to refer
    // to.
    ui::window* owner = palette.owner() ? palette.owner() : static_cast<ui::window*>(&palette);
    create(*owner, title, {0, 0, size.x, size.y}, window_flags);

    ui::event_manager& ev = events();
    ev.add_event(this, this, ui::event_type::shown,
                 [this](const ui::event_info&) { set_focus(&ok_button, ui::focus_program); });
    ev.add_event(this, this, ui::event_type::key_down, [this](const ui::event_info& e) {
        // Escape gives the same answer as Cancel.
        if (e.parameter == key_escape) end_modal(0);
    });
    ev.add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { paint(); });
    ev.add_event(&root(), this, ui::event_type::mouse_down, [this](const ui::event_info&) { drag_start(); });
    // Ends a drag by releasing whichever widget holds the mouse capture; drag_move stops once the
    // root no longer has it.
    ev.add_event(&root(), this, ui::event_type::mouse_up, [](const ui::event_info&) {
        if (ui::widget* held = ui::mouse::get_captured_widget()) ui::mouse::release_widget(*held);
    });
    ev.add_event(&root(), this, ui::event_type::mouse_move, [this](const ui::event_info&) { drag_move(); });
    // The seven buttons share one handler, which tells them apart by the event's source.
    for (ui::generic_button* b : {&ok_button, &cancel_button, &clear_cache_button, &choose_folder_button, &reset_button,
                                  &export_button, &import_button}) {
        ev.add_event(b, this, ui::event_type::clicked, [this](const ui::event_info& e) { button_clicked(e.source); });
    }
    ev.add_event(&color_scheme_box, this, ui::event_type::value_changed,
                 [this](const ui::event_info& e) { color_scheme_changed(e); });
    ev.add_event(&shortcut_box, this, ui::event_type::value_changed,
                 [this](const ui::event_info& e) { shortcut_choice_changed(e); });

    struct placed {
        ui::generic_button* button;
        ivec4 rect;
        const char* text;
    };
    const placed buttons[] = {
        {&ok_button, {325, 31, 140, 20}, "OK"},
        {&cancel_button, {325, 58, 140, 20}, "Cancel"},
        {&reset_button, {325, 112, 140, 20}, "Reset Settings"},
        {&export_button, {325, 139, 65, 20}, "Export"},
        {&import_button, {400, 139, 65, 20}, "Import"},
        {&choose_folder_button, {156, 112, 112, 20}, "Choose"},
        {&clear_cache_button, {156, 139, 112, 20}, "Clear"},
    };
    for (const placed& p : buttons) {
        style_popup_button(*p.button);
        p.button->create(root(), p.rect);
        p.button->set_text(p.text);
        if (p.button == &choose_folder_button) set_folder_tooltip();
    }

    // The items go in before the binding, so that the stored id can be matched with one of them.
    color_scheme_box.create(root(), {100, 31, 168, 20});
    color_scheme_box.add_item(color_scheme_dark, "Dark");
    color_scheme_box.add_item(color_scheme_light, "Light");
    bind_keeping_value(color_scheme_box, settings_->color_scheme);
    shortcut_box.create(root(), {100, 58, 168, 20});
    shortcut_box.add_item(shortcut_ctrl_space, "Ctrl + Space");
    shortcut_box.add_item(shortcut_shift_space, "Shift + Space");
    shortcut_box.add_item(shortcut_ctrl_tab, "Ctrl + Tab");
    shortcut_box.add_item(shortcut_shift_tab, "Shift + Tab");
    shortcut_box.add_item(shortcut_custom, "Custom");
    bind_keeping_value(shortcut_box, settings_->shortcut);
    // The last item was added with the plain text; here it takes on the recorded key, if there is
    // one.
    shortcut_box.set_item_text(shortcut_custom, custom_item_text(*settings_));

    style_popup_check_box(full_resolution_box, 14.0f);
    full_resolution_box.set_type(ui::check_box_box_text_left, 10);
    full_resolution_box.create(root(), {254, 166, 20, 20});
    full_resolution_box.set_pointer(&settings_->full_resolution);

    // These flags choose the columns and have to agree with the headers paint() draws: Name and
    // Label over the shortcuts, Name, Alias and Override over the favourites. The blacklist has
    // names alone and no header.
    shortcut_list.number_column = true;
    shortcut_list.second_column = true;
    shortcut_list.scroll_bar_on = false;
    favorite_list.second_column = true;
    favorite_list.override_column = true;
    shortcut_list.create(root(), shortcut_list_rect);
    favorite_list.create(root(), favorite_list_rect);
    blacklist_list.create(root(), blacklist_list_rect);

    center_window();
    // Comes last, when the controls that receive the colours exist. If the caller's scheme vector
    // is empty, color_scheme_ stays null and paint() draws nothing.
    apply_color_scheme(settings_->color_scheme, true);
}

// The handlers capture this, so they are removed here, before the members they use are destroyed.
PreferencesWindow::~PreferencesWindow() { events().remove_events(this); }

// The key's name, not its code, decides whether a key counts as recorded.
std::string PreferencesWindow::custom_item_text(const EffectsSettings& settings) {
    if (settings.custom_key_name.empty()) return "Custom";
    return "Custom| " + settings.shortcut_text();
}

// Keeps a pointer into the caller's vector, which therefore must not be resized while the window
// lives.
void PreferencesWindow::apply_color_scheme(std::int32_t index, bool force) {
    if (!color_schemes_ || color_schemes_->empty()) return;
    const EffectsColorScheme* scheme = &(*color_schemes_)[color_scheme_slot(index, color_schemes_->size())];
    // Compares the schemes and not the indices: two indices that lead to the same slot count as no
    // change, and nothing is restyled.
    if (scheme == color_scheme_ && !force) return;
    color_scheme_ = scheme;
    const EffectsColorScheme& s = *scheme;

    // OK wears the hover colour in both states, so it stands out as the main button; only its text
    // and border change under the mouse.
    ui::theme& ok = ok_button.theme();
    ok.set_style("button_font_color", vec4{1, 1, 1, 0.6f});
    ok.set_style("button_font_color_hover", s.button_hover_text_color);
    ok.set_style("button_color_normal", s.button_hover_color);
    ok.set_style("button_color_hover", s.button_hover_color);
    ok.set_style("button_border_color_normal", s.ok_border_color);
    ok.set_style("button_border_color_hover", vec4{1, 1, 1, 1});
    for (ui::generic_button* b :
         {&cancel_button, &clear_cache_button, &reset_button, &export_button, &import_button, &choose_folder_button}) {
        ui::theme& t = b->theme();
        t.set_style("button_font_color", s.button_text_color);
        t.set_style("button_font_color_hover", s.button_hover_text_color);
        // Cancel differs from the other plain buttons in its normal back colour only.
        t.set_style("button_color_normal", b == &cancel_button ? s.cancel_back_color : s.button_back_color);
        t.set_style("button_color_hover", s.button_hover_color);
    }
    full_resolution_box.theme().set_style("checkbox_font_color", s.prefs_text_color);
    full_resolution_box.theme().set_style("checkbox_image", s.check_box_image);
    color_scheme_box.set_colors(scheme);
    shortcut_box.set_colors(scheme);
    shortcut_list.set_colors(scheme);
    favorite_list.set_colors(scheme);
    blacklist_list.set_colors(scheme);
    root().update();
}

void PreferencesWindow::refresh_controls() {
    full_resolution_box.set_selected(settings_->full_resolution);
    full_resolution_box.update();
    // The field is both the target and the id sought; the helper's by-value id makes that work.
    select_id_silently(color_scheme_box, settings_->color_scheme, settings_->color_scheme);
    select_id_silently(shortcut_box, settings_->shortcut, settings_->shortcut);
    shortcut_box.set_item_text(shortcut_custom, custom_item_text(*settings_));
    shortcut_box.update();
    // The old tooltip is removed first, because its text names the earlier folder.
    remove_tooltip(&choose_folder_button);
    set_folder_tooltip();
}

// Shows the folder held at the time of the call, so each change of the folder needs another call.
void PreferencesWindow::set_folder_tooltip() { choose_folder_button.set_tooltip("", settings_->capture_folder); }

// ---------------------------------------------------------------- drawing

void PreferencesWindow::paint() {
    // Without a drawer or a scheme there is nothing to paint with.
    ui::drawer* d = drawer();
    if (!d || !color_scheme_) return;
    const EffectsColorScheme& s = *color_scheme_;
    const ivec4 r = window_rect_units();
    const int W = r.w, H = r.h;

    d->set_brush_color(s.prefs_back_color);
    d->draw_rect({0, 0, W, H});
    d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
    d->set_pen_color(s.prefs_border_color, 1.0f);
    d->draw_rect_border({0, 0, W, H});
    // This pen stays in force for the column lines further down, until the frame sets its own.
    d->set_pen_color(s.prefs_line_color, 1.0f);
    // The divider runs between the drop-downs, which end at x = 268, and the buttons, which start
    // at 325. It spans the rows from y = 31 to 159, the bottom of the Export row.
    d->draw_line({296, 31}, {296, 159});

    d->set_text_font(ui_font, label_font_size, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(s.prefs_text_color);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    d->draw_text({34, 31, 90, 20}, "UI Color:");
    d->draw_text({34, 58, 90, 20}, "Shortcut:");
    d->draw_text({34, 112, 100, 20}, "Save Location:");
    d->draw_text({34, 139, 120, 20}, "Thumbnail Cache:");
    d->draw_text({34, 166, 200, 20}, "Full Resolution Screenshots:");

    // Titles and headers hang from the tops of the lists, so they follow a list that is moved.
    // With the shortcut list at y = 288 its title starts at 229 and its 31-unit header at 257,
    // ending where the list begins.
    const int S = shortcut_list.rect().y, F = favorite_list.rect().y;
    d->draw_text({15, S - 59, 270, 30}, "Shortcuts:");
    d->set_brush_color(s.prefs_header_back_color);
    d->draw_rect({10, S - 31, 303, 31});
    d->draw_line({211, S - 31}, {211, S});
    d->set_text_color(s.row_text_color);
    d->draw_text({15, S - 31, 100, 31}, "Name");
    d->draw_text({218, S - 31, 80, 31}, "Label");

    d->draw_text({515, F - 59, 270, 30}, "Favorites:");
    // Placed by the shortcut list's top, S, as the two titles share a line. The blacklist itself
    // starts at 257, level with the shortcut header.
    d->draw_text({329, S - 59, 270, 30}, "Blacklist:");

    d->set_brush_color(s.prefs_header_back_color);
    // With W = 1000 the header is 480 wide from x = 510, the width of the favourites list, and its
    // column lines fall at 718 and 820.
    d->draw_rect({510, F - 31, W - 520, 31});
    d->draw_line({W - 282, F - 31}, {W - 282, F});
    d->draw_line({W - 180, F - 31}, {W - 180, F});
    d->draw_text({515, F - 31, 100, 31}, "Name");
    d->draw_text({W - 276, F - 31, 80, 31}, "Alias");
    d->draw_text({W - 174, F - 31, 80, 31}, "Override");

    d->set_pen_color(s.prefs_list_back_color, 1.0f);
    d->draw_rect_border({10, 10, 480, 197});

    d->set_text_font(ui_font, version_font_size, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_format(ui::text_align_right, ui::text_valign_center);
    d->set_text_color(s.prefs_border_color);
    d->draw_text({W - 50, 10, 40, 10}, version_text());
}

// ---------------------------------------------------------------- moving

ivec4 PreferencesWindow::window_rect_units() {
    // Converts the frame from pixels, rounding each of the four numbers on its own; a DPI that is
    // not positive counts as 96. At 144 DPI a frame 1500 pixels wide gives 1000.
    const ivec4 f = native().get_frame_rect();
    const int dx = native().dpi_x() > 0 ? native().dpi_x() : 96, dy = native().dpi_y() > 0 ? native().dpi_y() : 96;
    return {mul_div(f.x, 96, dx), mul_div(f.y, 96, dy), mul_div(f.w, 96, dx), mul_div(f.h, 96, dy)};
}

_vec2<int> PreferencesWindow::centre_units() {
    const ivec4 r = window_rect_units();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

_vec2<int> PreferencesWindow::cursor_units() {
    // Plain integer division drops the fraction here, unlike mul_div: at 120 DPI pixel 101 gives
    // 80, not 81. The drag code only subtracts one such position from another, so both ends are
    // converted alike.
    const _vec2<int> c = ui::platform().cursor_position();
    const int dx = native().dpi_x() > 0 ? native().dpi_x() : 96, dy = native().dpi_y() > 0 ? native().dpi_y() : 96;
    return {c.x * 96 / dx, c.y * 96 / dy};
}

void PreferencesWindow::drag_start() {
    // A drag starts only in the top strip: with a height of 30, a press at y = 29 takes the
    // capture and one at y = 30 does not. The window and cursor positions saved here are the fixed
    // base for every later move.
    if (native().maximized) return;
    drag_window_rect_ = window_rect_units();
    if (ui::mouse::get_position(&root()).y >= drag_strip_height_) return;
    ui::mouse::capture_widget(root());
    drag_cursor_ = cursor_units();
}

void PreferencesWindow::drag_move() {
    // The root's capture is the sign that a drag is running. The new position is the starting one
    // plus the whole cursor travel, so rounding errors do not add up over many moves: a window at
    // x = 200 whose cursor went from 500 to 530 lands at 230. The size is the one saved at the
    // start.
    if (native().maximized || ui::mouse::get_captured_widget() != &root()) return;
    const _vec2<int> c = cursor_units();
    set_rect({drag_window_rect_.x + c.x - drag_cursor_.x, drag_window_rect_.y + c.y - drag_cursor_.y,
              drag_window_rect_.w, drag_window_rect_.h});
}

// ---------------------------------------------------------------- buttons and choices

void PreferencesWindow::button_clicked(const ui::event_object* source) {
    if (source == &ok_button)
        end_modal(1);
    else if (source == &cancel_button)
        end_modal(0);
    else if (source == &clear_cache_button)
        clear_thumbnail_cache();
    else if (source == &choose_folder_button)
        choose_capture_folder();
    else if (source == &reset_button)
        reset_settings();
    else if (source == &export_button)
        export_settings();
    else if (source == &import_button)
        import_settings();
}

void PreferencesWindow::color_scheme_changed(const ui::event_info& info) {
    // Lets through only finished changes with agent 0. The field already holds the new choice,
    // because the box is bound to it.
    if (info.state != ui::event_state_done || info.agent != 0) return;
    apply_color_scheme(settings_->color_scheme, false);
}

void PreferencesWindow::shortcut_choice_changed(const ui::event_info& info) {
    // By now the box has overwritten the field with the new choice, so previous_shortcut_ is what
    // remembers the earlier one. Choosing Custom opens the recorder; the other items need nothing
    // but the update at the end.
    if (info.state != ui::event_state_done || info.agent != 0) return;
    if (settings_->shortcut == shortcut_custom) {
        int answer = 0;
        PreferencesShortcutPopup popup(*this, centre_units(), settings_, color_scheme_);
        answer = popup.show_modal();
        if (answer == 1) {
            // The answers are read while the popup is still in scope, and only after OK, so a
            // cancelled recording leaves the stored key as it was.
            settings_->custom_key = popup.key();
            settings_->custom_ctrl = popup.key_ctrl();
            settings_->custom_alt = popup.key_alt();
            settings_->custom_shift = popup.key_shift();
            settings_->custom_win = popup.key_win();
            settings_->custom_key_name = popup.key_name();
            shortcut_box.set_item_text(shortcut_custom, custom_item_text(*settings_));
            shortcut_box.update();
        } else if (previous_shortcut_ != settings_->shortcut) {
            // Cancel goes back to the earlier choice: from 0 to Custom (4) and back to 0. If
            // Custom was already the choice, there is nothing to undo.
            select_id_silently(shortcut_box, settings_->shortcut, previous_shortcut_);
        }
    }
    // Runs after a possible return to the old choice, so it records what is really in force.
    previous_shortcut_ = settings_->shortcut;
}

void PreferencesWindow::clear_thumbnail_cache() {
    // The gallery lets go of the cache first: a mapped file cannot be deleted.
    GalleryPopupWindow* gallery = palette_ ? palette_->gallery() : nullptr;
    // Takes effect at once on the thumbnail cache, not on a copy, so Cancel does not bring the
    // thumbnails back. A palette without a gallery skips this step and the refresh.
    if (gallery) gallery->drop_thumbnails();
    kdsdk::blob_cache cache;
    const kdsdk::file_path path = thumbnail_cache_path();
    if (!path.empty()) {
        cache.open(path);
        cache.clear();
    }
    // Done even when the path was empty, since the gallery has already dropped its thumbnails; a
    // hidden gallery is left alone.
    if (gallery && gallery->native().is_shown()) gallery->refresh_images();
}

void PreferencesWindow::choose_capture_folder() {
    const kdsdk::file_path chosen = kdsdk::file_browser::folder_select_dialog(
        native().native_handle(), "Select Folder", kdsdk::file_path(settings_->capture_folder));
    // An empty path means no folder was chosen, and the old one stays.
    if (chosen.empty()) return;
    settings_->capture_folder = chosen.to_string();
    remove_tooltip(&choose_folder_button);
    set_folder_tooltip();
}

void PreferencesWindow::reset_settings() {
    // Adds up the offsets from the button through its parents, then the window's position, to
    // place the question one unit below the button. With the root at the window's corner that is
    // 325 across and 112 + 20 + 1 = 133 down.
    _vec2<int> at{0, 0};
    for (const ui::widget* w = &reset_button; w; w = w->parent()) {
        at.x += w->rect().x;
        at.y += w->rect().y;
    }
    const ivec4 r = window_rect_units();
    at = {r.x + at.x, r.y + at.y + reset_button.rect().h + 1};
    int answer = 0;
    {
        // The inner block destroys the popup before the reset goes on; the answer is kept outside
        // it.
        EffectsMessagePopup ask(*this, at, color_scheme_, "Reset Settings",
                                "Are you sure you want to reset all settings?");
        answer = ask.show_modal();
    }
    // Anything but Yes, closing the question included, changes nothing.
    if (answer != popup_yes) return;

    // The news time is the one setting that survives. The defaults are assigned into the same
    // object, so the pointers the controls hold to its fields stay valid.
    const std::int64_t news_time = settings_->last_news_time;
    *settings_ = EffectsSettings();
    settings_->last_news_time = news_time;
    refresh_controls();
    // The slots are emptied one by one because their number and order must stay, while the two
    // free lists lose their entries altogether. Each list is rebuilt straight after, so that no
    // row outlives its entry.
    for (EffectListEntry& slot : shortcut_slots()) slot = EffectListEntry{};
    shortcut_list.rebuild();
    favourites().clear();
    favorite_list.rebuild();
    blacklist().clear();
    blacklist_list.rebuild();
}

}  // namespace quorix
