// The gallery window's commands on the headless backend, reached as a user reaches them: the
// header buttons, the Delete key, a tile's delete button, the tile and preview-cell menus and
// a press dragged past the threshold. The question is answered with a real key, the menus
// with scripted choices and the dialogs by a scripted shell.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/mouse.h"
#include "plugin/gallery/tests/gallery_shell.h"
#include "plugin/gallery/tests/headless_gallery.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;
using qx_gallery_test::in_window;
using qx_gallery_test::png_bytes;
using qx_gallery_test::t0;
using quorix::GalleryPopupWindow;
using quorix::GalleryThumbnail;

constexpr int vk_return = 0x0D;
constexpr int vk_escape = 0x1B;
constexpr int vk_delete = 0x2E;

class GalleryWindowActions : public qx_gallery_test::headless_gallery {
protected:
    // The window goes while the scripted shell still answers.
    ~GalleryWindowActions() override { gallery_.reset(); }

    // Captures c0 (newest, the top tile) to c(n-1), c(i) of 16 + i x 9 pixels.
    void captures(int n) {
        for (int i = 0; i < n; ++i) capture("c" + std::to_string(i) + ".png", png_bytes(16 + i, 9), t0 + 1000 - i);
        gallery().show_gallery(&schemes[0]);
        host.dispatch_all();
    }
    std::vector<std::string> names() { return qx_gallery_test::tile_names(gallery()); }
    std::vector<std::string> selected_names() {
        std::vector<std::string> out;
        for (const GalleryThumbnail* t : gallery().selection()) out.push_back(t->path().filename().to_string());
        return out;
    }
    // Ctrl+clicks the tiles (display positions) onto a plain click on the first.
    void select(std::initializer_list<int> tiles) {
        bool first = true;
        for (int i : tiles) {
            keys.hold(first ? "" : "c");
            click(point_on(i));
            first = false;
        }
        keys.hold("");
    }
    _vec2<int> point_on(int i) {
        GalleryThumbnail& t = *tile(i);
        if (t.rect().y < gallery().scroll_bar.value()) gallery().scroll_bar.set_value(t.rect().y, true);
        const _vec2<int> at = in_window(t);
        return {at.x + t.rect().w / 2, at.y + t.rect().h / 2};
    }
    void click(_vec2<int> at, int button = 0) {
        host.post_mouse_move(gallery(), at);
        host.post_mouse_down(gallery(), at, button);
        host.post_mouse_up(gallery(), at, button);
        host.dispatch_all();
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir.at("capture/" + name)); }

    // Answers the next modal question with a key and records its title, text and frame.
    struct question {
        std::string title;
        bool asked = false;
        std::vector<std::string> painted;
        kdsdk::ivec4 frame;
    };
    // The task waits its turn behind the input that brings the question up (a bounded number
    // of rounds: a question that never comes leaves `asked` false).
    void answer_next_question(int key, question& q, int rounds = 200) {
        host.post_task([this, key, &q, rounds] {
            ui::headless::headless_window* ask = host.windows.back();
            if (ask->title() != "Delete?") {
                if (rounds > 0) answer_next_question(key, q, rounds - 1);
                return;
            }
            q.asked = true;
            q.title = ask->title();
            q.frame = ask->get_frame_rect();
            ui::window& w = *ask->owner();
            q.painted = static_cast<ui::headless::headless_drawer&>(w.drawer()->native()).log;
            host.post_event(w, ui::event_type::focus_gained);
            host.post_key(w, key);
        });
    }

    qx_gallery_test::scripted_shell shell;
};

bool has_text(const std::vector<std::string>& log, const std::string& text) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
        return l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0;
    });
}

