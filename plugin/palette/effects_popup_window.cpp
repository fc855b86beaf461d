/*
 * Runs the plug-in's search palette: a window that appears at the mouse, searches as the user
 * types and hides when it loses the focus. With a layer selected it has a search box, shortcuts
 * and a growing result list; otherwise it is a small bar with a hint. Typing leads from the search
 * to new rows, then to a new layout and then to a state report, in that order, because each step
 * reads what the one before produced. Lists, results and rows hold pointers into the effect
 * catalogue, so they are emptied before the catalogue is replaced. News is checked on a separate
 * thread and picked up by a timer.
 */
#include "plugin/palette/effects_popup_window.h"

#include <algorithm>
#include <utility>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/text.h"
#include "kdsdk/timestamp.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "plugin/gallery/gallery_popup_window.h"
#include "plugin/palette/settings_folders.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

// A frameless popup; the core's parent window owns it.
constexpr std::uint16_t palette_window_flags = 0x47;
// An alpha of 0 leaves the palette's own background visible behind the toolbar buttons.
constexpr vec4 transparent{0, 0, 0, 0};

using kdsdk::ui::events;

}  // namespace

// Puts a state into one line of text. A hidden palette yields only "palette hidden", and the
// compact form stops after the frame, since it has no search or rows to tell of.
std::string palette_state::describe() const {
    std::string line = shown ? "palette shown" : "palette hidden";
    if (!shown) return line;
    line += compact ? ", compact form" : ", full form";
    line += kdsdk::format(", %d x %d at (%d, %d)", frame.w, frame.h, frame.x, frame.y);
    if (!compact) {
        line += ", search \"" + search + "\"";
        line += search_focused ? ", focus in the search box" : ", focus on the window";
        if (shortcuts_bar) line += ", shortcuts bar shown";
        if (no_matches) line += ", no matches";
        if (row_count > 0) {
            line += ", " + std::to_string(row_count) + (row_count == 1 ? " row: " : " rows: ");
            bool presets_begun = false;
            // The group title is written where a group begins. An effect Blur followed by a preset
            // Soft gives "2 rows: Effects: Blur; Presets: Soft"; when the first row is already a
            // preset the line starts with an empty "Effects; Presets: ".
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const row& r = rows[i];
                if (i == 0)
                    line += r.preset ? "Effects; Presets: " : "Effects: ";
                else if (r.preset && !presets_begun)
                    line += "; Presets: ";
                else
                    line += ", ";
                // Remembers that the presets' title is out, so later presets are joined by a comma
                // only.
                presets_begun = presets_begun || r.preset;
                line += r.highlighted ? "[" + r.name + "]" : r.name;
            }
            // rows may hold fewer entries than row_count; the rest is only counted.
            if (row_count > rows.size()) line += ", ... " + std::to_string(row_count - rows.size()) + " more";
            // A highlighted row among those listed already stands in brackets, so it is named here
            // only when it lies beyond them. Indexes count from 0 and the text from 1: index 14
            // reads "row 15".
            if (highlighted_row >= static_cast<long long>(rows.size()))
                line += "; highlighted: row " + std::to_string(highlighted_row + 1) +
                        (highlighted_preset ? ", preset \"" : ", effect \"") + highlighted_name + "\"";
        }
    }
    return line;
}

