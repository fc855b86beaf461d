#pragma once
// The effects palette: a small frameless toolkit window that the core shows at the mouse
// cursor. A toolbar (search box and buttons), the result list the search fills, a bar of the
// numbered effect shortcuts and, while no layer is selected, a compact form that shows only
// the toolbar and the line "No layer is selected.". All geometry is in 96-DPI units.
//
// The palette owns its copy of the catalogue, the three user lists (whose entries point into
// that copy) and both colour schemes; it holds a pointer to the core's settings record.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "kdsdk/ui/window.h"
#include "plugin/core/effect_entry.h"
#include "plugin/palette/apply_color_scheme.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effect_search.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_popup_interface.h"
#include "plugin/palette/effects_scroll_bar.h"
#include "plugin/palette/effects_settings.h"
#include "plugin/palette/effects_shortcuts_bar.h"
#include "plugin/palette/news_check.h"
#include "plugin/palette/result_list.h"

namespace quorix {

class GalleryPopupWindow;

// The codes of EffectsPopupWindow::run_command (the panel script's words in brackets).
enum PaletteCommand : int {
    palette_show = 0,
    palette_screenshot = 1,   // "screenshot": the frame into the capture folder
    palette_export_menu = 2,  // "export"
    palette_gallery = 3,      // "gallery"
    palette_preferences = 4,  // "preferences"
    palette_news_page = 5,    // "logo"
    palette_save = 6,         // "shortcut": the settings and both list files
    palette_news_count = 7,   // "news": the count, -1 until the news check has answered
};

// The values of the capture request (event 44) the palette raises, as the core's capture
// takes them. Any other value renders the frame and does nothing with it.
enum palette_capture_request : int {
    capture_request_clipboard = 0,
    capture_request_jpg = 1,
    capture_request_png = 2,
    capture_request_folder = 3,
    capture_request_rebuild = 5,  // no frame: the catalogue is built again
};

// The export menu's items.
enum export_menu_item : int {
    export_item_clipboard = 3,
    export_item_jpg = 4,
    export_item_png = 5,
};

// The root widget's timers.
enum palette_timer : std::uint32_t {
    palette_timer_flash = 100,  // the capture flash fades
    palette_timer_news = 200,   // the news count is polled
    palette_timer_focus = 300,  // the search box takes the focus after a show
};

// What the palette shows, for the core's trace.
struct palette_state {
    bool shown = false;
    bool compact = false;
    // The whole window on the screen in device pixels.
    kdsdk::ivec4 frame;
    std::string search;
    bool shortcuts_bar = false;
    bool search_focused = false;
    // The result list: how many rows, the first of them in display order, which one is
    // highlighted (-1 for none), and whether it says "No Matches".
    struct row {
        std::string name;
        bool preset = false;
        bool highlighted = false;
        friend bool operator==(const row&, const row&) = default;
    };
    static constexpr std::size_t rows_described = 10;
    std::size_t row_count = 0;
    std::vector<row> rows;
    long long highlighted_row = -1;
    std::string highlighted_name;
    bool highlighted_preset = false;
    bool no_matches = false;

    friend bool operator==(const palette_state&, const palette_state&) = default;
    // One line: "palette shown, full form, 397 x 45 at (100, 200), search "", focus on the
    // window", then the rows: ", 3 rows: Effects: [Glow], Old Glow; Presets: My Glow" (the
    // highlighted one in brackets), or ", no matches".
    std::string describe() const;
};

class EffectsPopupWindow : public kdsdk::ui::window, public EffectsPopupInterface {
public:
    // The parent stands for the host's main window and owns the native window. Builds the
    // window hidden; writes the user's settings file when the user's folder has none. The news
    // check starts here, against news_server (scheme, host and port).
    EffectsPopupWindow(kdsdk::ui::window& parent, EffectsSettings* settings,
                       std::string news_server = default_news_server);
    ~EffectsPopupWindow() override;

