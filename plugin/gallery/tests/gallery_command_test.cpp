// The gallery reached from the palette on the headless backend: command 3 makes it once and
// shows it in the palette's scheme, and a screenshot taken while it is visible
// adds the new capture's tile at the top; what the gallery shows reaches the core's trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/headless/headless.h"
#include "plugin/gallery/tests/gallery_fixture.h"
#include "plugin/palette/effects_popup_window.h"

namespace {

namespace ui = kdsdk::ui;
using qx_gallery_test::png_bytes;
using qx_gallery_test::t0;
using qx_gallery_test::tile_names;
using quorix::EffectsPopupWindow;
using quorix::GalleryPopupWindow;

class GalleryCommand : public ::testing::Test, protected qx_gallery_test::gallery_files {
protected:
    GalleryCommand() {
        dir.folder("local/Keldane");
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, qx_test::kd(dir.folder("common")));
        ui::keyboard::set_key_source([](int) { return false; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
        palette = std::make_unique<EffectsPopupWindow>(parent, &settings);
        // The core's part of a screenshot: the frame lands in the capture folder at once.
        ui::event_manager::instance()->add_event(
            palette.get(), &core, ui::event_type::capture_request, [this](const ui::event_info& e) {
                if (e.parameter != quorix::capture_request_folder) return;
                ++shots;
                capture("shot" + std::to_string(shots) + ".png", png_bytes(64, 36), t0 + 100 + shots);
            });
    }
    ~GalleryCommand() override {
        palette.reset();
        ui::keyboard::set_key_source(nullptr);
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
    }

    ui::headless::platform host;
    ui::window parent;
    ui::event_object core;
    int shots = 0;
    std::unique_ptr<EffectsPopupWindow> palette;
};

TEST_F(GalleryCommand, CommandThreeMakesTheGalleryOnceAndShowsIt) {
    capture("a.png", png_bytes(64, 36), t0 + 1);
    EXPECT_EQ(palette->gallery(), nullptr);
    EXPECT_EQ(palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery), -1);
    GalleryPopupWindow* g = palette->gallery();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->native().is_shown());
    EXPECT_EQ(g->scheme(), palette->color_scheme());
    EXPECT_EQ(tile_names(*g), (std::vector<std::string>{"a.png"}));
    // Owned by the palette's owner, the host's window.
    EXPECT_EQ(g->owner(), &parent);

    g->show(false);
    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
    EXPECT_EQ(palette->gallery(), g);
    EXPECT_TRUE(g->native().is_shown());
}

TEST_F(GalleryCommand, ScreenshotWhileTheGalleryIsVisibleAddsItsTile) {
    capture("a.png", png_bytes(64, 36), t0 + 1);
    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
    GalleryPopupWindow& g = *palette->gallery();
    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_screenshot);
    EXPECT_EQ(tile_names(g), (std::vector<std::string>{"shot1.png", "a.png"}));
    ASSERT_EQ(g.selection().size(), 1u);
    EXPECT_EQ(g.selection()[0]->path().filename().to_string(), "shot1.png");

    // Hidden, it does not rescan; the next show does.
    g.show(false);
    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_screenshot);
    EXPECT_EQ(g.thumbnails().size(), 2u);
    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
    EXPECT_EQ(tile_names(g), (std::vector<std::string>{"shot2.png", "shot1.png", "a.png"}));
}

TEST_F(GalleryCommand, WhatTheGalleryShowsIsTracedOncePerChangeAfterItsFirstShow) {
    std::vector<std::string> lines;
    palette->set_gallery_observer([&](const std::string& line) { lines.push_back(line); });
    capture("a.png", png_bytes(64, 36), t0 + 1);
    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
    GalleryPopupWindow& g = *palette->gallery();
    const kdsdk::ivec4 f = g.native().get_frame_rect();
    const std::string shown = "gallery shown, " + std::to_string(f.w) + " x " + std::to_string(f.h) + " at (" +
                              std::to_string(f.x) + ", " + std::to_string(f.y) + ")";
    // The scan before the first show says nothing of a hidden gallery.
    EXPECT_EQ(lines, (std::vector<std::string>{shown + ", 1 image: [a.png]"}));

    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_screenshot);
    g.show(false);
    // A second hide changes nothing and says nothing.
    g.show(false);
    EXPECT_EQ(lines, (std::vector<std::string>{shown + ", 1 image: [a.png]", shown + ", 2 images: [shot1.png], a.png",
                                               "gallery hidden"}));

    // Past ten names the line counts the rest.
    for (int i = 0; i < 11; ++i) capture("b" + std::to_string(i) + ".png", png_bytes(64, 36), t0 + 200 + i);
    lines.clear();
    palette->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], shown +
                            ", 13 images: [b10.png], b9.png, b8.png, b7.png, b6.png, b5.png, b4.png, b3.png, "
                            "b2.png, b1.png, ... 3 more");
}

}  // namespace