EffectsPopupWindow::EffectsPopupWindow(ui::window& parent, EffectsSettings* settings, std::string news_server)
    : list_content(this, true),
      scroll_bar(ui::scroll_vertical, false),
      shortcuts_bar(this),
      settings_(settings),
      news_(std::move(news_server)) {
    // One check per run, with the time of the last visit as loaded (or the record's birth).
    news_.result.store(-1);
    // Read here and captured by value, so the news thread never touches the settings record, which
    // this thread may change. The result is set to -1 before the thread starts; set afterwards, it
    // could overwrite a finished answer.
    const std::int64_t last_visit = settings_ ? settings_->last_news_time : 0;
    news_thread_ = std::jthread([this, last_visit] { news_.check(last_visit); });
    create(parent, "Effects Popup", window_rect_, palette_window_flags);
    color_schemes_ = build_color_schemes();

    // Placement hangs on the focus, not on the show call: whenever the window gains the focus it
    // moves to the mouse and starts with an empty search.
    events().add_event(this, this, ui::event_type::focus_gained, [this](const ui::event_info&) { place_at_cursor(); });
    // A click elsewhere takes the focus away and so closes the palette.
    events().add_event(this, this, ui::event_type::focus_lost, [this](const ui::event_info&) { hide(); });
    events().add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { paint(); });
    events().add_event(&root(), this, ui::event_type::timer,
                       [this](const ui::event_info& e) { on_timer(e.parameter); });

    const int w = window_rect_.w;
    struct toolbar_entry {
        ui::generic_button* button;
        const char* name;
        const char* tooltip;
    };
    const toolbar_entry toolbar[] = {
        {&screenshot_button, "screenshot_button", "Take a screenshot (Shift + F5)"},
        {&gallery_button, "gallery_button", "Open Gallery"},
        {&export_button, "export_button", "Export"},
        {&settings_button, "settings_button", "Settings"},
        {&logo_button, "logo_button", nullptr},
    };
    // All five are created in the same spot; place_buttons spreads them out below. A null tooltip,
    // as for the logo, means none is set.
    for (const toolbar_entry& t : toolbar) {
        t.button->set_name(t.name);
        t.button->create(root(), {0, 8, 28, 28});
        t.button->theme().set_style("button_color_normal", transparent);
        t.button->theme().set_style("button_color_hover", transparent);
        if (t.tooltip) set_tooltip(t.button, {0, 0, 0, 0}, "", t.tooltip);
    }
    news_badge.set_name("news_badge");
    news_badge.create(root(), {w - 19, 1, 18, 18});
    news_badge.theme().set_style("button_color_normal", transparent);
    news_badge.theme().set_style("button_color_hover", transparent);
    news_badge.theme().set_style("button_font_name", "tahoma");
    news_badge.theme().set_style("button_font_style", std::int32_t{0});
    news_badge.theme().set_style("button_font_weight", std::int32_t{2});
    // Stays hidden until poll_news finds a count above 0.
    news_badge.show(false);
    // The construction places the gallery button 3 units right of where every show puts it.
    place_buttons(w);
    gallery_button.set_rect({w - 163, 8, 28, 28});

    search_box.set_name("search_box");
    search_box.create(root(), {51, 8, w - 281, 30});
    search_box.theme().set_style("input_font_name", "Arial");
    search_box.theme().set_style("input_font_size", 20.0f);
    // Text set by the program raises this too, so place_at_cursor gets a fresh search and layout
    // just by emptying the box.
    events().add_event(&search_box, this, ui::event_type::value_changed, [this](const ui::event_info&) {
        update_results();
        // The search relays the window out once its rows stand.
        relayout();
        report_state();
    });
    // Down, Up and Tab move the selected row; any other key redraws it where it is.
    events().add_event(&search_box.inside, this, ui::event_type::key_down,
                       [this](const ui::event_info& e) { navigate(static_cast<int>(e.parameter)); });
    // The escape character typed into the box; the Escape key itself only empties the search
    // and moves the focus to the root, so the character that follows never reaches the box.
    events().add_event(&search_box, this, ui::event_type::cancelled, [this](const ui::event_info&) { hide(); });

    list_view.set_name("list_view");
    list_view.create(root(), {1, header_height, w - 20, 68 - header_height - 1});
    list_content.set_name("list_content");
    // The content is a child of the view, not of the root: the view can stay at its capped height
    // while the content grows to that of all its rows.
    list_content.create(list_view, {0, 0, list_view.rect().w, 20});
    scroll_bar.set_name("scroll_bar");
    scroll_bar.create(root(), {w - 18, header_height + 1, 16, 68 - header_height - 3});
    // Bar and content are tied in both directions, so each can reach the other.
    scroll_bar.set_scroll_panel(&list_content);
    list_content.set_scroll_bar(&scroll_bar);
    shortcuts_bar.set_name("shortcuts_bar");
    shortcuts_bar.create(root(), {0, 44, w, 36});

    bind_commands();

    // Tab belongs to the search box and the palette's keys, not to focus navigation.
    set_tab_navigation(false);
    // Forced, because no scheme has been applied yet, and done only now because it works on the
    // widgets created above. Without settings index 0, Dark, is used.
    apply_color_scheme(settings_ ? settings_->color_scheme : 0, true);
    // Asks for the news result once a second until poll_news removes the timer.
    root().add_timer(palette_timer_news, 1000, false);

    // A first run, or a run that found only the machine-wide file, leaves a file of the
    // user's own holding the record as loaded.
    const kdsdk::file_path user_folder = user_settings_folder();
    // The lists are still empty here, since set_effects fills them later; hence the false for
    // writing them.
    if (!user_folder.empty() && !kdsdk::get_file_info(user_folder.append(settings_file_name)).exists)
        save_user_settings(false);
}