    // Takes a new catalogue and rebuilds the lists from their files: their entries point into
    // the catalogue, so they never outlive the copy they were built on.
    void set_effects(std::vector<EffectEntry> effects);
    // Runs one palette command with the names of the current context (empty when there is
    // none); -1 for a command that has no result of its own.
    int run_command(const std::string& project_name, const std::string& comp_name, const std::string& layer_name,
                    int code);
    // Fits the window to the result list.
    void relayout();

    // -- choosing and the palette's commands (palette_commands.cpp)

    // Sends the entry to the core (event 38), or its override when a favourite of it has one,
    // then hides. A null entry only hides.
    void choose(const EffectEntry* entry);
    // What choosing the entry sends: the override of the first favourite of it that has one,
    // else the entry itself.
    const EffectEntry* substitute_override(const EffectEntry* entry) const;
    // Enter in the search text: the selected row's entry, or nothing when there is no row; the
    // palette hides either way.
    void choose_selected();
    // Enter on a row, or its left or middle button: the row's entry.
    void choose_row(EffectSlot& row);
    // The window's character handler: a digit 1 to 9 chooses its shortcut slot when the slot
    // holds an effect; without a selected layer any character hides the palette.
    void on_char(std::uint64_t character);
    // The window's key handler: F5 opens the gallery, Shift+F5 (the left Shift) takes a
    // screenshot; without a selected layer any other key but Shift, Ctrl and Alt hides.
    void on_key_down(std::uint64_t virtual_key);
    // The gallery, settings, logo and news-badge buttons.
    void on_toolbar_click(const kdsdk::ui::event_info& info);
    // Copy, PNG and JPG from a popup menu under the export button (at the mouse while the
    // palette is hidden); only with a selected layer or an active composition.
    void show_export_menu();
    // Flashes the border and asks the core to save the frame into the capture folder.
    void take_screenshot();
    // The gallery, made on first use and then only shown.
    void open_gallery();
    // The modal preferences window over copies of the settings and the three lists, after the
    // core has rebuilt the catalogue; OK takes the copies over, applies the scheme and saves
    // every file. Ignored while the window is already open.
    void open_preferences();
    // Fills the result list for the search text: the matches, their headers, the first row
    // selected; an empty search shows the shortcuts bar instead when it has anything.
    void update_results();
    // Down, Up and Tab in the search text move the selected row.
    void navigate(int virtual_key);
    // The labels of the shortcut slots up to the first empty one.
    std::vector<std::string> shortcut_labels() const;
    void select_slot(EffectSlot* row) override;
    // The row menu's edits. Each writes both list files into the user's folder. A favourite or
    // blacklist entry reruns the search; a new or replaced shortcut hides the palette (also
    // when no slot was free to take it).
    void add_to_list(const EffectEntry* effect, bool to_blacklist) override;
    void add_shortcut(const EffectEntry* effect) override;
    void replace_shortcut(const EffectEntry* effect, std::size_t slot) override;
    EffectSlot* selected_row() const { return list_content.selected_row(); }
    // Mouse down on a shortcut button: a left press chooses the button's slot when the slot
    // holds an effect (sent as its override when a favourite of it has one).
    void choose_shortcut(const kdsdk::ui::event_info& info);
    // Switches to a scheme (any index but 0 or 1 is Dark); without force the scheme in use is
    // left alone.
    void apply_color_scheme(std::int32_t index, bool force);

    // The settings file and both list files, into the user's settings folder.
    void save_user_settings(bool write_lists);
    void save_user_effect_lists();
    void load_user_search_file();
    void load_user_shortcuts_file();
    // Opens the news page in the browser, hides the badge and records the visit.
    void open_news_page();

    // Called after every change of what the palette shows (one call per distinct state).
    void set_state_observer(std::function<void(const palette_state&)> observer);
    palette_state state();
    // The gallery's observer (GalleryPopupWindow::set_state_observer), kept for when it is made.
    void set_gallery_observer(std::function<void(const std::string&)> observer);

