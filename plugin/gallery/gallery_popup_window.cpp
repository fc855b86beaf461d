/*
 * Runs the gallery window: a column of capture thumbnails beside a preview of the selected ones,
 * under a title strip that drags and maximizes the window. refresh_images scans the folder and
 * fills the column, and a timer makes the thumbnails that were left pending. Selection changes
 * pass through show_selection to the preview and end in update_buttons. thumbnails_ and gaps_ own
 * the widgets, while selection_, anchor_, current_ and gap_after_ hold plain pointers to them, so
 * whoever drops a tile must clear those too. Layout code brackets its changes with view_centre and
 * keep_view_centre to hold the scroll position.
 */
#include "plugin/gallery/gallery_popup_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kdsdk/blob_cache.h"
#include "kdsdk/files.h"
#include "kdsdk/kd_exception.h"
#include "kdsdk/text.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/keys.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "plugin/gallery/capture_scan.h"
#include "plugin/gallery/thumbnail_cache.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

// Alpha 0 hides a themed fill or border while its style key stays set.
constexpr vec4 transparent{0, 0, 0, 0};
// Windows virtual-key codes. A letter key has the code of its capital, whether or not Shift is
// held.
constexpr int vk_up = 0x26;
constexpr int vk_down = 0x28;
constexpr int vk_delete = 0x2E;
constexpr int vk_a = 'A';
constexpr int vk_i = 'I';
constexpr int vk_z = 'Z';
// The button in the mouse events' parameter.
constexpr std::uint64_t mouse_left = 0;
constexpr std::uint64_t mouse_right = 2;

using kdsdk::ui::events;

// MulDiv's rounding: to the nearest, halves away from zero.
int mul_div(int v, int num, int den) {
    if (den == 0) return 0;
    // The product is taken in 64 bits, since two large ints could overflow before the division
    // brings the value back into range.
    const long long p = static_cast<long long>(v) * num;
    const long long half = den / 2;
    // Division truncates towards zero, so half is added with the value's own sign: 100 * 96 / 144
    // is (9600 + 72) / 144 = 67, and -100 gives -67.
    return static_cast<int>(p >= 0 ? (p + half) / den : (p - half) / den);
}

void clear_button_frames(ui::theme& t) {
    for (const char* key :
         {"button_border_color_hover", "button_border_color_focus", "button_color_normal", "button_color_hover"}) {
        t.set_style(key, transparent);
    }
}

}  // namespace