EffectsPopupWindow::~EffectsPopupWindow() {
    // A check still running ends within its time-out.
    if (news_thread_.joinable()) news_thread_.join();
    // The widgets go before the window base; their timers and tooltips go with them. The rows
    // point into the catalogue, which goes first.
    events().remove_events(this);
    list_content.clear();
}

void EffectsPopupWindow::set_effects(std::vector<EffectEntry> effects) {
    // The lists, the results, the rows and the selected row point into the old copy: all of
    // them are emptied before it goes, so nothing painted or chosen later reaches it.
    list_content.clear();
    results_.effects.clear();
    results_.presets.clear();
    favourites_.clear();
    blacklist_.clear();
    shortcuts_.clear();
    // The loads that follow match the files against effects_, so they need the new catalogue in
    // place. No search is run here: rows come back with the next one.
    effects_ = std::move(effects);
    load_user_search_file();
    load_user_shortcuts_file();
}

// Reads from whichever of the user's and the common folder is chosen for this file; the shortcuts
// file is chosen separately, so the two may come from different places.
void EffectsPopupWindow::load_user_search_file() {
    load_search_file(blacklist_, favourites_, effects_,
                     choose_read_folder(search_file_name, user_settings_folder(), common_settings_folder()));
}

void EffectsPopupWindow::load_user_shortcuts_file() {
    load_shortcuts_file(shortcuts_, effects_,
                        choose_read_folder(shortcuts_file_name, user_settings_folder(), common_settings_folder()));
}

// Does nothing when there is no settings record or no user folder; the caller is not told.
void EffectsPopupWindow::save_user_settings(bool write_lists) {
    const kdsdk::file_path folder = user_settings_folder();
    if (!settings_ || folder.empty()) return;
    save_settings_file(*settings_, blacklist_, favourites_, shortcuts_, folder, write_lists);
}

void EffectsPopupWindow::save_user_effect_lists() {
    const kdsdk::file_path folder = user_settings_folder();
    if (!folder.empty()) save_effect_lists(blacklist_, favourites_, shortcuts_, folder);
}

// A slot can exist without an effect, so the size of the list says nothing: a list of empty slots
// gives false, like an empty list.
bool EffectsPopupWindow::any_shortcut_filled() const {
    return std::any_of(shortcuts_.begin(), shortcuts_.end(), [](const EffectListEntry& s) { return s.effect; });
}

