// The gallery window's commands on the Win32 backend, driven with the real pointer, button and
// keys (SetCursorPos and SendInput under Xvfb): a tile's delete button destroys its own tile
// from inside its handler and the window goes on; Copy puts the image on the clipboard as a
// DIB; captures dragged from the column land in another program's drop target, with the ghost
// beside the pointer all the way. "gallery_drag.png" in the working folder shows the ghost.

#include <gtest/gtest.h>

#include <windows.h>

#include <ole2.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kdsdk/tests/support/child_process.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/real_input.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "plugin/gallery/tests/gallery_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::GalleryPopupWindow;
using quorix::GalleryThumbnail;

class GalleryWindowOnWin32 : public platform_test, protected qx_gallery_test::gallery_files {
protected:
    GalleryWindowOnWin32() {
        ole_ = OleInitialize(nullptr);
        move_pointer({0, 0});
        for (int i = 0; i < 3; ++i) {
            capture("c" + std::to_string(i) + ".png",
                    qx_gallery_test::png_bytes(320 + 32 * i, 180, 40, 40 + 80 * i, 200), qx_gallery_test::t0 + 10 - i);
        }
        gallery = std::make_unique<GalleryPopupWindow>(nullptr, &schemes[0], &settings);
        gallery->show_gallery(&schemes[0]);
        SetForegroundWindow(hwnd(*gallery));
        pump(300);
    }
    ~GalleryWindowOnWin32() override {
        send_mouse(MOUSEEVENTF_LEFTUP);
        gallery.reset();
        if (SUCCEEDED(ole_)) OleUninitialize();
    }

    GalleryThumbnail* tile(int i) { return gallery->tiles_in_order().at(static_cast<std::size_t>(i)); }
    // A point of a widget on the screen in pixels.
    POINT on_screen(const widget& w, int dx, int dy) {
        const kdsdk::_vec2<int> at = qx_gallery_test::in_window(w);
        POINT p{at.x + dx, at.y + dy};
        ClientToScreen(hwnd(*gallery), &p);
        return p;
    }
    POINT middle_of(const widget& w) { return on_screen(w, w.rect().w / 2, w.rect().h / 2); }
    void click(POINT p) {
        move_pointer(p);
        pump(100);
        send_mouse(MOUSEEVENTF_LEFTDOWN);
        pump(50);
        send_mouse(MOUSEEVENTF_LEFTUP);
        pump(200);
    }
    std::vector<std::string> names() { return qx_gallery_test::tile_names(*gallery); }
    std::vector<std::string> selected() {
        std::vector<std::string> out;
        for (const GalleryThumbnail* t : gallery->selection()) out.push_back(t->path().filename().to_string());
        return out;
    }

    HRESULT ole_ = E_FAIL;
    std::unique_ptr<GalleryPopupWindow> gallery;
};

using GalleryWindowOnDesktop = GalleryWindowOnWin32;

