// The capture gallery's road through the simulated host: Shift+F5 in the palette saves the
// frame into the capture folder, F5 shows the gallery with the new capture's tile on top and
// selected, a screenshot from the panel reloads the visible gallery, and Escape hides it. The
// tiles are read back from the screen.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/images/png_writer.h"
#include "plugin/palette/effects_settings.h"
#include "tools/aesim/frame_source.h"
#include "tools/aesim/host.h"
#include "tools/aesim/script_engine.h"
#include "tools/aesim/tests/road_support.h"

namespace {

using road::dump;

constexpr const wchar_t* gallery_title = L"Quorix Image Gallery";

struct rgb {
    int r, g, b;
};
// The composition's frame: its top half one colour, its bottom half another; the capture that
// was there before is a third.
constexpr rgb top_colour{230, 120, 20}, bottom_colour{20, 90, 200}, older_colour{40, 170, 60};

// A PNG of w x h whose rows above split are one colour and the rest another.
std::string png_file(int w, int h, int split, rgb above, rgb below) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const rgb c = y < split ? above : below;
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = 255;
        }
    }
    const std::vector<std::uint8_t> png = kdsdk::ui::encode_png(w, h, true, rgba.data());
    return std::string(png.begin(), png.end());
}

std::string utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

class GalleryRoad : public road::host_fixture {
protected:
    void SetUp() override {
        host_fixture::SetUp();
        std::filesystem::create_directories(captures_);
        qx_test::write_text(work_ / L"frame.png", png_file(320, 180, 90, top_colour, bottom_colour));
        qx_test::write_text(captures_ / L"older.png", png_file(64, 36, 36, older_colour, older_colour));
        std::filesystem::last_write_time(captures_ / L"older.png",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        // The user's settings name the test's own capture folder.
        quorix::EffectsSettings settings;
        settings.capture_folder = utf8(captures_);
        ASSERT_TRUE(
            quorix::save_settings_file(settings, {}, {}, {}, kdsdk::file_path(utf8(road::user_folder())), false));
    }
    aesim::host_config project() {
        aesim::host_config c;
        c.project_name = "Road.aep";
        c.compositions = {{"Main Comp", {{"Title", "", AEGP_ObjectType_TEXT}}}};
        c.compositions[0].width = 320;
        c.compositions[0].height = 180;
        c.compositions[0].frame_png = utf8(work_ / L"frame.png");
        c.active_item = 0;
        c.selected_layer = 0;
        return c;
    }
    // The traces that start with prefix, without the plug-in's "Quorix: ".
    std::vector<std::string> traced(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& t : h().traces()) {
            if (t.rfind("Quorix: " + prefix, 0) == 0) out.push_back(t.substr(8));
        }
        return out;
    }
    // The file names the captures were saved under, in order.
    std::vector<std::string> saved_captures() {
        std::vector<std::string> names;
        for (const std::string& line : traced("capture: saved "))
            names.push_back(utf8(std::filesystem::path(line.substr(15)).filename()));
        return names;
    }
    // The gallery's window as the screen shows it, saved beside the tests for a look.
    std::optional<aesim::png_pixels> shoot(HWND gallery, const wchar_t* name) {
        const std::filesystem::path file = qx_test::program_folder() / name;
        if (!h().save_screenshot(file.wstring(), gallery)) return std::nullopt;
        return aesim::read_png(file.wstring());
    }

    const std::filesystem::path work_ = dir_.root();
    const std::filesystem::path captures_ = work_ / L"Capture";
};

bool looks_like(const aesim::png_pixels& shot, int x, int y, rgb want) {
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return false;
    const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
    auto close = [](int a, int b) { return a - b <= 8 && b - a <= 8; };
    return close(p[0], want.r) && close(p[1], want.g) && close(p[2], want.b);
}

using GalleryRoadOnDesktop = GalleryRoad;

TEST_F(GalleryRoadOnDesktop, AScreenshotFromThePaletteThenF5ShowsItsTileOnTopAndAPanelScreenshotAddsAnother) {
    start(project());
    h().move_mouse({700, 500});
    shortcut();
    ASSERT_TRUE(palette()) << dump(h());
    h().wait(400);

    // Shift+F5: the frame goes into the capture folder; the palette stays.
    h().set_keys({VK_LSHIFT});
    h().press_keys({VK_F5});
    h().set_keys({});
    const std::vector<std::string> first = saved_captures();
    ASSERT_EQ(first.size(), 1u) << dump(h());
    EXPECT_TRUE(std::filesystem::exists(captures_ / first[0]));
    EXPECT_FALSE(h().find_window(gallery_title));

    // F5: the gallery, the new capture first and selected, the older one below it.
    h().press_keys({VK_F5});
    HWND gallery = h().find_window(gallery_title);
    ASSERT_TRUE(gallery) << dump(h());
    RECT r{};
    GetWindowRect(gallery, &r);
    EXPECT_EQ(r.right - r.left, 960);
    EXPECT_EQ(r.bottom - r.top, 540);
    const std::string shown =
        "gallery shown, 960 x 540 at (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")";
    ASSERT_FALSE(traced("gallery ").empty()) << dump(h());
    EXPECT_EQ(traced("gallery ").back(), shown + ", 2 images: [" + first[0] + "], older.png");

    // The tiles, read back: the list's column starts at (8, 40) inside the window, its tiles
    // 216 x 121 (a quarter of the split, less the scroll bar), 9 units apart. The capture's
    // tile shows both halves of the frame; the older capture's tile lies below it.
    h().wait(300);
    const std::optional<aesim::png_pixels> shot = shoot(gallery, L"gallery_road.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(looks_like(*shot, 8 + 100, 40 + 25, top_colour));
    EXPECT_TRUE(looks_like(*shot, 8 + 100, 40 + 95, bottom_colour));
    EXPECT_TRUE(looks_like(*shot, 8 + 100, 40 + 121 + 9 + 60, older_colour));

    // A screenshot from the panel while the gallery shows: it reloads with the new tile on top.
    // A second later, so that the two captures' times differ.
    h().wait(1100);
    aesim::script_value word;
    word.type = 4;
    word.text = "screenshot";
    const aesim::script_answer answer = aesim::call_external(road::plugin_path(), "execute", {word});
    ASSERT_TRUE(answer.failure.empty()) << answer.failure;
    const std::vector<std::string> both = saved_captures();
    ASSERT_EQ(both.size(), 2u) << dump(h());
    EXPECT_EQ(traced("gallery ").back(), shown + ", 3 images: [" + both[1] + "], " + first[0] + ", older.png");
    h().wait(300);
    const std::optional<aesim::png_pixels> again = shoot(gallery, L"gallery_road_reloaded.png");
    ASSERT_TRUE(again);
    EXPECT_TRUE(looks_like(*again, 8 + 100, 40 + 25, top_colour));
    EXPECT_TRUE(looks_like(*again, 8 + 100, 40 + 121 + 9 + 25, top_colour));
    EXPECT_TRUE(looks_like(*again, 8 + 100, 40 + 2 * (121 + 9) + 60, older_colour));

    // Escape in the gallery hides it.
    h().press_keys({VK_ESCAPE});
    EXPECT_FALSE(IsWindowVisible(gallery));
    EXPECT_EQ(traced("gallery ").back(), "gallery hidden");
}

}  // namespace
