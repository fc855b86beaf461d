// The gallery on the headless backend: the scan's order and filter, the thumbnail cache's
// values and when thumbnails are made again, the header counts, the keys and the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/blob_cache.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/headless/headless.h"
#include "plugin/gallery/capture_scan.h"
#include "plugin/gallery/tests/gallery_fixture.h"
#include "plugin/gallery/thumbnail_cache.h"

namespace {

namespace ui = kdsdk::ui;
using qx_gallery_test::png_bytes;
using qx_gallery_test::t0;
using qx_gallery_test::tile_names;
using quorix::GalleryPopupWindow;
using quorix::GalleryThumbnail;

// Writes capture files with chosen times, lets a real gallery window scan and show them on the
// headless platform, and checks the tiles, cached thumbnails, selection, layout and drawing that
// result. The window is made by the first use of gallery(), so a test can prepare files and
// settings before it exists. Tiles appear with show_gallery or refresh_images. The files and the
// thumbnail cache on disk outlast reopen(), which is how the cache tests tell a stored thumbnail
// from a newly made one. Posted input is run by host.dispatch_all before anything is checked.
class Gallery : public ::testing::Test, protected qx_gallery_test::gallery_files {
protected:
    Gallery() {
        // The codes are the Windows virtual keys for Ctrl and its left and right variants. Any
        // other key reads as up, whatever the real keyboard does. The callback holds this, so the
        // destructor has to remove it.
        ui::keyboard::set_key_source([this](int vk) { return ctrl_down && (vk == 0x11 || vk == 0xA2 || vk == 0xA3); });
    }
    ~Gallery() override {
        // The window goes first, while the key source and the platform it may still use are in
        // place.
        gallery_.reset();
        ui::keyboard::set_key_source(nullptr);
    }

    // The reference is good only until the next reopen(), which destroys the window behind it.
    GalleryPopupWindow& gallery() {
        if (!gallery_) gallery_ = std::make_unique<GalleryPopupWindow>(nullptr, &schemes[0], &settings);
        return *gallery_;
    }
    // A gallery made afresh: no tiles survive, every one consults the cache again.
    GalleryPopupWindow& reopen() {
        // gallery() builds a window only when there is none, so the old one has to go first. Tile
        // pointers taken before this call dangle afterwards.
        gallery_.reset();
        return gallery();
    }
    // The cast is unchecked and relies on host, the headless platform, being the one that made the
    // window.
    ui::headless::headless_window& native() { return static_cast<ui::headless::headless_window&>(gallery().native()); }
    ui::headless::headless_drawer& drawer() {
        return static_cast<ui::headless::headless_drawer&>(gallery().drawer()->native());
    }
    // Reads the cache file through an object of its own, using the image's full path as the key.
    // The result is the raw value: eight bytes of file time, then the PNG.
    std::vector<std::uint8_t> cached(const kdsdk::file_path& image) {
        kdsdk::blob_cache cache;
        cache.open(quorix::thumbnail_cache_path());
        return cache.get(image.to_string());
    }
    // The times give the display order a, c, b, which differs from both the name order and the
    // order of writing, so a test can tell which one the gallery follows.
    void three_captures() {
        capture("a.png", png_bytes(192, 108), t0 + 3);
        capture("b.png", png_bytes(192, 108), t0 + 1);
        capture("c.png", png_bytes(192, 108), t0 + 2);
    }