TEST_F(GalleryWindowOnDesktop, TileDeleteButtonDestroysItsTileAndTheWindowGoesOn) {
    ASSERT_EQ(names(), (std::vector<std::string>{"c0.png", "c1.png", "c2.png"}));
    GalleryThumbnail* doomed = tile(1);
    // Into the tile from beside it, as a hand moves.
    const POINT over = middle_of(*doomed);
    for (int dx : {-40, -20, 0}) {
        move_pointer({over.x + dx, over.y});
        pump(100);
    }
    ASSERT_TRUE(doomed->delete_button().is_visible()) << "the pointer over the tile shows its delete button";

    // The question comes up inside the button's own handler; a hand answers it with Enter.
    std::atomic<bool> asked{false};
    std::atomic<bool> stop{false};
    std::thread hand([&] {
        for (int i = 0; i < 200 && !stop; ++i) {
            if (HWND q = FindWindowW(nullptr, L"Delete?"); q && IsWindowVisible(q)) {
                asked = true;
                Sleep(200);
                SetForegroundWindow(q);
                send_key(VK_RETURN, true);
                send_key(VK_RETURN, false);
                return;
            }
            Sleep(25);
        }
    });
    click(middle_of(doomed->delete_button()));
    pump(300);
    stop = true;
    hand.join();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(std::filesystem::exists(dir.at("capture/c1.png")));
    EXPECT_EQ(names(), (std::vector<std::string>{"c0.png", "c2.png"}));
    EXPECT_EQ(selected(), std::vector<std::string>{"c2.png"});

    // The window goes on: a click selects, a key moves, it paints.
    click(middle_of(*tile(0)));
    EXPECT_EQ(selected(), std::vector<std::string>{"c0.png"});
    send_key(VK_DOWN, true);
    send_key(VK_DOWN, false);
    pump(200);
    EXPECT_EQ(selected(), std::vector<std::string>{"c2.png"});
    RECT r;
    GetWindowRect(hwnd(*gallery), &r);
    const screen_capture shot = capture_when(r, [](const screen_capture&) { return true; });
    EXPECT_NE(shot.at(r.left + 480, r.top + 20), 0u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(GalleryWindowOnDesktop, CopyPutsTheImageOnTheClipboardAsADib) {
    click(middle_of(*tile(2)));
    ASSERT_EQ(selected(), std::vector<std::string>{"c2.png"});
    ASSERT_TRUE(gallery->copy_button.is_visible());
    click(middle_of(gallery->copy_button));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 384);
    EXPECT_EQ(std::abs(header->biHeight), 180);
    EXPECT_EQ(header->biBitCount, 32);
    GlobalUnlock(data);
    CloseClipboard();
}

TEST_F(GalleryWindowOnDesktop, DraggedCapturesLandInAnotherProgramWithTheGhostBesideThePointer) {
    const std::filesystem::path report = dir.at("report.txt");
    auto probe = qx_test::child_process::start_sibling("quorix_drop_probe",
                                                       {qx_test::utf8_of(report), "1200", "300", "300", "300"});
    ASSERT_TRUE(probe);
    std::filesystem::path ready = report;
    ready += ".ready";
    for (int i = 0; i < 200 && !std::filesystem::exists(ready); ++i) pump(50);
    ASSERT_TRUE(std::filesystem::exists(ready));
    SetForegroundWindow(hwnd(*gallery));
    pump(200);

    // Ctrl+A selects all three (a Ctrl held through SendInput does not survive the pointer
    // moving under Wine, whose X11 driver takes the modifiers from the X server again, so a
    // Ctrl+click cannot be driven here); a plain press on one of them keeps all three.
    click(middle_of(*tile(1)));
    send_key(VK_CONTROL, true);
    send_key('A', true);
    send_key('A', false);
    send_key(VK_CONTROL, false);
    pump(200);
    const std::vector<std::string> all = {"c0.png", "c1.png", "c2.png"};
    ASSERT_EQ(selected(), all);

    const POINT from = middle_of(*tile(0));
    const POINT to{1350, 450};
    struct sample {
        POINT cursor;
        RECT ghost;
        bool visible;
        std::uint32_t centre = 0;
    };
    std::vector<sample> samples;
    RECT shot_rect{};
    std::unique_ptr<screen_capture> shot;
    move_pointer(from);
    pump(100);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    std::atomic<bool> done{false};
    std::thread hand([&] {
        Sleep(300);
        for (int i = 1; i <= 12; ++i) {
            const POINT p{from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12};
            move_pointer(p);
            Sleep(150);  // the ghost follows on the gallery's 50 ms timer
            HWND ghost = FindWindowW(nullptr, L"Thumbnail");
            sample s{p, {}, ghost && IsWindowVisible(ghost)};
            if (ghost) {
                GetWindowRect(ghost, &s.ghost);
                s.centre = screen_capture(s.ghost).at(s.ghost.left + 50, s.ghost.top + 50);
            }
            samples.push_back(s);
            if (i == 6 && ghost) {
                shot_rect = {s.ghost.left - 40, s.ghost.top - 40, s.ghost.right + 40, s.ghost.bottom + 40};
                shot = std::make_unique<screen_capture>(shot_rect);
            }
        }
        Sleep(300);
        send_mouse(MOUSEEVENTF_LEFTUP);
        for (int i = 0; i < 100 && !done; ++i) Sleep(50);
        if (!done) {
            send_key(VK_ESCAPE, true);
            send_key(VK_ESCAPE, false);
        }
    });
    // The gallery's own handlers start the drag from the tile's mouse move; the test's thread
    // just runs the messages until the drop is reported.
    for (int i = 0; i < 200 && !std::filesystem::exists(report); ++i) pump(50);
    done = true;
    hand.join();
    pump(200);

    std::ifstream in(report, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<std::string> want = {"effects 1", "keys 0"};
    for (const std::string& n : all) want.push_back(dir.path("capture/" + n).to_string());
    EXPECT_EQ(lines, want);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::filesystem::exists(dir.at("capture/c" + std::to_string(i) + ".png")));
    EXPECT_EQ(selected(), all) << "a drag leaves the selection alone";
    EXPECT_EQ(gallery->drag_ghost().ghost_tile(), tile(0));
    EXPECT_EQ(gallery->drag_ghost().count(), 3u);
    EXPECT_EQ(gallery->dragged_tile(), nullptr);
    HWND ghost = FindWindowW(nullptr, L"Thumbnail");
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(IsWindowVisible(ghost)) << "hidden after the drop";

    // Once the drag ran, the ghost stood 4 units right of and 104 units above the pointer.
    int checked = 0;
    for (std::size_t i = 2; i < samples.size(); ++i) {  // the first steps start the drag
        const sample& s = samples[i];
        EXPECT_TRUE(s.visible);
        EXPECT_EQ(s.ghost.left, s.cursor.x + 4);
        EXPECT_EQ(s.ghost.top, s.cursor.y - 104);
        EXPECT_EQ(s.ghost.right - s.ghost.left, 100);
        // The dragged tile's image on the screen, above the gallery and the other program's
        // window (Wine without a compositor draws a layered window opaque; its half opacity is
        // checked through the window's attributes).
        EXPECT_EQ(s.centre, 0x2828C8u) << s.cursor.x;
        ++checked;
    }
    EXPECT_GE(checked, 8);
    if (shot) save_png(*shot, shot_rect, "gallery_drag.png");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