// Prepares the form that fits the selection, then shows the window. Sizes, visible widgets and
// buttons are settled first, because showing brings the focus and with it place_at_cursor, which
// relies on them.
void EffectsPopupWindow::show_palette() {
    if (layer_selected_) {
        size_ = full_size;
        // The full form starts as the header alone; relayout adds the height of the list once
        // there are rows.
        window_rect_ = {0, 0, full_size.x, header_height};
    } else {
        size_ = compact_size;
        window_rect_ = {0, 0, compact_size.x, compact_size.y};
    }
    // The casts give the list a single element type, which a loop over differing widget classes
    // needs.
    for (ui::widget* w : {static_cast<ui::widget*>(&search_box), static_cast<ui::widget*>(&list_view),
                          static_cast<ui::widget*>(&list_content), static_cast<ui::widget*>(&scroll_bar)})
        w->show(layer_selected_);

    shortcuts_bar.show(false);
    header_rect_ = {0, 0, window_rect_.w, header_height};
    // The header band grows with the bar. relayout counts on this: it takes the same height off
    // again while a search keeps the bar hidden.
    if (layer_selected_ && any_shortcut_filled()) {
        shortcuts_bar.show(true);
        shortcuts_bar.rebuild(shortcuts_, color_scheme());
        header_rect_.h += shortcuts_bar_height;
    }
    place_buttons(window_rect_.w);

    native().set_rect(window_rect_);
    // A composition is enough for these two buttons, though the full form needs a selected layer.
    const bool context = layer_selected_ || comp_active_;
    screenshot_button.enable(context);
    export_button.enable(context);
    // The system gives the window the focus as it shows it: the placement reports then.
    reports_held_ = true;
    show(true);
    reports_held_ = false;
    // Covers the case where showing changed nothing that place_at_cursor would have reported; an
    // unchanged state is dropped in report_state.
    report_state();
}

// Places are counted from the right edge in steps of 43, so they follow the width. At w = 500 the
// buttons start at 291, 334, 377, 420 and 463, and the badge at 481 overlaps the logo's upper
// right corner.
void EffectsPopupWindow::place_buttons(int w) {
    screenshot_button.set_rect({w - 209, 8, 28, 28});
    gallery_button.set_rect({w - 166, 8, 28, 28});
    export_button.set_rect({w - 123, 8, 28, 28});
    settings_button.set_rect({w - 80, 8, 28, 28});
    logo_button.set_rect({w - 37, 8, 28, 28});
    news_badge.set_rect({w - 19, 1, 18, 18});
}

void EffectsPopupWindow::place_at_cursor() {
    // One report once the window stands where it goes, not one per step on the way.
    reports_held_ = true;
    if (layer_selected_) {
        // The focus rests on the root at first; the timer set below moves it into the search box
        // 250 ms later.
        set_focus(&root(), ui::focus_program);
        // Raises value changed: the search runs on the empty query and relays the window out.
        search_box.inside.set_text("");
        scroll_bar.set_value(0, true);
        root().add_timer(palette_timer_focus, 250, true);
    }
    ui::native_window& n = native();
    const ivec4 frame = n.get_frame_rect();
    // A DPI that is not positive counts as 96, which also keeps the divisions below from dividing
    // by zero.
    const int dpi_x = n.dpi_x() > 0 ? n.dpi_x() : 96, dpi_y = n.dpi_y() > 0 ? n.dpi_y() : 96;
    // The frame is scaled to 96-DPI units: at 144 DPI a frame 600 wide counts as 400.
    const int width = frame.w * 96 / dpi_x, height = frame.h * 96 / dpi_y;
    const _vec2<int> cursor = ui::mouse::get_position(nullptr);
    // The bottom edge at the cursor, centred on it.
    const ivec4 client = n.get_client_rect();
    // With the cursor at (800, 600) and a frame of 400 by 100 the corner goes to (600, 500).
    n.set_rect({cursor.x - width / 2, cursor.y - height, client.w, client.h});
    // Only after the move is it known which monitor the window is on and whether it sticks out.
    keep_on_monitor();
    reports_held_ = false;
    report_state();
}

void EffectsPopupWindow::keep_on_monitor() {
    ui::native_window& n = native();
    const ivec4 frame = n.get_frame_rect();
    const ivec4 m = ui::platform().monitor_rect(frame);
    // Without a usable monitor rectangle the window stays where it is.
    if (m.w <= 0 || m.h <= 0) return;
    // The whole monitor, taskbars included: the palette may cover them.
    const int x = std::max(m.x, std::min(frame.x, m.x + m.w - frame.w));
    // On a monitor from 0 to 1080 a frame of height 200 at 1000 moves up to 880. The outer max
    // wins when the frame is taller than the monitor, so its top edge stays in view.
    const int y = std::max(m.y, std::min(frame.y, m.y + m.h - frame.h));
    if (x != frame.x || y != frame.y) n.move_frame_to({x, y});
}

