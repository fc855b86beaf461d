// The gallery's commands apart from its window, on the headless backend: where exported
// images go and that they decode, the delete question and the reselection after a deletion,
// the context menu, and the question asked modally.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/headless/headless.h"
#include "plugin/gallery/file_drop_list.h"
#include "plugin/gallery/gallery_actions.h"
#include "plugin/gallery/gallery_export.h"
#include "plugin/gallery/gallery_thumbnail_drag.h"
#include "plugin/gallery/thumbnail_cache.h"
#include "plugin/gallery/tests/gallery_fixture.h"
#include "plugin/gallery/tests/gallery_shell.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::file_path;
using qx_gallery_test::png_bytes;
using qx_gallery_test::t0;
using quorix::export_format;

// Directory iteration has no fixed order, so the names are sorted by byte value. A space sorts
// before a full stop, which puts "a (2).png" ahead of "a.png" in the expected lists.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(qx_test::utf8_of(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string colour_of(const kdsdk::vec4& c) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%g %g %g %g", c.r, c.g, c.b, c.a);
    return buf;
}

// The pixel size of an image file as the toolkit decodes it; (0, 0) when it does not.
kdsdk::_vec2<int> decoded_size(const file_path& p) {
    ui::bitmap b;
    if (!b.load_image(p)) return {0, 0};
    return b.native().pixel_size();
}

// The base class is constructed first, so the scratch folders and schemes exist before the window
// is created. Tests set the shell's answers, run a command, then read its recorded calls and the
// files on disk.
class GalleryActions : public ::testing::Test, protected qx_gallery_test::gallery_files {
protected:
    GalleryActions() {
        // No key counts as held, whatever the real keyboard does. The source is state outside the
        // fixture, so the destructor has to take it back before the next test.
        ui::keyboard::set_key_source([](int) { return false; });
        gallery.create("gallery", {100, 100, 960, 540}, 0);
        gallery.show(true);
    }
    ~GalleryActions() override { ui::keyboard::set_key_source(nullptr); }

    file_path in(const std::string& folder, const std::string& name) { return dir.path(folder + "/" + name); }
    std::size_t export_now(const std::vector<file_path>& sources, export_format f) {
        return quorix::run_export(gallery, nullptr, &schemes[0], sources, f);
    }

    // Members are destroyed in reverse order, so the platform exists before the window and goes
    // after it.
    ui::headless::platform host;
    ui::window gallery;
    qx_gallery_test::scripted_shell shell;
};

// None of these files is created, so the destinations have to follow from the source paths, the
// folder and the format alone. The order of the sources matters: an earlier one gets the lower
// number when stems clash.
TEST_F(GalleryActions, SeveralDestinationsStayApartAndNeverLandOnASource) {
    struct row {
        const char* what;
        std::vector<std::string> sources;  // in the capture folder
        const char* folder;                // "capture" or "out"
        export_format format;
        std::vector<std::string> destinations;
    };
    // A name is refused when it equals a source or an earlier destination, regardless of case. In
    // the third row A.PNG gives A.png, which clashes with a.png, then A (2).png, which clashes
    // with a (2).png, and ends as A (3).png. In the last row a (2).png is itself a source, so
    // a.png moves on to a (3).png, while a (2).png gets a number after its whole stem.
    const row rows[] = {
        {"distinct stems", {"b.png", "c.jpg"}, "out", export_format::jpg, {"b.jpg", "c.jpg"}},
        {"one shot as PNG and JPG", {"a.png", "a.jpg"}, "out", export_format::jpg, {"a.jpg", "a (2).jpg"}},
        {"three of one stem",
         {"a.png", "a.jpg", "A.PNG"},
         "out",
         export_format::png,
         {"a.png", "a (2).png", "A (3).png"}},
        {"into the capture folder, same format",
         {"a.png", "b.png"},
         "capture",
         export_format::png,
         {"a (2).png", "b (2).png"}},
        {"into the capture folder, the other format",
         {"a.png", "a.jpg"},
         "capture",
         export_format::jpg,
         {"a (2).jpg", "a (3).jpg"}},
        {"a numbered name that is a source itself",
         {"a.png", "a (2).png"},
         "capture",
         export_format::png,
         {"a (3).png", "a (2) (2).png"}},
    };
    for (const row& r : rows) {
        std::vector<file_path> sources;
        for (const std::string& s : r.sources) sources.push_back(in("capture", s));
        const std::vector<file_path> got = quorix::export_destinations(sources, dir.path(r.folder), r.format);
        std::vector<file_path> want;
        for (const std::string& d : r.destinations) want.push_back(in(r.folder, d));
        EXPECT_EQ(got, want) << r.what;
    }
}