// Palette, scheme and settings may each be null. The widgets are created with provisional rects;
// the column of tiles does not exist until refresh_images makes it.
GalleryPopupWindow::GalleryPopupWindow(ui::window* palette, const EffectsColorScheme* scheme, EffectsSettings* settings)
    : preview(*this), scroll_bar(ui::scroll_vertical, false), scheme_(scheme), settings_(settings) {
    if (settings_) capture_folder_ = kdsdk::file_path(settings_->capture_folder);

    const ivec4 rect{0, 0, initial_size.x, initial_size.y};
    // The gallery is owned by the palette's owner, not by the palette itself; when either is
    // absent it is created without an owner.
    if (palette && palette->owner()) {
        create(*palette->owner(), title, rect, window_flags);
    } else {
        create(title, rect, window_flags);
    }
    native().min_client_size = min_size;

    ui::event_manager& ev = events();
    // Mouse events of the title strip arrive at the root, so the handlers check the position
    // against title_height themselves. Keys, focus and resizing are events of the window.
    ev.add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
    ev.add_event(&root(), this, ui::event_type::mouse_down, [this](const ui::event_info&) { title_mouse_down(); });
    ev.add_event(&root(), this, ui::event_type::mouse_double_click,
                 [this](const ui::event_info&) { title_double_click(); });
    ev.add_event(&root(), this, ui::event_type::mouse_up, [this](const ui::event_info&) { title_mouse_up(); });
    ev.add_event(&root(), this, ui::event_type::mouse_move, [this](const ui::event_info&) { title_mouse_move(); });
    ev.add_event(&root(), this, ui::event_type::mouse_leave, [this](const ui::event_info&) { reset_cursor(); });
    // Both timers fire the same event, and its parameter tells which one it was.
    ev.add_event(&root(), this, ui::event_type::timer, [this](const ui::event_info& e) {
        if (e.parameter == thumbnail_timer) make_pending_thumbnails();
        if (e.parameter == drag_timer_id) drag_timer();
    });
    ev.add_event(this, this, ui::event_type::focus_lost, [this](const ui::event_info&) { reset_cursor(); });
    ev.add_event(this, this, ui::event_type::hidden, [this](const ui::event_info&) {
        reset_cursor();
        report_state();
    });
    ev.add_event(this, this, ui::event_type::key_down, [this](const ui::event_info& e) { key_down(e.parameter); });
    ev.add_event(this, this, ui::event_type::char_input, [this](const ui::event_info& e) { char_input(e.parameter); });
    ev.add_event(this, this, ui::event_type::resized, [this](const ui::event_info&) { resized(); });

    const int w = initial_size.x, h = initial_size.y;
    // Clears the frame colours before creating the button and routes its click to button_clicked,
    // which tells the buttons apart by address.
    auto header_button = [&](ui::generic_button& b, const ivec4& r) {
        clear_button_frames(b.theme());
        b.create(root(), r);
        ev.add_event(&b, this, ui::event_type::clicked, [this](const ui::event_info& e) { button_clicked(e.source); });
    };
    // These offsets from the right edge must match layout_window, which places both buttons again
    // on a resize.
    header_button(close_button, {w - 30, 10, 20, 20});
    header_button(maximize_button, {w - 60, 10, 20, 20});
    for (GalleryButton* b : {&export_button, &delete_button, &copy_button}) {
        b->theme().set_style("button_font_name", "Arial");
        b->theme().set_style("button_font_weight", std::int32_t{0});
        b->theme().set_style("button_font_size", 12.0f);
    }
    export_button.set_text("Export");
    delete_button.set_text("Delete");
    copy_button.set_text("Copy");
    header_button(export_button, {10, 11, 90, 18});
    header_button(delete_button, {100, 11, 90, 18});
    // Copy stands last in the row, so hiding it in update_buttons leaves no hole between the
    // others.
    header_button(copy_button, {190, 11, 90, 18});

    split.theme().set_style("splitpanel_split_thickness", std::int32_t{3});
    split.theme().set_style("splitpanel_border_color_1", transparent);
    split.theme().set_style("splitpanel_border_color_2", transparent);
    split.set_background(transparent);
    // Leaves 8 at the left, right and bottom and 40 at the top, the same margins as in
    // layout_window.
    split.create(root(), {8, 40, w - 16, h - 48});
    split.first_minimum = 100;
    split.second_minimum = 100;
    *split.keep_first = true;
    // Moving the divider changes the pane widths, and the tile height follows from the width, so
    // the whole column is laid out again.
    ev.add_event(&split, this, ui::event_type::value_changed, [this](const ui::event_info&) { update_layout(); });

    list_panel.create(*split.first_pane, {0, 0, 175, 415});
    scroll_bar.create(*split.first_pane, {175, 24, 18, 391});
    if (scheme_) {
        swap_button.theme().set_style("button_color_normal", scheme_->preview_cell_back_color);
        swap_button.theme().set_style("button_color_hover", scheme_->preview_cell_back_color);
        swap_button.theme().set_style("button_border_color_hover", scheme_->swap_border_color);
        swap_button.theme().set_style("button_border_color_normal", scheme_->swap_border_color);
    }
    swap_button.create(*split.first_pane, {175, 0, 18, 24});
    ev.add_event(&swap_button, this, ui::event_type::clicked,
                 [this](const ui::event_info& e) { button_clicked(e.source); });
    preview.create(*split.second_pane, {0, 0, split.second_pane->rect().w, split.second_pane->rect().h});
    ev.add_event(&preview, this, ui::event_type::resized, [this](const ui::event_info&) { preview.layout_cells(); });
    split.set_split_ratio(0.25f);

    drag_ghost_ = std::make_unique<GalleryThumbnailDrag>(*this);
    center_window();
    // Comes after the creation of the split, because apply_theme dereferences its two panes.
    apply_theme();
}

GalleryPopupWindow::~GalleryPopupWindow() {
    // The tiles and their gaps leave the column before it goes.
    selection_.clear();
    // These point into thumbnails_ and must not outlast the tiles destroyed on the next line.
    anchor_ = current_ = nullptr;
    thumbnails_.clear();
    gaps_.clear();
    flow_.reset();
}

// ---------------------------------------------------------------- showing and scanning

void GalleryPopupWindow::show_gallery(const EffectsColorScheme* scheme) {
    // Schemes are compared by address: the same object with changed colours does not lead to a new
    // theme here.
    if (scheme != scheme_) {
        scheme_ = scheme;
        apply_theme();
    }
    // Read again at each showing, so a folder changed in the settings takes effect without a new
    // window.
    if (settings_) capture_folder_ = kdsdk::file_path(settings_->capture_folder);
    refresh_images();
    show(true);
    // Reported again, because the report inside refresh_images may have been made while the window
    // was still hidden.
    report_state();
}

