#pragma once
// The headless backend of the platform seam, for tests in both flavours. Windows exist in
// memory; input, timer ticks, close requests and quit messages go through one message queue
// that tests post to and that modal loops pump. Time is virtual (advance_time). The drawer
// records its calls with fixed text metrics; the clipboard, the sound and popup menus are
// scripted. Constructing the platform installs it; destroying it uninstalls it.
//
// What is faked: there is no screen beyond a 1920 x 1080 work area at the set DPI, windows
// have no frame (outer rect = client rect), paints happen when the queue runs dry or on
// flush_updates, and JPEG encoding is not available (save_to_file answers false).

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kdsdk/ui/native_bitmap.h"
#include "kdsdk/ui/native_drawer.h"
#include "kdsdk/ui/native_ime.h"
#include "kdsdk/ui/native_menu.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/native_window.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::headless {

class platform;

class headless_window : public native_window {
public:
    explicit headless_window(platform& p) : platform_(p) {}
    ~headless_window() override;

    void create(native_window* parent, window* owner, const ivec4& rect, std::uint16_t flags) override;
    void set_title(std::string_view utf8) override { title_ = utf8; }
    void set_rect(const ivec4& rect) override;
    ivec4 get_client_rect() const override;
    void center_window() override;
    void show(bool visible) override;
    void show_no_focus() override;
    void begin_modal() override;
    void end_modal() override;
    void capture_mouse() override { has_capture_ = true; }
    void release_mouse() override { has_capture_ = false; }
    void update_rect(const ivec4& ltrb) override;
    void flush_updates() override;
    _vec2<int> screen_to_client(_vec2<int> screen) const override;
    ivec4 get_frame_rect() const override { return device_; }
    void move_frame_to(_vec2<int> device_top_left) override;
    void attach_system_window(void* handle) override;

    // What tests look at.
    void* system_handle() const { return system_handle_; }
    bool created() const { return created_; }
    bool visible() const { return visible_; }
    bool active() const { return active_; }
    bool system_enabled() const { return enabled_; }
    bool has_capture() const { return has_capture_; }
    std::uint16_t flags() const { return flags_; }
    const std::string& title() const { return title_; }
    headless_window* parent() const { return parent_; }
    // The client area on the screen in device pixels.
    const ivec4& device_rect() const { return device_; }
    // Invalidated areas not yet painted (left, top, right, bottom).
    const std::vector<ivec4>& pending_updates() const { return pending_; }
    void clear_pending_updates() { pending_.clear(); }
    int paint_count() const { return paints_; }
    // Paints the union of the pending areas through window::process_draw, when visible.
    void paint();
    // A system double click of a button: 3 or 2 as the widget under the mouse handles them.
    void double_click(std::uint64_t button) { deliver_double_click(button); }

protected:
    void start_system_timer(std::uint32_t native_id, std::uint32_t interval_ms) override;
    void stop_system_timer(std::uint32_t native_id) override;
    void release_owner() override;
    void hide_if_visible() override { visible_ = false; }

private:
    int to_device_x(int v) const;
    int to_device_y(int v) const;

    platform& platform_;
    headless_window* parent_ = nullptr;
    bool created_ = false;
    bool visible_ = false;
    bool active_ = false;
    bool enabled_ = true;
    bool has_capture_ = false;
    std::uint16_t flags_ = 0;
    std::string title_;
    ivec4 device_;
    std::vector<ivec4> pending_;
    int paints_ = 0;
    void* system_handle_ = nullptr;
};

// One recorded drawer call, e.g. "rect 0 0 116 48" or "text 8 4 100 14 Title".
using draw_log = std::vector<std::string>;

class headless_drawer : public native_drawer {
public:
    explicit headless_drawer(headless_window& target) : target_(target) {}

    void set_brush_color(const vec4& c) override;
    void set_pen_color(const vec4& c, float width) override;
    void set_pen_style(pen_style style, draw_aliasing aliasing) override;
    void set_text_color(const vec4& c) override;
    void set_text_font(std::string_view family, float size, font_weight weight, font_style style, bool underline,
                       draw_aliasing aliasing) override;
    void set_text_format(text_align align, text_valign valign) override;
    void draw_rect(const ivec4& rect) override;
    void draw_rect_border(const ivec4& rect) override;
    void draw_line(_vec2<int> from, _vec2<int> to) override;
    void draw_gradient(const ivec4& rect, const vec4& top, const vec4& bottom) override;
    void draw_image(_vec2<int> at, native_bitmap& image) override;
    void draw_image(const ivec4& rect, native_bitmap& image, bool stretch) override;
    void draw_image(_vec2<int> at, native_bitmap& image, const ivec4& source) override;
    void draw_text(const ivec4& rect, std::string_view utf8, const std::vector<text_full_format>& ranges) override;
    _vec2<int> calc_text_size(std::string_view utf8, _vec2<int> maximum,
                              const std::vector<text_full_format>& ranges) override;
    void draw_text_clipped(const ivec4& layout, const ivec4& clip, std::string_view utf8) override;
    std::vector<float> get_caret_positions(std::string_view utf8) override;
    void draw_shadow(const ivec4& rect, _vec2<int> offset, std::uint32_t size) override;
    void start_draw(widget& w, const ivec4& update_ltrb) override;
    void end_draw() override;