TEST_F(GalleryWindowActions, DeleteTwoOfSixAskedFirstThenTheFollowingTileSelected) {
    captures(6);
    select({1, 3});
    ASSERT_EQ(selected_names(), (std::vector<std::string>{"c1.png", "c3.png"}));

    question no;
    answer_next_question(vk_escape, no);
    click(in_window(gallery().delete_button));
    EXPECT_TRUE(no.asked);
    EXPECT_EQ(no.title, "Delete?");
    EXPECT_TRUE(has_text(no.painted, "Are you sure you want to delete these 2 images?"));
    EXPECT_EQ(names().size(), 6u);
    EXPECT_TRUE(exists("c1.png") && exists("c3.png"));
    EXPECT_EQ(selected_names(), (std::vector<std::string>{"c1.png", "c3.png"}));

    question yes;
    answer_next_question(vk_return, yes);
    host.post_key(gallery(), vk_delete);
    host.dispatch_all();
    ASSERT_TRUE(yes.asked);
    // Centred over the gallery.
    const kdsdk::ivec4 g = gallery().native().get_frame_rect();
    EXPECT_EQ(yes.frame, (kdsdk::ivec4{g.x + (g.w - 320) / 2, g.y + (g.h - 90) / 2, 320, 90}));
    EXPECT_FALSE(exists("c1.png") || exists("c3.png"));
    EXPECT_EQ(names(), (std::vector<std::string>{"c0.png", "c2.png", "c4.png", "c5.png"}));
    EXPECT_EQ(selected_names(), std::vector<std::string>{"c2.png"});  // was third, now second
    EXPECT_EQ(gallery().preview.paths().size(), 1u);
}

TEST_F(GalleryWindowActions, DeletingTheEndSelectsTheNewLastAndDeletingAllSelectsNothing) {
    captures(3);
    select({2});
    question q;
    answer_next_question(vk_return, q);
    host.post_key(gallery(), vk_delete);
    host.dispatch_all();
    EXPECT_TRUE(has_text(q.painted, "Are you sure you want to delete this image?"));
    EXPECT_EQ(selected_names(), std::vector<std::string>{"c1.png"});

    host.post_key(gallery(), 'A');  // with Ctrl: every image
    keys.hold("c");
    host.post_key(gallery(), 'A');
    host.dispatch_all();
    keys.hold("");
    question all;
    answer_next_question(vk_return, all);
    click(in_window(gallery().delete_button));
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(gallery().selection().empty());
    EXPECT_TRUE(gallery().preview.paths().empty());
    // Nothing to delete: no question.
    question none;
    answer_next_question(vk_return, none);
    host.post_key(gallery(), vk_delete);
    host.dispatch_all();
    EXPECT_FALSE(none.asked);
}

TEST_F(GalleryWindowActions, TileDeleteButtonAsksBesideTheTileAndTheWindowGoesOn) {
    captures(4);
    select({0, 1});
    // The pointer over tile 2 shows its delete button; a click on it acts on that tile alone,
    // since it was not selected.
    GalleryThumbnail* t = tile(2);
    const _vec2<int> over = point_on(2);
    host.post_mouse_move(gallery(), over);
    host.dispatch_all();
    ASSERT_TRUE(t->delete_button().is_visible());
    const _vec2<int> button = in_window(t->delete_button());
    const kdsdk::_vec2<int> expected = gallery().question_position(*t);
    const kdsdk::ivec4 g = gallery().native().get_frame_rect();
    const _vec2<int> tile_at = in_window(*t);
    EXPECT_EQ(expected, (_vec2<int>{g.x + tile_at.x + t->rect().w, g.y + tile_at.y + t->rect().h - 90}));

    question q;
    answer_next_question(vk_return, q);
    click({button.x + 9, button.y + 9});
    ASSERT_TRUE(q.asked);
    EXPECT_TRUE(has_text(q.painted, "Are you sure you want to delete this image?"));
    EXPECT_EQ((_vec2<int>{q.frame.x, q.frame.y}), expected);
    EXPECT_FALSE(exists("c2.png"));
    EXPECT_EQ(names(), (std::vector<std::string>{"c0.png", "c1.png", "c3.png"}));
    EXPECT_EQ(selected_names(), std::vector<std::string>{"c3.png"});

    // The window goes on: a click and an arrow key still select.
    click(point_on(0));
    host.post_key(gallery(), 0x28);
    host.dispatch_all();
    EXPECT_EQ(selected_names(), std::vector<std::string>{"c1.png"});

    // Event 44 with another parameter is not the delete button.
    question other;
    answer_next_question(vk_return, other);
    ui::event_manager::instance()->fire_event(tile(0), ui::event_type::capture_request, 2);
    host.dispatch_all();
    EXPECT_FALSE(other.asked);
}