void GalleryPopupWindow::refresh_images() {
    // The old column goes after the new one has taken the tiles: a firing in progress may still
    // run on it, so it is disposed of rather than deleted.
    auto next = std::make_unique<ui::flow_panel>(ui::scroll_vertical, false, true, false);
    for (auto& gap : gaps_) ui::widget::dispose(std::move(gap));
    gaps_.clear();
    gap_after_.clear();
    // The tiles are detached so that they survive the old column; those whose file is still listed
    // go into the new one with their thumbnails already made.
    for (const auto& t : thumbnails_) {
        if (t->parent()) t->parent()->remove_child(t.get());
    }
    if (flow_) ui::widget::dispose(std::move(flow_));
    flow_ = std::move(next);
    flow_->create(list_panel, {0, 0, list_panel.rect().w, list_panel.rect().h});

    current_ = anchor_ = nullptr;
    for (GalleryThumbnail* t : selection_) t->selected = false;
    selection_.clear();

    const std::vector<capture_record> records = scan_capture_folder(capture_folder_);
    // Drops the tiles whose file is gone. The path is compared before the tile is handed to
    // dispose, and the true answer then erases the emptied slot.
    std::erase_if(thumbnails_, [&](std::unique_ptr<GalleryThumbnail>& t) {
        const bool listed =
            std::any_of(records.begin(), records.end(), [&](const capture_record& r) { return r.path == t->path(); });
        if (!listed) ui::widget::dispose(std::move(t));
        return !listed;
    });

    // One cache for the whole scan: mapping its files once per tile would cost more than the
    // lookups themselves over a large folder. The ticks' cache closes first, so that only one
    // holds the files at a time.
    tick_cache_.reset();
    kdsdk::blob_cache cache;
    const kdsdk::file_path cache_path = thumbnail_cache_path();
    // Without a cache path the cache stays unopened, and the tiles are made all the same.
    if (!cache_path.empty()) {
        kdsdk::make_dir(cache_path.stem());
        cache.open(cache_path);
    }
    thumbnails_made_ = 0;
    // The first screenful is made now; later tiles show their empty frames until the timer's
    // ticks make their thumbnails, so a large folder paints at once.
    const int made_now = tiles_per_screen();
    int placed = 0;
    GalleryThumbnail* newest = nullptr;
    std::int64_t newest_time = 0;
    for (const capture_record& r : records) {
        GalleryThumbnail* tile = nullptr;
        // A tile is known by its path alone. One that exists is reused as it is, even if the
        // file's time has changed since.
        for (const auto& t : thumbnails_) {
            if (t->path() == r.path) tile = t.get();
        }
        if (!tile) {
            std::unique_ptr<GalleryThumbnail> made;
            // The limit counts places in the column, reused tiles included, not images loaded. An
            // unreadable image takes no place, so the next record moves up into it.
            if (placed < made_now) {
                try {
                    made = std::make_unique<GalleryThumbnail>(scheme_, r.path, r.time, cache);
                } catch (const kd_exception&) {
                    continue;  // an image that cannot be read gets no tile
                }
            } else {
                made = std::make_unique<GalleryThumbnail>(scheme_, r.path, r.time);
            }
            if (made->made_from_file()) ++thumbnails_made_;
            tile = made.get();
            // The vector may reallocate as it grows, but the tiles themselves stay put, so the
            // pointer captured by the handlers below and used as key in gap_after_ remains valid.
            thumbnails_.push_back(std::move(made));
            tile->create(*flow_, {0, 0, 173, 97});
            ui::event_manager& ev = events();
            // Only new tiles get handlers. A reused one still has its own, and adding them again
            // would run each action twice.
            ev.add_event(tile, this, ui::event_type::mouse_down,
                         [this, tile](const ui::event_info& e) { thumbnail_mouse_down(tile, e.parameter); });
            ev.add_event(tile, this, ui::event_type::mouse_up,
                         [this, tile](const ui::event_info& e) { thumbnail_mouse_up(tile, e.parameter); });
            ev.add_event(tile, this, ui::event_type::mouse_move,
                         [this, tile](const ui::event_info&) { thumbnail_mouse_move(tile); });
            ev.add_event(tile, this, ui::event_type::capture_request,
                         [this, tile](const ui::event_info& e) { thumbnail_request(tile, e.parameter); });
        } else {
            tile->selected = false;
            tile->update();
            // Children are added in the order of the records, and this order is what
            // tiles_in_order later reports.
            flow_->add_child(tile);
        }
        auto gap = std::make_unique<ui::widget>();
        gap->set_background(transparent);
        gap->create(*flow_, {0, 0, 1, tile_gap});
        // Remembers which gap belongs to the tile, so that drop_tile can remove the two together.
        gap_after_[tile] = gap.get();
        gaps_.push_back(std::move(gap));
        ++placed;
        // The strict comparison keeps the first of several images with the same time.
        if (r.time > newest_time) {
            newest = tile;
            newest_time = r.time;
        }
    }
    cache.close();

    flow_->update_layout();
    scroll_bar.set_scroll_panel(flow_.get());
    update_layout();
    // The layout is done by now, which matters because scrolling reads the tile's rect. With no
    // images newest is null, and the call empties the preview and the button counts.
    select_thumbnail(newest);
    if (newest) scroll_into_view(*newest);
    // The timer runs only while something is pending; make_pending_thumbnails removes it after the
    // last one.
    if (pending_thumbnails() > 0) root().add_timer(thumbnail_timer, 1, false);
    report_state();
}

int GalleryPopupWindow::tiles_per_screen() const {
    // Works from the pane's width because new tiles have not been sized yet: a pane 195 wide gives
    // tiles (195 - 19) * 0.5625 = 99 high. The 2 extra tiles make up for the rounded-down division
    // and for tiles partly in view, and the max avoids dividing by zero in a very narrow pane.
    const ui::widget& side = list_on_left() ? *split.first_pane : *split.second_pane;
    const int tile_h = static_cast<int>(static_cast<float>(side.rect().w - 19) * 0.5625f);
    return list_panel.rect().h / std::max(tile_h + tile_gap, 1) + 2;
}

std::size_t GalleryPopupWindow::pending_thumbnails() const {
    return static_cast<std::size_t>(
        std::count_if(thumbnails_.begin(), thumbnails_.end(), [](const auto& t) { return t->pending(); }));
}