// The dialog's answer is kept as given, even without an extension. Only a match with the source,
// regardless of case, adds a number, and the result keeps the answer's spelling: SHOT.png becomes
// SHOT (2).png although the source is shot.png.
TEST_F(GalleryActions, OneImageWritesTheDialogsAnswerUnlessItIsTheSourceItself) {
    const file_path source = in("capture", "shot.png");
    EXPECT_EQ(quorix::single_export_destination(in("out", "mine.png"), source), in("out", "mine.png"));
    EXPECT_EQ(quorix::single_export_destination(in("out", "noextension"), source), in("out", "noextension"));
    EXPECT_EQ(quorix::single_export_destination(source, source), in("capture", "shot (2).png"));
    EXPECT_EQ(quorix::single_export_destination(in("capture", "SHOT.png"), source), in("capture", "SHOT (2).png"));
}

TEST_F(GalleryActions, OneImageGoesThroughTheSaveDialogAndIsEncodedAgain) {
    // Bytes after the image's end, which a decoder passes over and a copy would keep.
    std::vector<std::uint8_t> original = png_bytes(64, 36, 10, 200, 10);
    for (char c : std::string("trailing")) original.push_back(static_cast<std::uint8_t>(c));
    const file_path source = capture("shot 1.png", original, t0);
    dir.folder("out");

    // Cancelled: nothing written.
    EXPECT_EQ(export_now({source}, export_format::png), 0u);
    ASSERT_EQ(shell.calls.size(), 1u);
    // The suggested name at the end is the source's stem with the extension of the chosen format,
    // so the JPG export below suggests shot 1.jpg.
    EXPECT_EQ(shell.calls[0], "save 0 Save to PNG | PNG files (*.png) *.png | 0 shot 1.png");
    EXPECT_TRUE(names_in(dir.at("out")).empty());

    shell.save_answer = in("out", "copy.png");
    EXPECT_EQ(export_now({source}, export_format::png), 1u);
    EXPECT_EQ(names_in(dir.at("out")), std::vector<std::string>{"copy.png"});
    EXPECT_EQ(decoded_size(in("out", "copy.png")), (kdsdk::_vec2<int>{64, 36}));
    // Decoded and encoded again, not copied.
    EXPECT_EQ(qx_test::read_bytes(dir.at("out/copy.png")).size(), original.size() - 8);

    // The dialog's own answer, even when it names the capture itself: the capture stays.
    shell.save_answer = source;
    EXPECT_EQ(export_now({source}, export_format::png), 1u);
    EXPECT_EQ(qx_test::read_bytes(dir.at("capture/shot 1.png")), original);
    EXPECT_EQ(decoded_size(in("capture", "shot 1 (2).png")), (kdsdk::_vec2<int>{64, 36}));

    shell.save_answer = in("out", "copy.jpg");
    // The result is not checked, because the headless backend cannot encode JPEG; only the
    // dialog's text matters here.
    export_now({source}, export_format::jpg);
    EXPECT_EQ(shell.calls.back(), "save 0 Save to JPG | JPG files (*.jpg) *.jpg | 0 shot 1.jpg");
}