// Changes the size while the top-left corner stays on its pixel, so the palette does not creep as
// the list grows and shrinks.
void EffectsPopupWindow::resize_in_place(_vec2<int> logical) {
    ui::native_window& n = native();
    const ivec4 before = n.get_frame_rect();
    const int dpi_x = n.dpi_x() > 0 ? n.dpi_x() : 96, dpi_y = n.dpi_y() > 0 ? n.dpi_y() : 96;
    n.set_rect({before.x * 96 / dpi_x, before.y * 96 / dpi_y, logical.x, logical.y});
    // The logical position may not name the pixel exactly at every DPI.
    const ivec4 after = n.get_frame_rect();
    // At 144 DPI pixel 100 becomes 100 * 96 / 144 = 66 after rounding down, which is pixel 99; the
    // frame is then moved back to 100.
    if (after.x != before.x || after.y != before.y) n.move_frame_to({before.x, before.y});
}

void EffectsPopupWindow::hide() {
    show(false);
    report_state();
}

// Fits the window to the current rows. The content is laid out first, its height gives the list's,
// that gives the window's, and only then can the scroll bar tell whether it is needed.
void EffectsPopupWindow::relayout() {
    list_content.update_layout();
    // Beyond this cap the list stops growing and scrolls.
    const int list = std::min(list_max_height, list_content.rect().h);
    const ivec4 bar = scroll_bar.rect();
    // The bar is 2 shorter than the list; the lower bound keeps an empty list from giving it a
    // negative height.
    scroll_bar.set_rect({bar.x, bar.y, bar.w, std::max(0, list - 2)});
    const ivec4 view = list_view.rect();
    list_view.set_rect({view.x, view.y, view.w, list});

    // A bar the search hid still has its height in the header band.
    int taken_back = 0;
    if (!shortcuts_bar.is_visible(false) && any_shortcut_filled()) taken_back = shortcuts_bar_height;
    const int width = get_client_rect().w;
    // A list that is not empty adds 1 unit below itself.
    const int height = list + (list > 0 ? 1 : 0) + header_rect_.h - taken_back;
    resize_in_place({width, height});

    scroll_bar.update_bar();
    // The bar changes only when its need does. The view gives up 20 units of width for it and
    // takes all but 2 back when it goes.
    if (scroll_bar.range() > 0 && !scroll_bar.is_visible(false)) {
        scroll_bar.show(true);
        list_view.set_rect({list_view.rect().x, list_view.rect().y, width - 20, list_view.rect().h});
    } else if (scroll_bar.range() == 0 && scroll_bar.is_visible(false)) {
        scroll_bar.show(false);
        list_view.set_rect({list_view.rect().x, list_view.rect().y, width - 2, list_view.rect().h});
    }
    // The window grows downwards from a fixed corner, so a longer list may pass the monitor's
    // lower edge.
    keep_on_monitor();
}

void EffectsPopupWindow::update_results() {
    const std::string text = search_box.get_text();
    // An empty search shows the shortcuts instead, when there are any to show.
    const bool bar = text.empty() && layer_selected_ && any_shortcut_filled();
    if (shortcuts_bar.is_visible(false) != bar) shortcuts_bar.show(bar);
    // Fills results_ in place; the rows made next are built from it, so the search must come
    // first.
    search_.search(text, effects_, favourites_, blacklist_, results_);
    // The list is told whether the query was empty, and the shortcut labels are made anew, so
    // edits to the shortcuts show at the next search.
    list_content.show_results(results_, text.empty(), shortcut_labels(), color_scheme());
    search_box.update();
    root().update();
}

void EffectsPopupWindow::navigate(int virtual_key) { list_content.navigate(virtual_key); }

// The qualifier is needed: inside the class the plain name finds this member, which hides the free
// function.
std::vector<std::string> EffectsPopupWindow::shortcut_labels() const { return quorix::shortcut_labels(shortcuts_); }