void GalleryPopupWindow::make_pending_thumbnails() {
    // Opened on the first tick and kept open between ticks, then closed when nothing is pending,
    // so the files are not mapped anew for each batch.
    if (!tick_cache_) {
        tick_cache_ = std::make_unique<kdsdk::blob_cache>();
        const kdsdk::file_path cache_path = thumbnail_cache_path();
        if (!cache_path.empty()) tick_cache_->open(cache_path);
    }
    kdsdk::blob_cache& cache = *tick_cache_;
    int made = 0;
    std::vector<GalleryThumbnail*> failed;
    // Goes from the top of the column down, so the tiles fill in display order.
    for (GalleryThumbnail* t : tiles_in_order()) {
        if (made == thumbnails_per_tick) break;
        if (!t->pending()) continue;
        // Failures count towards the limit as well, which bounds the work of a tick even in a
        // folder full of unreadable files.
        ++made;
        if (!t->load_pending(cache)) {
            // Collected and dropped together after the loop, so that the column is laid out once
            // for all of them.
            failed.push_back(t);
        } else if (t->made_from_file()) {
            ++thumbnails_made_;
        }
    }
    if (pending_thumbnails() == 0) {
        root().remove_timer(thumbnail_timer);
        tick_cache_.reset();
    }
    if (failed.empty()) return;
    // Must be asked before drop_tile, which takes the tiles out of the selection.
    const bool was_selected =
        std::any_of(failed.begin(), failed.end(), [&](const GalleryThumbnail* t) { return is_selected(t); });
    const int view = list_panel.rect().h;
    // Measured while the column still has its old height; keep_view_centre then scrolls the
    // shorter column to the same relative place.
    const double k = view_centre(view);
    for (GalleryThumbnail* t : failed) drop_tile(t);
    flow_->update_layout();
    keep_view_centre(k, view);
    // The preview is rebuilt only if it could have shown one of the dropped images.
    if (was_selected) show_selection();
    root().update();
}

// A file that turned out unreadable after its tile was placed loses the tile, as the scan
// would have left it out.
void GalleryPopupWindow::drop_tile(GalleryThumbnail* t) {
    // The plain pointers go first, then the gap, then the tile itself. The column is not laid out
    // here; the caller does that.
    std::erase(selection_, t);
    if (anchor_ == t) anchor_ = nullptr;
    if (current_ == t) current_ = nullptr;
    if (auto g = gap_after_.find(t); g != gap_after_.end()) {
        ui::widget* gap = g->second;
        gap_after_.erase(g);
        // dispose empties the slot, and the empty slots are erased after the loop, so the vector
        // does not change while it is being walked.
        for (auto& owned : gaps_) {
            if (owned.get() == gap) ui::widget::dispose(std::move(owned));
        }
        std::erase(gaps_, nullptr);
    }
    for (auto& owned : thumbnails_) {
        if (owned.get() == t) ui::widget::dispose(std::move(owned));
    }
    std::erase(thumbnails_, nullptr);
}

// Empties the gallery but keeps the column itself. The timer stops and the plain pointers are
// cleared before the tiles go, so nothing reaches a disposed tile through them.
void GalleryPopupWindow::drop_thumbnails() {
    tick_cache_.reset();
    root().remove_timer(thumbnail_timer);
    current_ = anchor_ = nullptr;
    selection_.clear();
    gap_after_.clear();
    for (auto& gap : gaps_) ui::widget::dispose(std::move(gap));
    gaps_.clear();
    for (auto& t : thumbnails_) ui::widget::dispose(std::move(t));
    thumbnails_.clear();
    preview.set_images({});
    update_buttons();
}

// ---------------------------------------------------------------- trace

void GalleryPopupWindow::set_state_observer(std::function<void(const std::string&)> observer) {
    observer_ = std::move(observer);
    // Forgetting the last report lets a new observer hear the current state even if the old one
    // was already told.
    reported_.clear();
}

// Builds one line such as "gallery shown, 800 x 600 at (100, 50), 2 images: [b.png], a.png", with
// brackets around selected names. After 10 names the rest is a number: 12 images end in "... 2
// more".
std::string GalleryPopupWindow::describe_state() {
    if (!native().is_shown()) return "gallery hidden";
    const ivec4 frame = native().get_frame_rect();
    std::string line = kdsdk::format("gallery shown, %d x %d at (%d, %d)", frame.w, frame.h, frame.x, frame.y);
    const std::vector<GalleryThumbnail*> tiles = tiles_in_order();
    if (tiles.empty()) return line + ", no images";
    line += ", " + std::to_string(tiles.size()) + (tiles.size() == 1 ? " image: " : " images: ");
    constexpr std::size_t described = 10;
    for (std::size_t i = 0; i < tiles.size() && i < described; ++i) {
        const std::string name = tiles[i]->path().filename().to_string();
        line += (i ? ", " : "") + (tiles[i]->selected ? "[" + name + "]" : name);
    }
    if (tiles.size() > described) line += ", ... " + std::to_string(tiles.size() - described) + " more";
    return line;
}

void GalleryPopupWindow::report_state() {
    if (!observer_) return;
    std::string now = describe_state();
    // Nothing is said of a gallery that was never shown.
    if (now == reported_ || (reported_.empty() && !native().is_shown())) return;
    // Stored before the call, so a report_state made from inside the observer returns at once if
    // the state is still the same.
    reported_ = std::move(now);
    observer_(reported_);
}

// ---------------------------------------------------------------- selection