TEST_F(GalleryActions, SeveralImagesGoToTheChosenFolderOnThePool) {
    // a.jpg holds PNG bytes: the headless backend reads what the bytes are, whatever the name.
    const std::vector<std::uint8_t> a_png = png_bytes(40, 20, 200, 0, 0), a_jpg = png_bytes(30, 30, 0, 0, 200);
    // The list's order decides the names: a.png comes first and keeps its name, and a.jpg has the
    // same stem and gets a (2).png. The differing sizes tell which source went where.
    const std::vector<file_path> sources = {capture("a.png", a_png, t0 + 2), capture("a.jpg", a_jpg, t0 + 1),
                                            capture("b.png", png_bytes(20, 10), t0)};
    dir.folder("out");
    // A file already in the folder causes no number unless it is a source, so this one is to be
    // overwritten.
    qx_test::write_bytes(dir.at("out/b.png"), qx_test::text_bytes("an older file"));

    EXPECT_EQ(export_now(sources, export_format::png), 0u);  // folder dialog cancelled
    EXPECT_EQ(shell.calls, std::vector<std::string>{"folder Select Folder []"});
    EXPECT_EQ(shell.parents[0], gallery.native().native_handle());

    shell.folder_answer = dir.path("out");
    EXPECT_EQ(export_now(sources, export_format::png), 3u);
    EXPECT_EQ(names_in(dir.at("out")), (std::vector<std::string>{"a (2).png", "a.png", "b.png"}));
    EXPECT_EQ(decoded_size(in("out", "a.png")), (kdsdk::_vec2<int>{40, 20}));
    EXPECT_EQ(decoded_size(in("out", "a (2).png")), (kdsdk::_vec2<int>{30, 30}));
    EXPECT_EQ(decoded_size(in("out", "b.png")), (kdsdk::_vec2<int>{20, 10}));  // the older file replaced
    EXPECT_EQ(qx_test::read_bytes(dir.at("capture/a.png")), a_png);
    EXPECT_EQ(qx_test::read_bytes(dir.at("capture/a.jpg")), a_jpg);

    // Into the capture folder itself: every source stays as it was.
    shell.folder_answer = dir.path("capture");
    // a.png is a source, so its export becomes a (2).png. For a.jpg both a.png and a (2).png are
    // taken, which leaves a (3).png, and b.png becomes b (2).png. With the three sources that
    // makes six files.
    EXPECT_EQ(export_now(sources, export_format::png), 3u);
    EXPECT_EQ(names_in(dir.at("capture")),
              (std::vector<std::string>{"a (2).png", "a (3).png", "a.jpg", "a.png", "b (2).png", "b.png"}));
    EXPECT_EQ(qx_test::read_bytes(dir.at("capture/a.png")), a_png);
    EXPECT_EQ(decoded_size(in("capture", "a (3).png")), (kdsdk::_vec2<int>{30, 30}));
    // The note came and went.
    for (const ui::headless::headless_window* w : host.windows) EXPECT_NE(w->title(), "") << "a note left behind";
}

TEST_F(GalleryActions, AnImageThatFailsIsSkippedAndLeavesNothingBehind) {
    const std::vector<file_path> sources = {capture("good.png", png_bytes(16, 16), t0),
                                            capture("bad.png", qx_test::text_bytes("no image"), t0 + 1)};
    dir.folder("out");
    shell.folder_answer = dir.path("out");
    // The count covers written images only, and a bad source does not stop the others. The listing
    // would also show a partly written file.
    EXPECT_EQ(export_now(sources, export_format::png), 1u);
    EXPECT_EQ(names_in(dir.at("out")), std::vector<std::string>{"good.png"});
    // The headless backend has no JPEG encoder: the encoding fails after the decoding worked.
    EXPECT_FALSE(quorix::export_image(sources[0], in("out", "good.jpg"), export_format::jpg));
    EXPECT_EQ(names_in(dir.at("out")), std::vector<std::string>{"good.png"});
}

TEST_F(GalleryActions, DeleteQuestionAndTheTileSelectedAfterwards) {
    EXPECT_EQ(quorix::delete_question(1), "Are you sure you want to delete this image?");
    EXPECT_EQ(quorix::delete_question(2), "Are you sure you want to delete these 2 images?");
    EXPECT_EQ(quorix::delete_question(3), "Are you sure you want to delete these 3 images?");
    EXPECT_EQ(quorix::delete_question(150), "Are you sure you want to delete these 150 images?");

    struct row {
        const char* what;
        // first is the position, counted from 0, of the first deleted tile; selected is -1 for
        // none.
        int tiles, first, deleted, selected;
    };
    const row rows[] = {
        {"tiles 2 and 4 of 6: the one that was third", 6, 1, 2, 1},
        {"the last tile: the new last", 6, 5, 1, 4},
        {"the last two: the new last", 6, 4, 2, 3},
        {"the first tile: the new first", 6, 0, 1, 0},
        {"every tile: none", 3, 0, 3, -1},
        {"none of the list's tiles found", 6, 6, 1, 4},
    };
    // Each row agrees with min(first, tiles - deleted - 1). With 6 tiles, first 1 and 2 deleted,
    // the limit is 3 and position 1 stands. With first 5 and 1 deleted the limit 4 wins, and
    // deleting 3 of 3 gives -1.
    for (const row& r : rows) EXPECT_EQ(quorix::reselect_position(r.tiles, r.first, r.deleted), r.selected) << r.what;
}