    // The fixed metrics: every UTF-16 unit advances half the font size; a line is 1.25 font
    // sizes high.
    static float advance(float font_size) { return font_size * 0.5f; }
    static float line_height(float font_size) { return font_size * 1.25f; }

    draw_log log;
    float font_size = 12.0f;
    std::string font_family;
    font_weight weight = font_weight_normal;
    vec4 text_colour{1, 1, 1, 1};
    vec4 brush_colour{0, 0, 0, 1};
    vec4 pen_colour{1, 1, 1, 1};
    float pen_width = 1.0f;
    text_align align = text_align_center;
    text_valign valign = text_valign_center;
    // Current translation: the absolute position of the innermost widget being drawn.
    _vec2<int> offset{0, 0};
    std::vector<widget*> draw_stack;
    int paints_begun = 0;

private:
    headless_window& target_;
};

class headless_bitmap : public native_bitmap {
public:
    explicit headless_bitmap(platform& p) : platform_(p) {}

    void create(_vec2<int> size, int format) override;
    bool load_image(const std::uint8_t* data, std::size_t size, float scale) override;
    bool load_image(const file_path& path) override;
    bool is_loaded() const override { return loaded_; }
    _vec2<int> pixel_size() const override { return size_; }
    float scale() const override { return scale_; }
    void unload() override;
    pixel_lock lock_pixels() override;
    void unlock_pixels(const pixel_lock& lock) override;
    bool save_to_file(const file_path& path, int format) override;
    std::vector<std::uint8_t> encode_png_to_memory() override;
    bool copy_to_clipboard() override;
    // Averages the source pixels each target pixel covers (a box filter, close to the
    // system's Fant scaler on Windows).
    void scale_to(_vec2<int> size) override;

    // B, G, R, A rows top to bottom.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    bool premultiplied() const { return premultiplied_; }
    bool locked() const { return locked_; }
    bool modified() const { return modified_; }

private:
    platform& platform_;
    bool loaded_ = false;
    bool locked_ = false;
    bool modified_ = false;
    bool premultiplied_ = true;
    _vec2<int> size_{0, 0};
    float scale_ = 1.0f;
    std::vector<std::uint8_t> pixels_;
};

class headless_ime : public native_ime {
public:
    explicit headless_ime(headless_window& target) : target_(target) {}

    void end_composition() override;
    void set_candidate_pos() override { ++candidate_placements; }
    void attach_context() override { attached = true; }
    void detach_context() override { attached = false; }

    // Scripted input method: each raises event 42 on the window like the system would.
    void start_composition(std::uint16_t language_id = 0x0411);
    void update_composition(std::u16string text, int cursor);
    void finish_composition(std::u16string result);

    bool attached = false;
    int candidate_placements = 0;
    // The key a modal loop took while composing.
    std::uint64_t last_key = 0;

private:
    headless_window& target_;
};

struct menu_item_record {
    int id;
    int parent_id;
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
};

class headless_menu : public native_menu {
public:
    explicit headless_menu(platform& p) : platform_(p) {}

    void add_item(int id, int parent_id, std::string_view utf8) override;
    void add_separator(int id) override;
    void enable_item(int id, bool enabled) override;
    void check_item(int id) override;
    void set_max_height(int pixels) override { max_height = pixels; }
    int show(native_window& owner, _vec2<int> screen) override;

    const menu_item_record* find(int id) const;

    std::vector<menu_item_record> items;
    int max_height = 0;

private:
    platform& platform_;
};

class platform : public native_platform {
public:
    platform();
    ~platform() override;