namespace {

// Read at the moment of each call. AltGr reaches the system as left Ctrl with right Alt: it
// never counts as Ctrl, so AltGr combinations act as plain ones.
bool ctrl_held() { return ui::keyboard::is_key_down(ui::keyboard::any_ctrl); }
bool shift_held() { return ui::keyboard::is_key_down(ui::keyboard::any_shift); }

}  // namespace

// Changes the tile alone; keeping selection_ in step is up to the caller.
void GalleryPopupWindow::mark(GalleryThumbnail* t, bool selected) {
    t->selected = selected;
    t->update();
}

void GalleryPopupWindow::clear_selection() {
    for (GalleryThumbnail* s : selection_) mark(s, false);
    selection_.clear();
}

// Applies a click or key move according to the modifiers: plain makes t the only one, Shift
// selects a range, and Ctrl toggles t and wins when both are held. A null t clears the selection
// in the plain case and leaves it as it is with a modifier.
void GalleryPopupWindow::select_thumbnail(GalleryThumbnail* t) {
    const bool ctrl = ctrl_held();
    const bool shift = shift_held();
    if (!ctrl && !shift) {
        clear_selection();
        if (t) {
            mark(t, true);
            selection_.push_back(t);
            anchor_ = t;
        }
    } else if (!ctrl) {
        if (t) {
            // The range runs in display order from the anchor, which stays where it was.
            const std::vector<GalleryThumbnail*> order = tiles_in_order();
            const auto index = [&](const GalleryThumbnail* x) {
                return static_cast<std::size_t>(std::find(order.begin(), order.end(), x) - order.begin());
            };
            const std::size_t i = index(t);
            const std::size_t j = anchor_ ? index(anchor_) : order.size();
            clear_selection();
            if (i < order.size() && j < order.size()) {
                // The range works in both directions: with a to e in the column, the anchor at d
                // (3) and t at b (1), k runs from 1 to 3 and selects b, c and d.
                for (std::size_t k = std::min(i, j); k <= std::max(i, j); ++k) {
                    mark(order[k], true);
                    selection_.push_back(order[k]);
                }
            }
        }
    } else if (t) {
        const auto at = std::find(selection_.begin(), selection_.end(), t);
        if (at != selection_.end()) {
            selection_.erase(at);
            mark(t, false);
        } else {
            mark(t, true);
            selection_.push_back(t);
        }
        // The anchor moves here even when the tile was just deselected, so the next Shift range
        // starts from it.
        anchor_ = t;
    }
    if (t) {
        scroll_into_view(*t);
        // The arrow keys go on from this tile, even if Ctrl has just taken it out of the
        // selection.
        current_ = t;
    }
    show_selection();
}

void GalleryPopupWindow::show_selection() {
    std::vector<kdsdk::file_path> paths;
    // The preview gets the paths in the order of selection_, which after Ctrl clicks is the order
    // of clicking and not that of the column.
    for (GalleryThumbnail* s : selection_) paths.push_back(s->path());
    preview.set_images(std::move(paths));
    update_buttons();
}

// Replaces the selection without feeding the preview and without touching anchor_ or current_. The
// flags are set directly, so no repaint of the tiles is asked for here.
void GalleryPopupWindow::set_selection(std::vector<GalleryThumbnail*> tiles) {
    for (GalleryThumbnail* s : selection_) s->selected = false;
    selection_ = std::move(tiles);
    for (GalleryThumbnail* s : selection_) s->selected = true;
    update_buttons();
}

void GalleryPopupWindow::select_all() {
    // Nothing is unmarked first, since the loop marks all the tiles anyway. The anchor and the
    // current tile stay where they were.
    selection_.clear();
    for (const auto& t : thumbnails_) {
        mark(t.get(), true);
        selection_.push_back(t.get());
    }
    show_selection();
}

// The column's children give the display order, which thumbnails_ does not: a file found by a
// later scan is appended there even if its tile stands first. The cast skips the gaps between the
// tiles.
std::vector<GalleryThumbnail*> GalleryPopupWindow::tiles_in_order() const {
    std::vector<GalleryThumbnail*> order;
    if (!flow_) return order;
    for (ui::widget* child : flow_->children()) {
        if (auto* t = dynamic_cast<GalleryThumbnail*>(child)) order.push_back(t);
    }
    return order;
}

void GalleryPopupWindow::move_current(int step) {
    if (!current_) return;
    const std::vector<GalleryThumbnail*> order = tiles_in_order();
    if (order.empty()) return;
    const auto at = std::find(order.begin(), order.end(), current_);
    GalleryThumbnail* next = nullptr;
    if (at == order.end()) {
        // The current tile went with its file: Up starts again from the bottom.
        if (step < 0) next = order.back();
    } else {
        // There is no wrapping: in a column of 3, a step of 1 from index 2 gives 3, which is out
        // of range, and the selection stays.
        const auto i = at - order.begin() + step;
        if (i >= 0 && i < static_cast<std::ptrdiff_t>(order.size())) next = order[static_cast<std::size_t>(i)];
    }
    if (!next) return;
    // The modifiers are read inside, so Shift with an arrow key extends the range from the anchor.
    select_thumbnail(next);
    scroll_into_view(*next);
}