TEST_F(GalleryActions, TheQuestionIsAskedOverTheGalleryAndOnlyYesDeletes) {
    struct row {
        int key;
        // (0, 0) asks for the question to be centred on the gallery; another point becomes its
        // top-left corner.
        kdsdk::_vec2<int> at;
        bool yes;
    };
    for (const row& r : {row{0x0D, {0, 0}, true}, row{0x1B, {0, 0}, false}, row{0x0D, {700, 300}, true}}) {
        std::string title;
        kdsdk::ivec4 frame;
        // confirm_delete returns only once the question is answered, so the answer is queued
        // beforehand and runs while the question waits. The newest window is then the question,
        // and its title and frame are read before the key closes it.
        host.post_task([&] {
            ui::headless::headless_window* ask = host.windows.back();
            title = ask->title();
            frame = ask->get_frame_rect();
            host.post_event(*ask->owner(), ui::event_type::focus_gained);
            host.post_key(*ask->owner(), r.key);
        });
        EXPECT_EQ(quorix::confirm_delete(gallery, &schemes[0], 2, r.at), r.yes);
        EXPECT_EQ(title, "Delete?");
        if (r.at.x == 0) {
            EXPECT_EQ(frame, (kdsdk::ivec4{100 + (960 - 320) / 2, 100 + (540 - 90) / 2, 320, 90}));
        } else {
            EXPECT_EQ(frame, (kdsdk::ivec4{700, 300, 320, 90}));
        }
    }
}

TEST_F(GalleryActions, ContextMenuItemsAndWhatIsGreyed) {
    const std::vector<std::pair<int, std::string>> order = {
        {3, "Copy to Clipboard"}, {5, "Save to PNG"}, {4, "Save to JPG"}, {7, "Delete"}, {8, ""},
        {9, "Open in Explorer"}};
    struct row {
        const char* what;
        quorix::gallery_menu_mode mode;
        std::size_t selected;
        bool bitmap;
        std::string enabled;  // copy, png, jpg, delete, reveal
    };
    // In the tile rows copying and revealing need exactly one selected image, saving and deleting
    // at least one. In the cell rows the number selected does not count: everything but revealing
    // follows the bitmap.
    const row rows[] = {
        {"tile, one selected", quorix::gallery_menu_mode::tile, 1, true, "11111"},
        {"tile, two selected", quorix::gallery_menu_mode::tile, 2, false, "01110"},
        {"tile, none selected", quorix::gallery_menu_mode::tile, 0, false, "00000"},
        {"cell with its image", quorix::gallery_menu_mode::cell, 3, true, "11111"},
        {"cell without an image", quorix::gallery_menu_mode::cell, 1, false, "00001"},
    };
    for (const row& r : rows) {
        auto menu = ui::popup_menu::create();
        quorix::fill_gallery_menu(*menu, r.mode, r.selected, r.bitmap);
        const auto& items = static_cast<ui::headless::headless_menu&>(menu->native()).items;
        ASSERT_EQ(items.size(), order.size()) << r.what;
        std::string enabled;
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].id, order[i].first) << r.what;
            EXPECT_EQ(items[i].text, order[i].second) << r.what;
            EXPECT_EQ(items[i].separator, order[i].second.empty()) << r.what;
            // The separator adds no digit, so six items give five digits.
            if (!items[i].separator) enabled += items[i].enabled ? '1' : '0';
        }
        EXPECT_EQ(enabled, r.enabled) << r.what;
    }
}

