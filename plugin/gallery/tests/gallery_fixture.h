#pragma once
// The gallery on the headless backend: a capture folder and a local data folder of the test's
// own, both colour schemes, and PNG files of chosen sizes and times.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/keyboard.h"
#include "plugin/gallery/gallery_popup_window.h"

namespace qx_gallery_test {

// A PNG of w x h in one colour (R, G, B).
inline std::vector<std::uint8_t> png_bytes(int w, int h, std::uint8_t r = 200, std::uint8_t g = 40,
                                           std::uint8_t b = 40) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return kdsdk::ui::encode_png(w, h, true, rgba.data());
}

// Whole seconds since 1970 for the test files: far from now, so nothing else writes them.
inline constexpr std::int64_t t0 = 1'600'000'000;

// Owns a platform-independent part of the fixture; the backend comes from the test.
class gallery_files {
public:
    gallery_files() {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, qx_test::kd(dir.folder("local")));
        dir.folder("capture");
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        schemes = quorix::build_color_schemes();
    }
    ~gallery_files() { kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {}); }

    // A file in the capture folder with its last-write time.
    kdsdk::file_path capture(const std::string& name, const std::vector<std::uint8_t>& bytes, std::int64_t time) {
        qx_test::write_bytes(dir.at("capture/" + name), bytes);
        const kdsdk::file_path p = dir.path("capture/" + name);
        kdsdk::set_file_dates(p, time, time);
        return p;
    }
    void touch(const std::string& name, std::int64_t time) {
        kdsdk::set_file_dates(dir.path("capture/" + name), time, time);
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    std::vector<quorix::EffectsColorScheme> schemes;
};

// The file names of the tiles in display order.
inline std::vector<std::string> tile_names(const quorix::GalleryPopupWindow& g) {
    std::vector<std::string> names;
    for (const quorix::GalleryThumbnail* t : g.tiles_in_order()) names.push_back(t->path().filename().to_string());
    return names;
}

// A widget's top-left corner in its window's client area.
inline kdsdk::_vec2<int> in_window(const kdsdk::ui::widget& w) {
    kdsdk::_vec2<int> at{0, 0};
    for (const kdsdk::ui::widget* p = &w; p; p = p->parent()) {
        at.x += p->rect().x;
        at.y += p->rect().y;
    }
    return at;
}

// Modifier keys held for the keyboard helper while a test runs: "c" left Ctrl, "C" right Ctrl,
// "s" left Shift, "S" right Shift, "g" AltGr (left Ctrl with right Alt, as the system reports it).
class held_keys {
public:
    held_keys() {
        kdsdk::ui::keyboard::set_key_source([this](int vk) { return down_.count(vk) > 0; });
    }
    ~held_keys() { kdsdk::ui::keyboard::set_key_source(nullptr); }
    held_keys(const held_keys&) = delete;
    held_keys& operator=(const held_keys&) = delete;

    void hold(const std::string& keys) {
        down_.clear();
        for (char k : keys) {
            switch (k) {
            case 'c': down_.insert(0xA2); break;
            case 'C': down_.insert(0xA3); break;
            case 's': down_.insert(0xA0); break;
            case 'S': down_.insert(0xA1); break;
            case 'g': down_.insert({0xA2, 0xA5}); break;
            default: break;
            }
        }
    }

private:
    std::set<int> down_;
};

}  // namespace qx_gallery_test