void GalleryPopupWindow::scroll_into_view(const GalleryThumbnail& t) {
    const int v = scroll_bar.value();
    const int d = list_panel.rect().h;
    const int top = t.rect().y;
    const int bottom = top + t.rect().h;
    // A tile that is fully in view does not move the list.
    if (top >= v && bottom <= v + d) return;
    // Aligns the tile with whichever edge needs the shorter scroll. At 100 with a view of 400, a
    // tile from 480 to 577 is 380 away from the top edge but only 77 from the bottom one, so the
    // list goes to 177.
    scroll_bar.set_value(std::abs(v - top) < std::abs(v - (bottom - d)) ? top : bottom - d, true);
}

bool GalleryPopupWindow::is_selected(const GalleryThumbnail* t) const {
    return std::find(selection_.begin(), selection_.end(), t) != selection_.end();
}

void GalleryPopupWindow::thumbnail_mouse_down(GalleryThumbnail* t, std::uint64_t button) {
    if (button == mouse_right) {
        // A right press inside a multiple selection keeps it, so the menu acts on all of it;
        // elsewhere the tile is selected first.
        if (!is_selected(t)) select_thumbnail(t);
        const std::vector<ui::bitmap*> shown = preview.get_bitmaps();
        // Read after the selection has settled, because that changes what the preview holds. The
        // menu gets an image only when exactly one is selected and the preview has a bitmap for
        // it.
        ui::bitmap* image = selection_.size() == 1 && !shown.empty() ? shown.front() : nullptr;
        show_context_menu(ui::mouse::get_position(&root()), gallery_menu_mode::tile, image);
        return;
    }
    // A plain press on a tile of a multiple selection keeps it, so that it can be dragged;
    // the release makes that tile the only one.
    if (!is_selected(t) || ctrl_held() || shift_held()) select_thumbnail(t);
    // With the capture, the moves and the release reach this tile even when the cursor has left
    // it.
    ui::mouse::capture_widget(*t);
    press_position_ = cursor_units();
    // A middle press also gets this far and is captured, but does not count as a left one.
    left_pressed_ = button == mouse_left;
}

void GalleryPopupWindow::thumbnail_mouse_up(GalleryThumbnail* t, std::uint64_t button) {
    // Any release ends the press's capture: one kept after a middle click would take every
    // later mouse move, and no other widget would be hovered until the next press.
    if (ui::mouse::get_captured_widget() == t) ui::mouse::release_widget(*t);
    if (button != mouse_left) return;
    // With Ctrl or Shift the press has already done the selecting, and a second Ctrl toggle would
    // undo it. After a drag the selection stays as it was.
    if (!ctrl_held() && !shift_held() && !dragged_tile_) select_thumbnail(t);
    end_drag();
}

void GalleryPopupWindow::update_buttons() {
    const std::string suffix = selection_count_suffix(selection_.size());
    export_button.set_suffix(suffix);
    delete_button.set_suffix(suffix);
    copy_button.show(selection_.size() == 1);
    // Every change of the selection ends here.
    report_state();
}

// ---------------------------------------------------------------- layout

bool GalleryPopupWindow::list_on_left() const { return preview.parent() != split.first_pane; }

// Gives the place in the column that is at the middle of the view, as a fraction of the column's
// height: scrolled to 300 with a view of 400 and a column of 2000, that is 500 / 2000 = 0.25. The
// max guards against an empty or absent column.
double GalleryPopupWindow::view_centre(int view_height) const {
    const int flow_height = flow_ ? flow_->rect().h : 0;
    return (scroll_bar.value() + view_height * 0.5) / std::max(flow_height, 1);
}

void GalleryPopupWindow::keep_view_centre(double k, int view_height) {
    if (!flow_) return;
    // The bar is updated first, because the clamp below needs the range for the new sizes.
    scroll_bar.update_bar();
    // The inverse of view_centre, rounded to the nearest: 0.25 in a column that is now 1000 high
    // with a view of 400 gives 250 - 200 = 50, so the column moves to y = -50. The clamp keeps it
    // from leaving the view at either end.
    const int t = static_cast<int>(k * flow_->rect().h - view_height * 0.5 + 0.5);
    const ivec4 r = flow_->rect();
    flow_->set_rect({r.x, std::clamp(-t, -scroll_bar.range(), 0), r.w, r.h});
}

// Places the list, bar and swap button in one pane and the preview in the other, whichever side
// the list is on, then sizes the tiles to the list's width.
void GalleryPopupWindow::update_layout() {
    ui::widget& first = *split.first_pane;
    ui::widget& second = *split.second_pane;
    const bool left = list_on_left();
    ui::widget& list_side = left ? first : second;
    const int lw = list_side.rect().w, lh = list_side.rect().h;
    // Taken before any rect changes, as it describes the scroll position the user sees now.
    const double k = view_centre(lh);
    if (!left) {
        list_panel.set_rect({19, 0, lw, lh});
        scroll_bar.set_rect({0, 24, 18, lh - 24});
        swap_button.set_rect({0, 0, 18, 24});
    } else {
        list_panel.set_rect({0, 0, lw - 18, lh});
        scroll_bar.set_rect({lw - 18, 24, 18, lh - 24});
        swap_button.set_rect({lw - 18, 0, 18, 24});
    }
    ui::widget& preview_side = left ? second : first;
    preview.set_rect({0, 0, preview_side.rect().w, preview_side.rect().h});
    // The 19 are the bar's 18 and 1 to spare. The factor 0.5625 is 9 / 16, so a pane 195 wide
    // gives tiles of 176 by 99.
    const int tile_w = lw - 19;
    const int tile_h = static_cast<int>(static_cast<float>(tile_w) * 0.5625f);
    for (const auto& t : thumbnails_) t->set_rect({t->rect().x, t->rect().y, tile_w, tile_h});
    if (flow_) {
        const ivec4 r = flow_->rect();
        flow_->set_rect({r.x, r.y, list_panel.rect().w, r.h});
        // Runs after the tiles have their new heights, which it needs to stack them; the scroll
        // position can be restored only once the column's own height is known.
        flow_->update_layout();
        keep_view_centre(k, lh);
    }
    root().update();
}