    // Declared before gallery_ because members are destroyed in reverse order: the platform must
    // outlive the window made on it.
    ui::headless::platform host;
    bool ctrl_down = false;
    std::unique_ptr<GalleryPopupWindow> gallery_;
};

// -- the scan

TEST_F(Gallery, ScanListsPngAndJpgOfAnyCaseNewestFirstAndNothingElse) {
    struct file {
        const char* name;
        std::int64_t time;
    };
    // The three files that must be left out carry the newest times, so if the filter let one in,
    // it would head the list.
    for (const file& f : {file{"a.PNG", t0 + 3}, file{"b.jpg", t0 + 1}, file{"c.Jpg", t0 + 2}, file{"d.jpeg", t0 + 9},
                          file{"e.gif", t0 + 8}, file{"noext", t0 + 7}}) {
        capture(f.name, png_bytes(64, 36), f.time);
    }
    // A folder whose name ends in .png shows that a matching extension is not enough to be listed,
    // and the pictures inside it show that the scan does not go into subfolders.
    dir.folder("capture/sub.png");
    qx_test::write_bytes(dir.at("capture/sub.png/x.png"), png_bytes(64, 36));
    qx_test::write_bytes(dir.at("capture/sub.png/y.PNG"), png_bytes(64, 36));

    std::vector<std::string> scanned;
    for (const quorix::capture_record& r : quorix::scan_capture_folder(settings.capture_folder)) {
        scanned.push_back(r.path.filename().to_string());
    }
    EXPECT_EQ(scanned, (std::vector<std::string>{"a.PNG", "c.Jpg", "b.jpg"}));

    // The same folder again through the window: the tiles must match the scan, with the newest one
    // selected.
    gallery().show_gallery(&schemes[0]);
    EXPECT_EQ(tile_names(gallery()), (std::vector<std::string>{"a.PNG", "c.Jpg", "b.jpg"}));
    ASSERT_EQ(gallery().selection().size(), 1u);
    EXPECT_EQ(gallery().selection()[0]->path().filename().to_string(), "a.PNG");
}

TEST_F(Gallery, MissingFolderAndUnreadableImagesGiveNoTiles) {
    settings.capture_folder = qx_test::utf8_of(dir.at("nowhere"));
    gallery().show_gallery(&schemes[0]);
    EXPECT_TRUE(gallery().thumbnails().empty());
    EXPECT_TRUE(gallery().selection().empty());
    EXPECT_TRUE(gallery().preview.paths().empty());

    settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
    capture("good.png", png_bytes(100, 50), t0 + 1);
    // This file and the empty one below are newer than good.png, so the selection has to land on
    // the newest tile that really decodes, not on the newest file.
    capture("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3}, t0 + 5);
    capture("empty.jpg", {}, t0 + 6);
    gallery().show_gallery(&schemes[0]);
    EXPECT_EQ(tile_names(gallery()), (std::vector<std::string>{"good.png"}));
    EXPECT_EQ(gallery().selection()[0]->path().filename().to_string(), "good.png");
}

TEST_F(Gallery, RescanKeepsSurvivingTilesDropsGoneFilesAndPutsNewOnesOnTop) {
    three_captures();
    gallery().show_gallery(&schemes[0]);
    // Kept to compare addresses after the rescan: a surviving file must keep its tile object, not
    // get an equal new one. Index 2 is b, the oldest.
    const GalleryThumbnail* b = gallery().tiles_in_order()[2];
    std::filesystem::remove(dir.at("capture/c.png"));
    capture("d.png", png_bytes(64, 36), t0 + 10);
    gallery().refresh_images();
    EXPECT_EQ(tile_names(gallery()), (std::vector<std::string>{"d.png", "a.png", "b.png"}));
    EXPECT_EQ(gallery().tiles_in_order()[2], b);
    // The counter covers the latest scan alone: the first show made three, the rescan only the one
    // for d.png.
    EXPECT_EQ(gallery().thumbnails_made(), 1);
    // The newest alone is selected, its path in the preview.
    ASSERT_EQ(gallery().selection().size(), 1u);
    EXPECT_EQ(gallery().selection()[0], gallery().tiles_in_order()[0]);
    EXPECT_EQ(gallery().preview.paths(), (std::vector<kdsdk::file_path>{dir.path("capture/d.png")}));
    // Counts the flags on the tiles themselves, since a.png was selected before the rescan and
    // must have lost its mark.
    EXPECT_EQ(std::count_if(gallery().thumbnails().begin(), gallery().thumbnails().end(),
                            [](const auto& t) { return t->selected; }),
              1);
}

TEST_F(Gallery, TilesPastTheFirstScreenfulAreMadeOnLaterTicks) {
    for (int i = 0; i < 20; ++i) {
        // The sixteenth newest does not decode: it loses its tile once its turn comes.
        capture("c" + std::to_string(i) + ".png", i == 15 ? std::vector<std::uint8_t>{1, 2, 3} : png_bytes(32, 18),
                t0 + 100 - i);
    }
    gallery().show_gallery(&schemes[0]);
    // Every listed file has its tile straight away, even the one that will not decode, because the
    // waiting tiles have not been read yet.
    ASSERT_EQ(gallery().thumbnails().size(), 20u);
    const std::size_t waiting = gallery().pending_thumbnails();
    EXPECT_GT(waiting, 0u);
    const std::vector<GalleryThumbnail*> order = gallery().tiles_in_order();
    EXPECT_FALSE(order.front()->pending());
    EXPECT_TRUE(order.front()->bitmap().is_loaded());
    EXPECT_TRUE(order.back()->pending());
    EXPECT_FALSE(order.back()->bitmap().is_loaded());
    // The selection does not wait for the remaining thumbnails.
    EXPECT_EQ(gallery().selection(), (std::vector<GalleryThumbnail*>{order.front()}));

    // Runs the timer ticks on which the waiting thumbnails are made.
    host.advance_time(100);
    EXPECT_EQ(gallery().pending_thumbnails(), 0u);
    EXPECT_EQ(gallery().thumbnails_made(), 20 - 1);
    const std::vector<GalleryThumbnail*> after = gallery().tiles_in_order();
    ASSERT_EQ(after.size(), 19u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(after[i]->bitmap().is_loaded());
        // The column closes up where c15 was dropped: tile i stands at i times its height plus the
        // gap of 9, so with a height of 120 tile 15 is at 1935.
        EXPECT_EQ(after[i]->rect().y, static_cast<int>(i) * (after[i]->rect().h + 9));
        EXPECT_NE(after[i]->path().filename().to_string(), "c15.png");
    }
    EXPECT_EQ(gallery().selection(), (std::vector<GalleryThumbnail*>{after.front()}));
}

// -- the cache

TEST_F(Gallery, CacheValueIsTheTimeThenA512WidePng) {
    struct size_case {
        int w, h, thumb_h;
    };
    // The width becomes 512 and the height follows the proportions: 1080 * 512 / 1920 = 288. The
    // 100 by 50 picture shows that small images are scaled up as well.
    for (const size_case& c : {size_case{1920, 1080, 288}, size_case{1000, 1000, 512}, size_case{100, 50, 256}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string name = std::to_string(c.w) + ".png";
        // Both name and time come from the width, so the cases do not share a cache entry and each
        // expects a different time.
        const kdsdk::file_path image = capture(name, png_bytes(c.w, c.h), t0 + c.w);
        reopen().show_gallery(&schemes[0]);
        const std::vector<std::uint8_t> value = cached(image);
        ASSERT_GT(value.size(), 8u);
        std::int64_t time = 0;
        // The time is stored with its lowest byte first, so the loop starts at byte 7 and shifts
        // down to byte 0.
        for (int i = 7; i >= 0; --i) time = (time << 8) | value[i];
        EXPECT_EQ(time, t0 + c.w);
        ui::bitmap thumb;
        // Everything after the eight time bytes must be a complete image by itself.
        ASSERT_TRUE(thumb.load_image(value.data() + 8, value.size() - 8, 1.0f));
        EXPECT_EQ(thumb.get_size(), (kdsdk::_vec2<int>{512, c.thumb_h}));
    }
}

TEST_F(Gallery, OnlyNewOrChangedFilesAreDecodedAgain) {
    three_captures();
    gallery().show_gallery(&schemes[0]);
    EXPECT_EQ(gallery().thumbnails_made(), 3);

    // Fresh tiles over an unchanged folder: every thumbnail from the cache. The file's bytes
    // are not read at all: a replaced picture with the old time still shows the old thumbnail.
    capture("b.png", png_bytes(100, 100), t0 + 1);
    reopen().show_gallery(&schemes[0]);
    EXPECT_EQ(gallery().thumbnails_made(), 0);
    // Asks gallery() on each call, so it goes on working after a reopen. It gives null when no
    // tile has that name, and the checks below dereference the result.
    const auto by_name = [&](const std::string& n) {
        for (GalleryThumbnail* t : gallery().tiles_in_order()) {
            if (t->path().filename().to_string() == n) return t;
        }
        return static_cast<GalleryThumbnail*>(nullptr);
    };
    // 512 by 288 is the shape of the first 192 by 108 picture; the square file now on disk would
    // give 512 by 512.
    EXPECT_EQ(by_name("b.png")->bitmap().get_size(), (kdsdk::_vec2<int>{512, 288}));

    // Its time changes: made again from the file, and the cache now holds the new one.
    touch("b.png", t0 + 20);
    // The new time does two things: it makes the cached value stale and, as the newest of the
    // three, moves b.png to the top.
    reopen().show_gallery(&schemes[0]);
    EXPECT_EQ(gallery().thumbnails_made(), 1);
    EXPECT_EQ(by_name("b.png")->bitmap().get_size(), (kdsdk::_vec2<int>{512, 512}));
    EXPECT_EQ(tile_names(gallery()).front(), "b.png");
    reopen().show_gallery(&schemes[0]);
    EXPECT_EQ(gallery().thumbnails_made(), 0);
}

TEST_F(Gallery, DamagedCacheValueIsDroppedAndTheThumbnailMadeAgain) {
    const kdsdk::file_path image = capture("a.png", png_bytes(192, 108), t0 + 3);
    // The first value starts with a full PNG signature but ends right after it, the second is no
    // PNG at all, so neither a signature check nor a length check alone would catch both.
    for (const std::vector<std::uint8_t>& damage :
         {std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0},
          std::vector<std::uint8_t>{1, 2, 3}}) {
        {
            // On the first pass no gallery has run yet, so the test makes the cache's folder
            // itself before opening the file.
            kdsdk::make_dir(quorix::thumbnail_cache_path().stem());
            kdsdk::blob_cache cache;
            cache.open(quorix::thumbnail_cache_path());
            // Carries the file's true time, so the entry looks current and only the failed
            // decoding can cause a new thumbnail. The block around it closes this cache object
            // before the gallery is opened.
            const std::vector<std::uint8_t> value = quorix::make_thumbnail_value(t0 + 3, damage);
            ASSERT_TRUE(cache.put(image.to_string(), value.data(), value.size()));
        }
        reopen().show_gallery(&schemes[0]);
        ASSERT_EQ(gallery().thumbnails().size(), 1u);
        EXPECT_EQ(gallery().thumbnails_made(), 1);
        EXPECT_EQ(gallery().thumbnails()[0]->bitmap().get_size(), (kdsdk::_vec2<int>{512, 288}));
        // The damaged entry must also have been replaced on disk, or the next opening would meet
        // it again.
        const std::vector<std::uint8_t> value = cached(image);
        ui::bitmap thumb;
        ASSERT_GT(value.size(), 8u);
        EXPECT_TRUE(thumb.load_image(value.data() + 8, value.size() - 8, 1.0f));
    }
}

// -- selection, keys and the header

TEST_F(Gallery, HeaderCountsFollowTheSelection) {
    // The counts depend on the number alone: a selection of 150 entries over three tiles.
    three_captures();
    gallery().show_gallery(&schemes[0]);
    // Goes round the three tiles until there are 150 entries. set_selection takes the repeats as
    // they are, which tests large counts without 150 files.
    std::vector<GalleryThumbnail*> order;
    while (order.size() < 150) order.push_back(gallery().tiles_in_order()[order.size() % 3]);
    struct count_case {
        std::size_t n;
        const char* suffix;
        bool copy;
    };
    // The cases sit on either side of each change: 1 and 2 for the suffix, 99 and 100 for the cap.
    // An empty selection has no suffix, like a single one, but hides Copy as well.
    for (const count_case& c :
         {count_case{1, "", true}, count_case{2, "(2)", false}, count_case{99, "(99)", false},
          count_case{100, "(99+)", false}, count_case{150, "(99+)", false}, count_case{0, "", false}}) {
        SCOPED_TRACE(c.n);
        gallery().set_selection({order.begin(), order.begin() + static_cast<std::ptrdiff_t>(c.n)});
        EXPECT_EQ(gallery().export_button.suffix(), c.suffix);
        EXPECT_EQ(gallery().delete_button.suffix(), c.suffix);
        EXPECT_EQ(gallery().copy_button.is_visible(false), c.copy);
    }
    // Ctrl+A selects every tile.
    ctrl_down = true;
    // Ctrl is seen through the key source, which reads ctrl_down. The result is three entries,
    // each tile once, in place of the repeated list set above.
    host.post_key(gallery(), 'A');
    host.dispatch_all();
    EXPECT_EQ(gallery().selection().size(), 3u);
    EXPECT_EQ(gallery().export_button.suffix(), "(3)");
    EXPECT_FALSE(gallery().copy_button.is_visible(false));
}

TEST_F(Gallery, HeaderButtonDrawsIconCaptionAndDimmedCountAsOneGroup) {
    three_captures();
    gallery().show_gallery(&schemes[0]);
    const std::vector<GalleryThumbnail*> order = gallery().tiles_in_order();
    gallery().set_selection({order[0], order[1]});
    // Emptied just before a forced redraw, so that the lines searched below come from this one
    // drawing pass.
    drawer().log.clear();
    gallery().root().update(true);
    const ui::headless::draw_log& log = drawer().log;
    const auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    ui::bitmap icon;
    ASSERT_TRUE(icon.load_image(schemes[0].export_image));
    // The frames of an icon are stacked vertically, so one frame is the image height divided by
    // the frame count; max keeps a count of 0 from dividing by zero.
    const int iw = icon.get_size().x, ih = icon.get_size().y / std::max(schemes[0].export_image.frame_count, 1);
    ui::drawer& d = *gallery().drawer();
    // Text widths depend on the font set on the drawer, so it has to be chosen before measuring.
    d.set_text_font("Arial", 12, ui::font_weight_normal, ui::font_style_normal);
    const int cw = d.calc_text_size("Export").x, sw = d.calc_text_size("(2)").x;
    // The group is centred in the 90 wide button. The 9 is the 5 between icon and caption plus the
    // 4 between caption and count. With widths of 12, 36 and 15, x0 is 9, the caption starts at 26
    // and the count at 66, ending at 81, again 9 from the edge.
    const int x0 = (90 - cw - iw - sw - 9) / 2;
    EXPECT_TRUE(has("text " + std::to_string(x0 + iw + 5) + " 0 90 18 Export")) << ::testing::PrintToString(log);
    EXPECT_TRUE(has("text " + std::to_string(x0 + iw + cw + 9) + " 0 90 18 (2)"));
    EXPECT_TRUE(has("image " + std::to_string(x0) + " " + std::to_string((18 - ih) / 2) + " " + std::to_string(iw) +
                    " " + std::to_string(ih) + " from 0 0 " + std::to_string(iw) + " " + std::to_string(ih)));
}

TEST_F(Gallery, UpAndDownMoveTheSingleSelection) {
    three_captures();
    gallery().show_gallery(&schemes[0]);
    const std::vector<GalleryThumbnail*> order = gallery().tiles_in_order();  // a, c, b
    // Null unless exactly one tile is selected, so a key that extended the selection would fail
    // the comparisons too.
    const auto selected = [&] { return gallery().selection().size() == 1 ? gallery().selection()[0] : nullptr; };
    host.post_key(gallery(), 0x26);  // Up on the newest: nothing
    host.dispatch_all();
    EXPECT_EQ(selected(), order[0]);
    // The last tile is listed twice: the third Down has nowhere to go and must leave the selection
    // there, without wrapping round or clearing it.
    for (GalleryThumbnail* expected : {order[1], order[2], order[2]}) {
        host.post_key(gallery(), 0x28);
        host.dispatch_all();
        EXPECT_EQ(selected(), expected);
        EXPECT_EQ(gallery().current(), expected);
    }
    host.post_key(gallery(), 0x26);
    host.dispatch_all();
    EXPECT_EQ(selected(), order[1]);
    EXPECT_TRUE(order[1]->selected);
    EXPECT_FALSE(order[2]->selected);
}

TEST_F(Gallery, DownScrollsTheSelectedTileIntoView) {
    for (int i = 0; i < 12; ++i) capture("c" + std::to_string(i) + ".png", png_bytes(16, 9), t0 + 100 - i);
    gallery().show_gallery(&schemes[0]);
    const int view = gallery().list_panel.rect().h;
    // Eleven steps lead from tile 0 to tile 11. They are posted together and run by a single
    // dispatch, so each one has to start from where the one before ended.
    for (int i = 0; i < 11; ++i) host.post_key(gallery(), 0x28);
    host.dispatch_all();
    const GalleryThumbnail* last = gallery().tiles_in_order().back();
    ASSERT_EQ(gallery().current(), last);
    // The last tile stands flush with the bottom of the view, the shortest scroll that shows it
    // whole.
    EXPECT_EQ(gallery().scroll_bar.value(), last->rect().y + last->rect().h - view);
}

TEST_F(Gallery, ClickOnATileSelectsItAlone) {
    three_captures();
    gallery().show_gallery(&schemes[0]);
    const GalleryThumbnail* second = gallery().tiles_in_order()[1];
    const kdsdk::ivec4 r = second->rect();
    // The tile's place in the window: the split, its pane, the list panel and the column.
    const kdsdk::_vec2<int> at{8 + 10, 40 + r.y + gallery().flow()->rect().y + 10};
    // The click lands ten pixels inside the second tile, so small changes to the layout do not
    // move it onto a gap.
    host.post_mouse_down(gallery(), at);
    host.post_mouse_up(gallery(), at);
    host.dispatch_all();
    ASSERT_EQ(gallery().selection().size(), 1u);
    EXPECT_EQ(gallery().selection()[0], second);
    EXPECT_EQ(gallery().preview.paths(), (std::vector<kdsdk::file_path>{second->path()}));
}

// -- the window

TEST_F(Gallery, WindowIsFramelessResizable960By540AndEscapeOnlyHidesIt) {
    // native() goes through gallery(), so this line creates the window; it stays hidden and
    // without tiles until show_gallery.
    EXPECT_EQ(native().title(), "Quorix Image Gallery");
    EXPECT_EQ(native().flags(), 0x6F);
    EXPECT_EQ(native().min_client_size, (kdsdk::_vec2<int>{480, 400}));
    EXPECT_EQ(gallery().get_client_rect().w, 960);
    EXPECT_EQ(gallery().get_client_rect().h, 540);
    EXPECT_FALSE(native().visible());
    EXPECT_TRUE(gallery().thumbnails().empty());  // nothing scanned before the first show

    gallery().show_gallery(&schemes[0]);
    EXPECT_TRUE(native().visible());
    // 0x1B is the virtual-key code for Escape. The same window object is shown again afterwards,
    // so the key must not destroy it.
    host.post_key(gallery(), 0x1B);
    host.dispatch_all();
    EXPECT_FALSE(native().visible());
    gallery().show_gallery(&schemes[0]);
    EXPECT_TRUE(native().visible());
}

TEST_F(Gallery, TilesTakeTheListWidthAndTheGapsBetweenThem) {
    three_captures();
    gallery().show_gallery(&schemes[0]);
    // 944-wide split at ratio 0.25: the splitter at 235 - 1, the list side 234 wide.
    const int list_w = gallery().split.first_pane->rect().w;
    const std::vector<GalleryThumbnail*> order = gallery().tiles_in_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The 19 is the 18 wide column of the scroll bar plus one pixel. A list 234 wide gives
        // tiles 215 wide and, 120.9375 being cut to an integer, 120 high, so they stand 129 apart.
        const int tw = list_w - 19;
        EXPECT_EQ(order[i]->rect(), (kdsdk::ivec4{0, static_cast<int>(i) * (static_cast<int>(tw * 0.5625f) + 9), tw,
                                                  static_cast<int>(tw * 0.5625f)}));
    }
    EXPECT_EQ(gallery().list_panel.rect(), (kdsdk::ivec4{0, 0, list_w - 18, gallery().split.first_pane->rect().h}));
    EXPECT_EQ(gallery().scroll_bar.rect().x, list_w - 18);

    // Swapped: the list on the right with the bar and the swap button along the splitter.
    host.post_mouse_down(gallery(), {8 + list_w - 18 + 9, 40 + 12});
    host.post_mouse_up(gallery(), {8 + list_w - 18 + 9, 40 + 12});
    host.dispatch_all();
    EXPECT_FALSE(gallery().list_on_left());
    const int right_w = gallery().split.second_pane->rect().w;
    EXPECT_EQ(gallery().scroll_bar.rect(), (kdsdk::ivec4{0, 24, 18, gallery().split.second_pane->rect().h - 24}));
    EXPECT_EQ(gallery().swap_button.rect(), (kdsdk::ivec4{0, 0, 18, 24}));
    // The tile pointers from before the swap are still used here: the tiles are laid out again for
    // the other pane's width, not made anew.
    EXPECT_EQ(order[0]->rect().w, right_w - 19);
}

TEST_F(Gallery, TitleStripMovesTheWindowAboveLine40Only) {
    gallery().show_gallery(&schemes[0]);
    const kdsdk::ivec4 start = native().device_rect();
    for (int y : {40, 39}) {
        SCOPED_TRACE(y);
        host.post_mouse_down(gallery(), {300, y});
        host.post_mouse_move(gallery(), {350, y + 20});
        host.post_mouse_up(gallery(), {350, y + 20});
        host.dispatch_all();
    }
    EXPECT_EQ(native().device_rect(), (kdsdk::ivec4{start.x + 50, start.y + 20, start.w, start.h}));
}

TEST_F(Gallery, DrawsTitleStripAndBorderInEitherScheme) {
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        // The window is the same on both passes, so the second one also checks that showing it
        // again takes over the new scheme.
        gallery().show_gallery(&schemes[id]);
        drawer().log.clear();
        gallery().root().update(true);
        const ui::headless::draw_log& log = drawer().log;
        const auto colour = [](const kdsdk::vec4& c) {
            // Has to write numbers just as the draw log does, because the lines are compared as
            // whole strings.
            char b[64];
            std::snprintf(b, sizeof b, " %g %g %g %g", c.r, c.g, c.b, c.a);
            return std::string(b);
        };
        const auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
        EXPECT_TRUE(has("rect 0 0 960 540" + colour(schemes[id].gallery_back_color)));
        EXPECT_TRUE(has("rect 0 0 960 40" + colour(schemes[id].gallery_title_color)));
        // The frame runs half a pixel inside the edges, through the centres of the outermost
        // pixels, so a line one pixel wide stays within 960 by 540.
        EXPECT_TRUE(has("frame 0.5 0.5 959.5 539.5" + colour(schemes[id].gallery_border_color)));
    }
}

}  // namespace