// Rows reach this through the owner interface; the list itself keeps track of which row is
// selected.
void EffectsPopupWindow::select_slot(EffectSlot* row) { list_content.select_slot(row); }

void EffectsPopupWindow::on_timer(std::uint64_t id) {
    switch (id) {
    case palette_timer_flash:
        // flash_ is the alpha of the flash border in paint, so each tick makes the border fainter.
        flash_ -= 0.1f;
        if (shortcuts_bar.is_visible(false)) shortcuts_bar.update();
        // Tested with <= because repeated subtraction of 0.1f need not land exactly on 0.
        if (flash_ <= 0) {
            flash_ = 0;
            root().remove_timer(palette_timer_flash);
        }
        // Runs on the last tick too, which paints the window once more without the border.
        root().update();
        break;
    case palette_timer_news: poll_news(); break;
    case palette_timer_focus:
        set_focus(&search_box.inside, ui::focus_program);
        report_state();
        break;
    default: break;
    }
}

void EffectsPopupWindow::poll_news() {
    news_count_ = news_.result.load();
    // -1 means the check is still running, so the timer goes on. Any other value ends the polling,
    // and only a positive one shows the badge.
    if (news_count_ == -1) return;
    root().remove_timer(palette_timer_news);
    if (news_count_ > 0) news_badge.show(true);
}

// The result tells the caller whether the click was one of these two and has been dealt with.
bool EffectsPopupWindow::on_news_button_click(const ui::event_object* source) {
    if (source != &logo_button && source != &news_badge) return false;
    open_news_page();
    return true;
}

void EffectsPopupWindow::open_news_page() {
    kdsdk::shell_open(news_page_address);
    news_badge.show(false);
    constexpr std::int64_t ticks_per_second = 10'000'000;  // the SDK clock counts 100-ns ticks
    // The time goes into the record before the save, so the next run's check starts from this
    // visit.
    if (settings_) settings_->last_news_time = kdsdk::timer::get_current_microseconds() / ticks_per_second;
    // The count stays: the panel script still reads what was reported before the visit.
    save_user_settings(true);
}

// Gathers the pointers anew for each switch. The list's headers and rows are those that exist at
// the moment of the call, so the result should be used at once and not kept.
PaletteSchemeWidgets EffectsPopupWindow::scheme_widgets() {
    PaletteSchemeWidgets w;
    w.root = &root();
    w.toolbar = {&screenshot_button, &export_button, &gallery_button, &settings_button, &logo_button, &news_badge};
    w.search_box = &search_box;
    w.shortcuts_bar = &shortcuts_bar;
    w.list_view = &list_view;
    w.search_icon = &search_icon_;
    w.headers = list_content.headers();
    w.rows = list_content.made_row_widgets();
    w.set_scroll_bar_colors = [this](const EffectsColorScheme& scheme) { scroll_bar.set_colors(scheme); };
    return w;
}

void EffectsPopupWindow::apply_color_scheme(std::int32_t index, bool force) {
    schemes_switch_.apply(index, force, scheme_widgets());
}

