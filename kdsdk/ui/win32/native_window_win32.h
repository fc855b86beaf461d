#pragma once
// The Win32 native window: one system window per toolkit window, converting between the
// toolkit's 96-DPI units and device pixels with the DPI read at creation, and turning the
// window's messages into toolkit events.

#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>

#include "kdsdk/ui/native_window.h"

namespace kdsdk::ui::win32 {

// The Win32 styles the toolkit's style flags stand for.
struct window_styles {
    DWORD style = 0;
    DWORD ex_style = 0;
    // Frameless and resizable: resized from a band along the edges.
    bool edge_resize = false;
};
window_styles styles_from_flags(std::uint16_t flags);

// The hit-test answer for a screen point over an edge-resizable window whose resize band is
// `band` device pixels wide.
LRESULT edge_hit_test(const RECT& window_rect, POINT screen, int band);

// `name`, with "0" appended while the module already has a window class of that name (another
// copy of the toolkit loaded into the same process).
std::wstring free_class_name(HINSTANCE module, std::wstring name);
// The name the toolkit's window class was registered under; empty before the first window.
std::wstring window_class_name();

class drop_target;

class win32_window : public native_window {
public:
    // Initialises OLE for the thread (through the drop target).
    win32_window();
    ~win32_window() override;

    void create(native_window* parent, window* owner, const ivec4& rect, std::uint16_t flags) override;
    void set_title(std::string_view utf8) override;
    void set_rect(const ivec4& rect) override;
    ivec4 get_client_rect() const override;
    void center_window() override;
    void show(bool visible) override;
    void show_no_focus() override;
    void begin_modal() override;
    void end_modal() override;
    void capture_mouse() override;
    void release_mouse() override;
    void update_rect(const ivec4& ltrb) override;
    void flush_updates() override;
    _vec2<int> screen_to_client(_vec2<int> screen) const override;
    ivec4 get_frame_rect() const override;
    void move_frame_to(_vec2<int> device_top_left) override;
    // The handle is an HWND; its DPI is the screen's.
    void attach_system_window(void* handle) override;
    // A layered window with that alpha (WS_EX_LAYERED, LWA_ALPHA); 255 makes it plain again.
    void set_constant_alpha(std::uint8_t alpha) override;
    void bring_to_front() override;

    HWND hwnd() const { return hwnd_; }
    void* native_handle() const override { return hwnd_; }
    DWORD style() const { return styles_.style; }
    DWORD ex_style() const { return styles_.ex_style; }
    bool edge_resize() const { return styles_.edge_resize; }

    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    void start_system_timer(std::uint32_t native_id, std::uint32_t interval_ms) override;
    void stop_system_timer(std::uint32_t native_id) override;
    void release_owner() override;
    void hide_if_visible() override;

private:
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void paint();
    void fill_min_max_info(MINMAXINFO& info) const;
    // The platform owner, or null when there is none or it is the desktop.
    HWND system_owner() const;
    int to_device_x(int v) const { return MulDiv(v, dpi_x_, 96); }
    int to_device_y(int v) const { return MulDiv(v, dpi_y_, 96); }

    // Constructed with the window, registered by create, revoked before the window goes.
    std::unique_ptr<drop_target> drop_target_;
    HWND hwnd_ = nullptr;
    window_styles styles_;
    // Between begin_modal and the end of the run: the modal loop reports hiding itself.
    bool modal_run_ = false;
};

}  // namespace kdsdk::ui::win32