// Fits the header buttons and the split to a window size given in 96-dpi units. Before the first
// refresh_images there is no column, and the rects from the constructor stay.
void GalleryPopupWindow::layout_window(kdsdk::_vec2<int> size) {
    if (!flow_) return;
    const int w = size.x, h = size.y;
    close_button.set_rect({w - 30, 10, 20, 20});
    maximize_button.set_rect({w - 60, 10, 20, 20});
    const int old_view = split.rect().h;
    // Measured with the split's old height; after set_rect the same fraction is applied with the
    // new one.
    const double k = view_centre(old_view);
    split.set_rect({8, 40, w - 16, h - 48});
    keep_view_centre(k, split.rect().h);
    root().update();
}

void GalleryPopupWindow::resized() {
    if (scheme_) {
        // Sizing can follow from maximizing or restoring, so the button's image is chosen again
        // here.
        maximize_button.theme().set_style("button_back_image",
                                          native().maximized ? scheme_->restore_image : scheme_->maximize_image);
    }
    const ivec4 r = window_rect_units();
    layout_window({r.w, r.h});
}

void GalleryPopupWindow::swap_sides() {
    ui::widget& first = *split.first_pane;
    ui::widget& second = *split.second_pane;
    // Copies of the child lists, since remove_child changes the panes' own. Both panes are emptied
    // before either is filled, so the two groups do not mix.
    const std::vector<ui::widget*> from_first = first.children();
    const std::vector<ui::widget*> from_second = second.children();
    for (ui::widget* c : from_first) first.remove_child(c);
    for (ui::widget* c : from_second) second.remove_child(c);
    for (ui::widget* c : from_second) first.add_child(c);
    for (ui::widget* c : from_first) second.add_child(c);
    std::swap(split.first_minimum, split.second_minimum);
    std::swap(*split.keep_first, *split.keep_second);
    // The panes' own colours follow the side they now hold.
    apply_theme();
    // The ratio is mirrored so that the list keeps its width: 0.25 on the left becomes 0.75 with
    // the list on the right. The clamp comes after the minimums were swapped, as it has to use the
    // new ones.
    split.set_split_ratio(1.0f - split.ratio());
    split.clamp_split(true);
    split.update_layout();
}

// ---------------------------------------------------------------- title strip

ivec4 GalleryPopupWindow::window_rect_units() {
    // Converts the frame from pixels to units of 1/96 inch, in which the widgets are laid out: at
    // 144 dpi, 1200 pixels become 800.
    const ivec4 f = native().get_frame_rect();
    const int dx = native().dpi_x(), dy = native().dpi_y();
    return {mul_div(f.x, 96, dx), mul_div(f.y, 96, dy), mul_div(f.w, 96, dx), mul_div(f.h, 96, dy)};
}

// The cursor in the same scale as window_rect_units, so that the distance moved can be added
// straight to the window's position.
kdsdk::_vec2<int> GalleryPopupWindow::cursor_units() {
    const kdsdk::_vec2<int> c = ui::platform().cursor_position();
    return {c.x * 96 / native().dpi_x(), c.y * 96 / native().dpi_y()};
}

void GalleryPopupWindow::title_mouse_down() {
    // A maximized window cannot be dragged, and a press below the title strip is not meant for it.
    if (native().maximized || ui::mouse::get_position(&root()).y >= title_height) return;
    drag_window_rect_ = window_rect_units();
    ui::mouse::capture_widget(root());
    drag_origin_ = cursor_units();
}

void GalleryPopupWindow::title_mouse_move() {
    // The root's capture is what marks a title drag; a pressed tile captures itself, so its moves
    // do not shift the window.
    if (native().maximized || ui::mouse::get_captured_widget() != &root()) return;
    const kdsdk::_vec2<int> c = cursor_units();
    // Worked out from the press and not from the last move, so rounding does not add up. Pressed
    // at (100, 20) with the window at (200, 300), a cursor at (130, 25) puts it at (230, 305).
    const ivec4 to{c.x - drag_origin_.x + drag_window_rect_.x, c.y - drag_origin_.y + drag_window_rect_.y,
                   drag_window_rect_.w, drag_window_rect_.h};
    set_rect(to);
    layout_window({to.w, to.h});
}

void GalleryPopupWindow::title_mouse_up() {
    // Releases whichever widget holds the capture, which need not be the root.
    if (ui::widget* held = ui::mouse::get_captured_widget()) ui::mouse::release_widget(*held);
}

void GalleryPopupWindow::title_double_click() {
    if (ui::mouse::get_position(&root()).y >= title_height) return;
    toggle_maximize();
    if (scheme_) {
        maximize_button.theme().set_style("button_back_image",
                                          native().maximized ? scheme_->restore_image : scheme_->maximize_image);
    }
}

