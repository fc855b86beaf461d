#pragma once
// PLACEHOLDERS of the Win32 backend, to be replaced by the WIC bitmap, the popup menu and
// the clipboard bodies: they exist only so the platform links. A placeholder bitmap never
// loads, a placeholder menu is dismissed at once, the clipboard cannot be opened.

#include "kdsdk/ui/native_bitmap.h"
#include "kdsdk/ui/native_menu.h"

namespace kdsdk::ui::win32 {

class win32_bitmap : public native_bitmap {
public:
    void create(_vec2<int> size, int format) override;
    bool load_image(const std::uint8_t* data, std::size_t size, float scale) override;
    bool load_image(const file_path& path) override;
    bool is_loaded() const override { return false; }
    _vec2<int> pixel_size() const override { return {0, 0}; }
    float scale() const override { return 1.0f; }
    void unload() override {}
    pixel_lock lock_pixels() override;
    void unlock_pixels(const pixel_lock& lock) override {}
    bool save_to_file(const file_path& path, int format) override { return false; }
    std::vector<std::uint8_t> encode_png_to_memory() override { return {}; }
    bool copy_to_clipboard() override { return false; }
};

class win32_menu : public native_menu {
public:
    void add_item(int id, int parent_id, std::string_view utf8) override {}
    void add_separator(int id) override {}
    void enable_item(int id, bool enabled) override {}
    void check_item(int id) override {}
    void set_max_height(int pixels) override {}
    int show(native_window& owner, _vec2<int> screen) override { return -1; }
};

}  // namespace kdsdk::ui::win32