    std::unique_ptr<native_window> make_window() override;
    std::unique_ptr<native_drawer> make_drawer(native_window& target) override;
    std::unique_ptr<native_ime> make_ime(native_window& target) override;
    std::unique_ptr<native_bitmap> make_bitmap() override;
    std::unique_ptr<native_menu> make_menu() override;
    _vec2<int> cursor_position() override { return cursor_; }
    _vec2<int> screen_dpi() override { return dpi_; }
    // The monitor that overlaps the rectangle most, else the one closest to it.
    ivec4 monitor_rect(const ivec4& device_rect) override;
    void set_cursor(cursor shape) override { cursor_shape = shape; }
    // No keyboard here: every key is up (tests give the keyboard a key source instead).
    bool is_key_down(int) override { return false; }
    // Scripted: the name kept under the key data, else none.
    std::string key_name(std::uint32_t key_data) override;
    bool set_clipboard_text(std::u16string_view text) override;
    std::optional<std::u16string> get_clipboard_text() override;
    void beep() override { ++beeps; }
    // Throws kd_exception when the queue is empty and nothing is left to paint: a modal loop
    // would wait for ever.
    bool pump_message(native_ime* ime) override;

    // The screen DPI for windows created from now on (and for the mouse).
    void set_screen_dpi(int dpi) { dpi_ = {dpi, dpi}; }
    // The pointer on the screen in device pixels.
    void set_cursor_position(_vec2<int> screen) { cursor_ = screen; }
    // The pointer at a point of a window's client area, given in 96-DPI units.
    void place_cursor(window& w, _vec2<int> client);

    // Input messages for a window, delivered through window::process_event in order.
    void post_event(window& w, event_type type, std::uint64_t parameter = 0);
    // Moves the pointer to a client point and posts a mouse move.
    void post_mouse_move(window& w, _vec2<int> client);
    void post_mouse_down(window& w, _vec2<int> client, int button = 0);
    void post_mouse_up(window& w, _vec2<int> client, int button = 0);
    void post_double_click(window& w, _vec2<int> client, int button = 0);
    void post_wheel(window& w, _vec2<int> client, double distance);
    // Key down (8 then 9) and key up (10); the key data rides in the high bits of 9.
    void post_key(window& w, int virtual_key, std::uint32_t key_data = 1);
    void post_char(window& w, char16_t unit);
    // The system's close message (a close request, not forced).
    void post_close(window& w);
    // Any code, run when its turn in the queue comes.
    void post_task(std::function<void()> task);
    // The thread's quit message.
    void post_quit();
    bool quit_posted() const { return quit_posted_; }

    // Dispatches queued messages until the queue is empty, then paints what is pending.
    void dispatch_all();
    // Moves virtual time forward, ticking every due timer in time order (each tick is
    // dispatched before the next is due).
    void advance_time(std::uint32_t ms);
    std::uint64_t now() const { return now_; }
    bool timer_running(const native_window& w, std::uint32_t native_id) const;
    std::uint32_t timer_interval(const native_window& w, std::uint32_t native_id) const;

    // The monitors' whole rectangles in device pixels; the first is the primary one.
    std::vector<ivec4> monitors{{0, 0, 1920, 1080}};
    // Scripted popup-menu answers, one per show (-1 when none is left).
    std::deque<int> menu_answers;
    // The last popup menu shown: where and how many items.
    _vec2<int> last_menu_position{0, 0};
    int menus_shown = 0;
    // Clipboard.
    std::optional<std::u16string> clipboard_text;
    bool clipboard_unavailable = false;
    struct clip_image {
        _vec2<int> size;
        std::vector<std::uint8_t> bgra;
    };
    std::optional<clip_image> clipboard_image;
    cursor cursor_shape = cursor_arrow;
    int beeps = 0;
    // The names key_name answers, by key data.
    std::unordered_map<std::uint32_t, std::string> key_names;
    headless_window* focused_window = nullptr;
    // Every live window, creation order.
    std::vector<headless_window*> windows;

private:
    friend class headless_window;
    friend class headless_bitmap;

    struct message {
        headless_window* target = nullptr;
        enum kind { input, tick, close_request, task, quit } what = input;
        event_type type = event_type::mouse_up;
        std::uint64_t parameter = 0;
        std::uint32_t timer_id = 0;
        std::function<void()> run;
    };
    struct system_timer {
        headless_window* target;
        std::uint32_t native_id;
        std::uint32_t interval;
        std::uint64_t due;
    };

    void post(message m) { queue_.push_back(std::move(m)); }
    // A task dropped when its window goes away first.
    void post_window_task(headless_window* target, std::function<void()> task);
    void dispatch(message& m, native_ime* ime);
    bool paint_pending();
    void forget(headless_window* w);
    headless_window& native_of(window& w);

    std::deque<message> queue_;
    std::vector<system_timer> timers_;
    std::uint64_t now_ = 0;
    bool quit_posted_ = false;
    _vec2<int> cursor_{0, 0};
    _vec2<int> dpi_{96, 96};
    native_platform* previous_ = nullptr;
};

}  // namespace kdsdk::ui::headless