TEST_F(GalleryWindowActions, TileMenuCopiesExportsAndReveals) {
    captures(3);
    // Right press on tile 1: it becomes the selection and its menu opens at the pointer.
    host.menu_answers = {3};
    const _vec2<int> at = point_on(1);
    host.post_mouse_move(gallery(), at);
    host.post_mouse_down(gallery(), at, 2);
    host.dispatch_all();
    EXPECT_EQ(selected_names(), std::vector<std::string>{"c1.png"});
    ASSERT_EQ(host.menus_shown, 1);
    const kdsdk::ivec4 client = gallery().native().get_client_rect();
    EXPECT_EQ(host.last_menu_position, (_vec2<int>{client.x + at.x, client.y + at.y}));
    ASSERT_TRUE(host.clipboard_image);
    EXPECT_EQ(host.clipboard_image->size, (_vec2<int>{17, 9}));  // the full image, from the preview

    host.menu_answers = {9};
    host.post_mouse_down(gallery(), at, 2);
    host.dispatch_all();
    EXPECT_EQ(shell.revealed, std::vector<kdsdk::file_path>{dir.path("capture/c1.png")});

    shell.save_answer = dir.path("c1 copy.png");
    host.menu_answers = {5};
    host.post_mouse_down(gallery(), at, 2);
    host.dispatch_all();
    EXPECT_EQ(shell.calls.back(), "save 0 Save to PNG | PNG files (*.png) *.png | 0 c1.png");
    EXPECT_TRUE(std::filesystem::exists(dir.at("c1 copy.png")));

    // Two selected: the menu's command acts on both, a delete asks about both.
    select({0, 2});
    host.menu_answers = {7};
    question q;
    answer_next_question(vk_escape, q);
    host.post_mouse_down(gallery(), point_on(2), 2);
    host.dispatch_all();
    EXPECT_TRUE(has_text(q.painted, "these 2 images?"));
    EXPECT_EQ(names().size(), 3u);
}

TEST_F(GalleryWindowActions, CellMenuActsOnTheTileItShows) {
    captures(3);
    select({0, 2});
    ASSERT_EQ(gallery().preview.cells().size(), 2u);
    // The second cell shows c2: its menu deletes c2 alone.
    ui::widget& cell = *gallery().preview.cells()[1];
    const _vec2<int> corner = in_window(cell);
    const _vec2<int> at{corner.x + cell.rect().w / 2 - 20, corner.y + cell.rect().h / 2 - 20};  // clear of the caption
    host.menu_answers = {3, 7};
    question q;
    answer_next_question(vk_return, q);
    host.post_mouse_move(gallery(), {at.x + 20, at.y + 20});
    host.post_mouse_down(gallery(), {at.x + 20, at.y + 20}, 2);
    host.post_mouse_up(gallery(), {at.x + 20, at.y + 20}, 2);
    host.post_mouse_down(gallery(), {at.x + 20, at.y + 20}, 2);
    host.dispatch_all();
    ASSERT_TRUE(host.clipboard_image);
    EXPECT_EQ(host.clipboard_image->size, (_vec2<int>{18, 9}));
    ASSERT_TRUE(q.asked);
    EXPECT_TRUE(has_text(q.painted, "this image?"));
    EXPECT_EQ(names(), (std::vector<std::string>{"c0.png", "c1.png"}));
    // A left press is the cell's own (panning): no menu.
    const int menus = host.menus_shown;
    const _vec2<int> c0 = in_window(*gallery().preview.cells()[0]);
    host.post_mouse_down(gallery(), {c0.x + 5, c0.y + 5}, 0);
    host.post_mouse_up(gallery(), {c0.x + 5, c0.y + 5}, 0);
    host.dispatch_all();
    EXPECT_EQ(host.menus_shown, menus);
}