// Paints what lies behind the child widgets, from back to front: bands, lines, then icon or hint,
// and the flash last.
void EffectsPopupWindow::paint() {
    const EffectsColorScheme* scheme = color_scheme();
    ui::drawer* d = drawer();
    if (!scheme || !d) return;
    const ivec4 client = get_client_rect();
    const int w = client.w, h = client.h;

    d->set_brush_color(scheme->window_back_color);
    d->draw_rect({0, 0, w, 44});
    d->set_brush_color(scheme->logo_back_color);
    // The logo's field ends 1 unit before the right edge, which is left to the window border.
    d->draw_rect({w - 45, 0, 44, 44});
    if (layer_selected_) {
        d->set_brush_color(scheme->list_area_color);
        // In the full form the rest of the height belongs to the list; the compact form fills a
        // fixed band down to 68 instead.
        d->draw_rect({0, 44, w, h - 44});
    } else {
        d->set_brush_color(scheme->header_back_color);
        d->draw_rect({0, 44, w, 68 - 44});
    }
    // 1-unit lines fall on pixel centres: the drawer adds the half unit.
    d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
    d->set_pen_color(scheme->toolbar_line_color, 1.0f);
    d->draw_line({1, 44}, {w - 1, 44});
    d->set_pen_color(scheme->window_border_color, 1.0f);
    d->draw_rect_border({0, 0, w, h});

    if (layer_selected_) {
        // Loaded at the first paint that needs it and kept for the ones after.
        if (!search_icon_.is_loaded()) search_icon_.load_image(scheme->search_icon_image);
        d->draw_image({12, 10}, search_icon_);
        // With a query and a list taller than 20 the toolbar line is drawn over in the list's
        // colour.
        if (!search_box.get_text().empty() && list_view.rect().h > 20) {
            d->set_pen_color(scheme->list_line_color, 1.0f);
            d->draw_line({1, 44}, {w - 1, 44});
        }
    } else {
        d->set_text_font("Arial", 10, ui::font_weight_normal, ui::font_style_normal);
        d->set_text_color(scheme->header_text_color);
        d->set_text_format(ui::text_align_left, ui::text_valign_center);
        d->draw_text({15, h - 27, w - 30, 27}, no_layer_text);
    }
    // Drawn over the window border on the same rectangle, so at alpha 0.3 the border shows
    // through.
    if (flash_ > 0) {
        const vec4 c = scheme->flash_color;
        d->set_pen_color({c.r, c.g, c.b, flash_}, 1.0f);
        d->draw_rect_border({0, 0, w, h});
    }
}

void EffectsPopupWindow::set_state_observer(std::function<void(const palette_state&)> observer) {
    observer_ = std::move(observer);
    // Makes the next report go out even if the state equals the last one, which the new observer
    // has not seen.
    reported_once_ = false;
}

void EffectsPopupWindow::set_gallery_observer(std::function<void(const std::string&)> observer) {
    gallery_observer_ = std::move(observer);
    // A gallery that already exists gets the observer at once.
    if (gallery_) gallery_->set_state_observer(gallery_observer_);
}

// Collects a snapshot from the live widgets, so it reflects what is on show and not what was last
// reported.
palette_state EffectsPopupWindow::state() {
    palette_state s;
    s.shown = native().is_shown();
    s.compact = !layer_selected_;
    s.frame = native().get_frame_rect();
    s.search = search_box.get_text();
    s.shortcuts_bar = shortcuts_bar.is_visible(false);
    s.search_focused = focused_widget() == &search_box.inside;
    s.row_count = list_content.row_count();
    // No rows alone may just mean that nothing was searched; the effects header being there as
    // well marks a search that found nothing.
    s.no_matches = s.row_count == 0 && list_content.effects_header();
    const SearchResults& results = list_content.results();
    for (std::size_t i = 0; i < s.row_count && i < palette_state::rows_described; ++i) {
        const EffectSlot* row = list_content.row(i);
        // Results count through the effects and then the presets: with 3 effects, index 3 is the
        // first preset. A result whose row widget is missing counts as not highlighted.
        s.rows.push_back({results.at(i)->name, i >= results.effects.size(), row && row->highlighted});
    }
    // Covers rows beyond those described above, which is why the name is stored separately.
    if (const EffectSlot* row = list_content.selected_row(); row && row->highlighted && row->effect) {
        s.highlighted_row = static_cast<long long>(row->index);
        s.highlighted_name = row->effect->name;
        s.highlighted_preset = row->index >= results.effects.size();
    }
    return s;
}

// Tells the observer about a change once. Steps that pass through unfinished states hold the
// reports and send one at the end.
void EffectsPopupWindow::report_state() {
    if (!observer_ || reports_held_) return;
    palette_state now = state();
    if (reported_once_ && now == reported_) return;
    // Stored before the observer is called, so a report raised from inside it is compared with
    // this state and does not repeat it.
    reported_ = now;
    reported_once_ = true;
    observer_(now);
}

}  // namespace quorix