void GalleryPopupWindow::toggle_maximize() {
    const bool maximize = !native().maximized;
    // The flag is set before the system is asked, so a resize handled during that call already
    // picks the right button image.
    native().maximized = maximize;
    system_maximize(native(), maximize);
}

void GalleryPopupWindow::reset_cursor() { ui::mouse::set_cursor(ui::cursor_arrow); }

// ---------------------------------------------------------------- keys and buttons

void GalleryPopupWindow::key_down(std::uint64_t key) {
    switch (static_cast<int>(key)) {
    // The window is hidden, not destroyed; the next show_gallery reuses its tiles.
    case ui::keys::escape: show(false); break;
    case vk_up: move_current(-1); break;
    case vk_down: move_current(1); break;
    case vk_delete: delete_command(selection_); break;
    // The modifier is read when the key arrives: Ctrl+A selects all, while A without Ctrl switches
    // the preview's arrangement.
    case vk_a:
        if (ctrl_held()) {
            select_all();
        } else {
            preview.toggle_arrangement();
        }
        break;
    case vk_i: preview.toggle_captions(); break;
    case vk_z: preview.toggle_all_sizes(); break;
    default: break;
    }
}

// Zoom listens to characters and not to keys, so plus and minus work wherever the keyboard layout
// puts them. '=' is accepted as the plus key without Shift on many layouts.
void GalleryPopupWindow::char_input(std::uint64_t unit) {
    switch (unit) {
    case '+':
    case '=': preview.zoom_step(true); break;
    case '-': preview.zoom_step(false); break;
    default: break;
    }
}

void GalleryPopupWindow::button_clicked(const ui::event_object* source) {
    if (source == &close_button) {
        show(false);
    } else if (source == &maximize_button) {
        toggle_maximize();
    } else if (source == &swap_button) {
        swap_sides();
    } else if (source == &export_button) {
        show_export_menu();
    } else if (source == &delete_button) {
        // The same command as the Delete key, applied to the whole selection.
        delete_command(selection_);
    } else if (source == &copy_button) {
        copy_preview_image();
    }
}

// ---------------------------------------------------------------- theme and drawing

void GalleryPopupWindow::apply_theme() {
    // Runs on creation, on a change of scheme and after the sides are swapped. Without a scheme
    // the styles stay as they are.
    if (!scheme_) return;
    const EffectsColorScheme& s = *scheme_;
    list_panel.theme().set_style("default_back_color", s.thumbnail_list_back_color);
    scroll_bar.set_colors(s);
    preview.theme().set_style("default_back_color", s.thumbnail_back_color);
    preview.set_scheme(scheme_);
    split.theme().set_style("splitpanel_back_color", s.split_back_color);
    split.theme().set_style("splitpanel_mark_color", s.split_mark_color);
    split.theme().set_style("splitpanel_border_color", s.split_border_color);
    split.first_pane->theme().set_style("default_back_color", s.thumbnail_back_color);
    split.second_pane->theme().set_style("default_back_color", s.preview_cell_back_color);
    ui::theme& swap = swap_button.theme();
    swap.set_style("button_back_image", s.swap_sides_image);
    swap.set_style("button_color_normal", s.preview_cell_back_color);
    swap.set_style("button_color_hover", s.preview_cell_back_color);
    swap.set_style("button_border_color_hover", s.swap_border_color);
    swap.set_style("button_border_color_normal", s.swap_border_color);
    // Holds references only, which is enough because the buttons and the scheme outlive the loop.
    // Copy differs from the other two in its pressed colour.
    struct header {
        GalleryButton& button;
        const ui::image_stream& image;
        const vec4& pressed;
    };
    for (const header& h : {header{export_button, s.export_image, s.gallery_text_hover_color},
                            header{delete_button, s.delete_image, s.gallery_text_hover_color},
                            header{copy_button, s.copy_image, s.button_hover_color}}) {
        ui::theme& t = h.button.theme();
        t.set_style("button_back_image", h.image);
        t.set_style("button_font_color", s.gallery_text_color);
        t.set_style("button_font_color_hover", s.gallery_text_hover_color);
        t.set_style("button_font_color_pressed", h.pressed);
    }
    close_button.theme().set_style("button_back_image", s.close_image);
    maximize_button.theme().set_style("button_back_image", native().maximized ? s.restore_image : s.maximize_image);
    // Existing tiles must be told of a new scheme; those made later get it through their
    // constructor.
    for (const auto& t : thumbnails_) t->set_scheme(scheme_);
    root().update();
}

void GalleryPopupWindow::draw() {
    ui::drawer* d = drawer();
    if (!d || !scheme_) return;
    const int w = root().rect().w, h = root().rect().h;
    d->set_brush_color(scheme_->gallery_back_color);
    d->draw_rect({0, 0, w, h});
    d->set_brush_color(scheme_->gallery_title_color);
    // Painted over the background, with the border following on top of both, so the order of the
    // three matters. A maximized window gets no border.
    d->draw_rect({0, 0, w, title_height});
    if (!native().maximized) {
        d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
        d->set_pen_color(scheme_->gallery_border_color, 1.0f);
        d->draw_rect_border({0, 0, w, h});
    }
}

}  // namespace quorix