TEST_F(GalleryWindowActions, HeaderExportMenuAndCopy) {
    captures(3);
    select({0, 1});
    dir.folder("out");
    shell.folder_answer = dir.path("out");
    host.menu_answers = {2};
    click(in_window(gallery().export_button));
    const kdsdk::ivec4 client = gallery().native().get_client_rect();
    EXPECT_EQ(host.last_menu_position, (_vec2<int>{client.x + 10, client.y + 29}));  // the button's bottom-left
    EXPECT_EQ(shell.calls, std::vector<std::string>{"folder Select Folder []"});
    EXPECT_TRUE(std::filesystem::exists(dir.at("out/c0.png")) && std::filesystem::exists(dir.at("out/c1.png")));

    host.menu_answers = {-1};
    click(in_window(gallery().export_button));
    EXPECT_EQ(shell.calls.size(), 1u) << "dismissed: nothing";

    // Copy shows for one image and copies the preview's image.
    EXPECT_FALSE(gallery().copy_button.is_visible());
    select({2});
    ASSERT_TRUE(gallery().copy_button.is_visible());
    click(in_window(gallery().copy_button));
    ASSERT_TRUE(host.clipboard_image);
    EXPECT_EQ(host.clipboard_image->size, (_vec2<int>{18, 9}));
}

TEST_F(GalleryWindowActions, DragStartsSixUnitsFromThePress) {
    captures(3);
    select({0, 1});
    struct row {
        _vec2<int> move;
        bool drags;
    };
    for (const row& r : {row{{5, 5}, false}, row{{-5, -5}, false}, row{{6, 0}, true}, row{{0, -6}, true}}) {
        gallery().drag_ghost().show_at({}, nullptr, {0, 0}, nullptr);
        const _vec2<int> at = point_on(1);
        host.post_mouse_move(gallery(), at);
        host.post_mouse_down(gallery(), at);
        host.post_mouse_move(gallery(), {at.x + r.move.x, at.y + r.move.y});
        host.dispatch_all();
        // This backend has no drag loop: a started drag ends at once, and the ghost keeps what
        // it was given.
        EXPECT_EQ(gallery().drag_ghost().ghost_tile(), r.drags ? tile(1) : nullptr) << r.move.x << " " << r.move.y;
        EXPECT_EQ(gallery().drag_ghost().count(), r.drags ? 2u : 0u);
        EXPECT_EQ(gallery().dragged_tile(), nullptr);
        EXPECT_FALSE(static_cast<ui::headless::headless_window&>(gallery().drag_ghost().native()).visible());
        EXPECT_FALSE(host.timer_running(gallery().native(), GalleryPopupWindow::drag_timer_id));
        EXPECT_EQ(ui::mouse::get_captured_widget() == tile(1), !r.drags);
        host.post_mouse_up(gallery(), {at.x + r.move.x, at.y + r.move.y});
        host.dispatch_all();
        // A release after a drag still leaves the tile alone selected, as after any click.
        EXPECT_EQ(selected_names(), std::vector<std::string>{"c1.png"});
        select({0, 1});
    }
    // A middle press dragged far does not drag: the system's loop would drop at once.
    gallery().drag_ghost().show_at({}, nullptr, {0, 0}, nullptr);
    const _vec2<int> at = point_on(1);
    host.post_mouse_down(gallery(), at, 1);
    host.post_mouse_move(gallery(), {at.x + 40, at.y});
    host.post_mouse_up(gallery(), {at.x + 40, at.y}, 1);
    host.dispatch_all();
    EXPECT_EQ(gallery().drag_ghost().ghost_tile(), nullptr);
}

}  // namespace
