// The gallery's commands on the Win32 backend: several captures exported as JPG on the thread
// pool's workers (the system's imaging set up on each), every output decoding.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kdsdk/thread_pool.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "plugin/gallery/gallery_export.h"
#include "plugin/gallery/gallery_thumbnail_drag.h"
#include "plugin/gallery/tests/gallery_fixture.h"
#include "plugin/gallery/tests/gallery_shell.h"

namespace kdsdk::ui::win32::testing {
namespace {

using kdsdk::file_path;
using quorix::export_format;

// Runs real exports and a real drag ghost against the Win32 backend. The fixture writes three
// captures of different pixel sizes and keeps their original bytes, so the size of a decoded
// output tells which capture it came from. The export tests set the scripted shell's folder or
// save answer before each run_export call, then decode the files written and compare the sources
// with the kept bytes. The last test reads the ghost's window attributes straight from the system.
_vec2<int> decoded_size(const file_path& p) {
    bitmap b;
    // A missing or undecodable file yields 0 x 0, which matches no expected size, so the caller's
    // comparison fails.
    if (!b.load_image(p)) return {0, 0};
    return b.native().pixel_size();
}

class GalleryActionsOnWin32 : public platform_test, protected qx_gallery_test::gallery_files {
protected:
    GalleryActionsOnWin32() {
        // A real JPG through the imaging component, and a PNG of the same shot's name.
        bitmap jpg;
        const std::vector<std::uint8_t> red = qx_gallery_test::png_bytes(320, 180, 220, 30, 30);
        // EXPECT, not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(jpg.load_image(red.data(), red.size(), 1.0f));
        EXPECT_TRUE(jpg.save_to_file(dir.path("capture/shot.jpg"), image_format_jpeg));
        capture("shot.png", qx_gallery_test::png_bytes(160, 90), qx_gallery_test::t0);
        capture("other.png", qx_gallery_test::png_bytes(64, 64), qx_gallery_test::t0);
        // The order matters: originals runs parallel to sources, index 1 is the JPG, and the names
        // in a batch are numbered in this order.
        for (const char* name : {"shot.png", "shot.jpg", "other.png"}) {
            sources.push_back(dir.path(std::string("capture/") + name));
            originals.push_back(qx_test::read_bytes(dir.at(std::string("capture/") + name)));
        }
        gallery = make_window({100, 100, 960, 540});
    }
    bool sources_untouched() {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (qx_test::read_bytes(qx_test::fs(sources[i])) != originals[i]) return false;
        }
        return true;
    }

    std::vector<file_path> sources;
    std::vector<std::vector<std::uint8_t>> originals;
    std::unique_ptr<window> gallery;
    qx_gallery_test::scripted_shell shell;
};

TEST_F(GalleryActionsOnWin32, SeveralCapturesBecomeJpgFilesOnThePoolsWorkers) {
    // With a single worker the captures could not be encoded side by side, and the test would
    // prove nothing about it.
    ASSERT_GT(kdsdk::thread_pool::instance().worker_count(), 1);
    dir.folder("out");
    shell.folder_answer = dir.path("out");
    EXPECT_EQ(quorix::run_export(*gallery, nullptr, &schemes[0], sources, export_format::jpg), 3u);
    EXPECT_EQ(decoded_size(dir.path("out/shot.jpg")), (_vec2<int>{160, 90}));
    // Both shots want shot.jpg. The PNG comes first and gets it (160 x 90); the JPG capture takes
    // the next free name (320 x 180).
    EXPECT_EQ(decoded_size(dir.path("out/shot (2).jpg")), (_vec2<int>{320, 180}));
    EXPECT_EQ(decoded_size(dir.path("out/other.jpg")), (_vec2<int>{64, 64}));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.at("out"))) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3) << "a temporary file was left behind";

    // Into the capture folder: the JPG capture is read while its namesakes are written.
    shell.folder_answer = dir.path("capture");
    EXPECT_EQ(quorix::run_export(*gallery, nullptr, &schemes[0], sources, export_format::jpg), 3u);
    EXPECT_TRUE(sources_untouched());
    // Here shot.jpg is already taken by a source, so the numbers move up by one: the PNG becomes
    // (2), the JPG capture (3).
    EXPECT_EQ(decoded_size(dir.path("capture/shot (2).jpg")), (_vec2<int>{160, 90}));
    EXPECT_EQ(decoded_size(dir.path("capture/shot (3).jpg")), (_vec2<int>{320, 180}));
    EXPECT_EQ(decoded_size(dir.path("capture/other.jpg")), (_vec2<int>{64, 64}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(GalleryActionsOnWin32, OneCaptureAsPngIsEncodedAgainFromTheJpg) {
    shell.save_answer = dir.path("out.png");
    // A single source asks for a file name through the save dialog rather than for a folder.
    EXPECT_EQ(quorix::run_export(*gallery, nullptr, &schemes[0], {sources[1]}, export_format::png), 1u);
    EXPECT_EQ(shell.calls[0], "save 0 Save to PNG | PNG files (*.png) *.png | 0 shot.png");
    // 320 x 180 shows that the JPG was read, not its 160 x 90 namesake shot.png.
    EXPECT_EQ(decoded_size(dir.path("out.png")), (_vec2<int>{320, 180}));
    // The dialog's answer named the JPG capture itself: it stays, and the copy goes beside it.
    shell.save_answer = sources[1];
    EXPECT_EQ(quorix::run_export(*gallery, nullptr, &schemes[0], {sources[1]}, export_format::jpg), 1u);
    EXPECT_TRUE(sources_untouched());
    EXPECT_EQ(decoded_size(dir.path("capture/shot (2).jpg")), (_vec2<int>{320, 180}));
}

TEST_F(GalleryActionsOnWin32, GhostIsALayeredWindowAtHalfOpacity) {
    quorix::GalleryThumbnailDrag ghost(*gallery);
    HWND h = hwnd(ghost);
    EXPECT_NE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    // This call succeeds only after SetLayeredWindowAttributes was used on the window, so the
    // values below are meaningless if it fails.
    ASSERT_TRUE(GetLayeredWindowAttributes(h, nullptr, &alpha, &flags));
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(alpha, 127);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    EXPECT_EQ(GetWindow(h, GW_OWNER), hwnd(*gallery));
    EXPECT_FALSE(IsWindowVisible(h));
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