    // -- for the core and tests
    bool is_shown() { return native().is_shown(); }
    bool layer_selected() const { return layer_selected_; }
    bool comp_active() const { return comp_active_; }
    bool prefs_open() const { return prefs_open_; }
    void set_prefs_open(bool open) { prefs_open_ = open; }
    const kdsdk::_vec2<int>& size() const { return size_; }
    const kdsdk::ivec4& header_rect() const { return header_rect_; }
    const std::vector<EffectEntry>& effects() const { return effects_; }
    const std::vector<EffectListEntry>& favourites() const { return favourites_; }
    const std::vector<EffectListEntry>& blacklist() const { return blacklist_; }
    const std::vector<EffectListEntry>& shortcuts() const { return shortcuts_; }
    const EffectsColorScheme* color_scheme() const { return schemes_switch_.current(); }
    // Both schemes, 0 Dark and 1 Light; never resized.
    const std::vector<EffectsColorScheme>& color_schemes() const { return color_schemes_; }
    // Null until the first gallery command.
    GalleryPopupWindow* gallery() const { return gallery_.get(); }
    float flash() const { return flash_; }
    int news_count() const { return news_count_; }

    static constexpr kdsdk::_vec2<int> full_size{397, 278};
    static constexpr kdsdk::_vec2<int> compact_size{218, 68};
    static constexpr int header_height = 45;
    static constexpr int shortcuts_bar_height = 35;
    static constexpr int list_max_height = 278 - 45 - 2;
    static constexpr const char* no_layer_text = "No layer is selected.";

    EffectResultList list_content;
    kdsdk::ui::generic_panel list_view;
    kdsdk::ui::input_box search_box;
    EffectsScrollBar scroll_bar;
    kdsdk::ui::generic_button screenshot_button;
    kdsdk::ui::generic_button export_button;
    kdsdk::ui::generic_button gallery_button;
    kdsdk::ui::generic_button settings_button;
    kdsdk::ui::generic_button logo_button;
    kdsdk::ui::generic_button news_badge;
    EffectsShortcutsBar shortcuts_bar;

private:
    void bind_commands();
    void show_palette();
    void place_at_cursor();
    void hide();
    void on_timer(std::uint64_t id);
    void poll_news();
    // The toolbar's logo and news badge open the news page; false for any other source.
    bool on_news_button_click(const kdsdk::ui::event_object* source);
    void paint();
    void place_buttons(int width);
    void keep_on_monitor();
    // Resizes the native window to a logical client size, keeping its top-left pixel.
    void resize_in_place(kdsdk::_vec2<int> logical);
    bool any_shortcut_filled() const;
    PaletteSchemeWidgets scheme_widgets();
    void report_state();

    std::vector<EffectEntry> effects_;
    std::vector<EffectListEntry> favourites_;
    std::vector<EffectListEntry> blacklist_;
    std::vector<EffectListEntry> shortcuts_;
    EffectSearch search_;
    SearchResults results_;
    kdsdk::ivec4 header_rect_{0, 0, 397, header_height};
    kdsdk::ivec4 window_rect_{0, 0, 397, 68};
    kdsdk::_vec2<int> size_ = full_size;
    std::vector<EffectsColorScheme> color_schemes_;
    ColorSchemeSwitch schemes_switch_{color_schemes_};
    kdsdk::ui::bitmap search_icon_;
    EffectsSettings* settings_;
    bool layer_selected_ = false;
    bool comp_active_ = false;
    std::string project_name_, comp_name_, layer_name_;
    float flash_ = 0;
    int news_count_ = -1;
    bool prefs_open_ = false;
    std::function<void(const palette_state&)> observer_;
    palette_state reported_;
    bool reported_once_ = false;
    bool reports_held_ = false;
    std::function<void(const std::string&)> gallery_observer_;
    // Made by the first gallery command, then kept; it borrows a scheme and the settings.
    std::unique_ptr<GalleryPopupWindow> gallery_;
    // Last, so the thread is joined before anything it could touch goes.
    NewsCheck news_;
    std::jthread news_thread_;
};

}  // namespace quorix