TEST_F(GalleryActions, DraggedFileListLayout) {
    const std::vector<file_path> paths = {file_path("/c/x.png"), file_path("/c/\xc3\xa9t\xc3\xa9 \xe6\x9d\xb1.jpg")};
    const std::vector<std::uint8_t> block = quorix::file_drop_block(paths, {1234, -5});
    // Five 32-bit values, low byte first, make up the 20 bytes. The point follows the first value:
    // 1234 is 0x04D2 and gives D2 04, and -5 in two's complement gives FB FF FF FF.
    std::vector<std::uint8_t> want = {20, 0, 0, 0, 0xD2, 0x04, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0};
    for (const file_path& p : paths) {
        for (char16_t c : kdsdk::utf8_to_utf16(p.to_string())) {
            want.push_back(static_cast<std::uint8_t>(c));
            want.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        want.insert(want.end(), {0, 0});
    }
    want.insert(want.end(), {0, 0});
    EXPECT_EQ(block, want);
    // 20 + 18 + 26 + 2 = 66 bytes. The second name has 16 UTF-8 bytes but only 12 UTF-16 units.
    EXPECT_EQ(block.size(), 20u + 2 * (8 + 1) + 2 * (12 + 1) + 2);
    // No files: the header and the list's closing 0.
    EXPECT_EQ(quorix::file_drop_block({}, {0, 0}).size(), 22u);
}

bool has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(GalleryActions, GhostStandsBesideThePressAndFollowsThePointer) {
    quorix::GalleryThumbnailDrag ghost(gallery);
    auto& native = static_cast<ui::headless::headless_window&>(ghost.native());
    EXPECT_EQ(native.title(), "Thumbnail");
    EXPECT_EQ(native.flags(), 0x47);
    EXPECT_EQ(native.parent(), &static_cast<ui::headless::headless_window&>(gallery.native()));
    EXPECT_FALSE(native.visible());

    kdsdk::make_dir(quorix::thumbnail_cache_path().stem());
    kdsdk::blob_cache cache;
    cache.open(quorix::thumbnail_cache_path());
    std::vector<std::unique_ptr<quorix::GalleryThumbnail>> tiles;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        tiles.push_back(
            std::make_unique<quorix::GalleryThumbnail>(&schemes[0], capture(name, png_bytes(192, 108), t0), t0, cache));
    }
    // The log is cleared first, so it holds only what this update draws. It is returned by value,
    // so a later call leaves earlier results alone.
    auto painted = [&] {
        auto& d = static_cast<ui::headless::headless_drawer&>(ghost.drawer()->native());
        d.log.clear();
        ghost.root().update(true);
        return d.log;
    };

    ghost.show_at({tiles[0].get(), tiles[1].get(), tiles[2].get()}, tiles[1].get(), {500, 400}, &schemes[0]);
    // The ghost stands 4 units right of the pointer, its lower edge 4 units above it: 500 + 4 =
    // 504 and 400 - 4 - 100 = 296. follow keeps these distances.
    EXPECT_EQ(native.get_frame_rect(), (kdsdk::ivec4{504, 296, 100, 100}));
    EXPECT_FALSE(native.visible()) << "placed, not shown";
    EXPECT_EQ(ghost.count(), 3u);
    EXPECT_EQ(ghost.ghost_tile(), tiles[1].get());
    ghost.follow({650, 200});
    EXPECT_EQ(native.get_frame_rect(), (kdsdk::ivec4{654, 96, 100, 100}));

    ghost.show(true);
    std::vector<std::string> log = painted();
    EXPECT_TRUE(has(log, "rect 0 0 100 100 " + colour_of(schemes[0].thumbnail_back_color)));
    // The width sets the scale: 288 * 100 / 512 is 56.25, cut to 56, and (100 - 56) / 2 leaves 22
    // above.
    EXPECT_TRUE(has(log, "image 0 22 100 56"));  // 512 x 288 fitted and centred
    // The count with a one-unit shadow below and to the left.
    EXPECT_TRUE(has(log, "text 2 81 50 20 3"));
    EXPECT_TRUE(has(log, "text 3 80 50 20 3"));

    // A second show_at replaces the tiles and the scheme, so neither the old count nor the old
    // colour may remain.
    ghost.show_at({tiles[2].get()}, tiles[2].get(), {10, 500}, &schemes[1]);
    EXPECT_EQ(native.get_frame_rect(), (kdsdk::ivec4{14, 396, 100, 100}));
    log = painted();
    EXPECT_TRUE(has(log, "rect 0 0 100 100 " + colour_of(schemes[1].thumbnail_back_color)));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("text", 0) == 0; }), 0)
        << "one image shows no number";
}

}  // namespace
