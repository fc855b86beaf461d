/*
 * Checks how a drop-down box keeps its shown item and a bound int in step, through binding, arrow
 * keys and a popup list. The fixture records value_changed as state, agent and the int behind the
 * event's parameter. The list is answered from host.menu_answers, so an answer has to be queued
 * before the input that opens the list. Paint tests read the drawer calls of the text part and of
 * the button part beside it.
 */
#include "kdsdk/ui/widgets/drop_down_box.h"

#include "kdsdk/ui/popup_menu.h"

#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

// A 160 x 20 box at (20, 30) with the items (0, "Dark") and (1, "Light").
class DropDownTest : public widget_test {
protected:
    void make(bool bind = true) {
        box.set_name("dd");
        box.create(win->root(), {20, 30, 160, 20});
        box.add_item(0, "Dark");
        box.add_item(1, "Light");
        // Added after the items, so selecting the first item isn't recorded, and before the
        // binding, so a binding that raised an event would show up.
        event_manager::instance()->add_event(&box, &rec, event_type::value_changed, [this](const event_info& e) {
            const int* p = reinterpret_cast<const int*>(static_cast<std::uintptr_t>(e.parameter));
            events.push_back(std::to_string(e.state) + "/" + std::to_string(e.agent) + " " +
                             (p ? std::to_string(*p) : std::string("null")));
        });
        if (bind) box.set_pointer(&value);
    }
    // Hands over the events so far and leaves the list empty, so each check sees just what came
    // since the last one.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    // The drawer calls of the text part (the clipped texts) in a fresh paint.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const std::string& line : paint("dd")) {
            if (line.rfind("clipped_text", 0) == 0) out.push_back(line);
        }
        return out;
    }

    drop_down_box box;
    int value = 1;
    recorder rec;
    std::vector<std::string> events;
};

TEST_F(DropDownTest, FirstItemIsSelectedWithEventsAndTheBoxStaysDisabledUntilBound) {
    drop_down_box fresh;
    fresh.create(win->root(), {0, 0, 100, 20});
    std::vector<int> states;
    event_manager::instance()->add_event(&fresh, &rec, event_type::value_changed, [&](const event_info& e) {
        // State and agent packed into one number: 1 is state 0 with agent 1, and 21 is state 2
        // with agent 1. Only the first item raises the pair; adding the second leaves the
        // selection alone.
        states.push_back(e.state * 10 + e.agent);
        EXPECT_EQ(e.parameter, 0u);  // unbound: no int to point at
    });
    EXPECT_FALSE(fresh.is_enabled());
    fresh.add_item(7, "Seven");
    fresh.add_item(8, "Eight");
    EXPECT_EQ(fresh.selected_index(), 0);
    EXPECT_EQ(states, (std::vector<int>{1, 21}));
    host.menu_answers.push_back(8);
    // The press lands on the box, but with no int bound it is disabled and the queued answer is
    // not used.
    down({10, 10});
    EXPECT_EQ(host.menus_shown, 0);
}

TEST_F(DropDownTest, BindingSelectsTheMatchingItemSilently) {
    make();
    EXPECT_TRUE(box.is_enabled());
    EXPECT_EQ(box.selected_index(), 1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(take().empty());
    const auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NE(t[0].find(" Light"), std::string::npos);
}

TEST_F(DropDownTest, BindingAValueNoItemHasWritesTheShownIdIntoTheInt) {
    value = 42;  // a damaged or outdated setting
    make();
    EXPECT_EQ(box.selected_index(), 0);
    // The box shows its first item, whose id is 0, and the int is brought in line with it rather
    // than left at 42. No event tells of this change.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(take().empty());
}

// With no items there is no id to write, so the int keeps its value and the index stays at -1.
TEST_F(DropDownTest, BindingAnEmptyBoxLeavesTheInt) {
    box.create(win->root(), {20, 30, 160, 20});
    value = 42;
    box.set_pointer(&value);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(box.selected_index(), -1);
    EXPECT_TRUE(texts().empty());
}

// Each step raises state 0 with the old id and state 2 with the new one, both with agent 1. The
// box starts at id 1, so one Down reaches the last item, and two Ups from there reach the first.
TEST_F(DropDownTest, UpAndDownStepWithoutWrapping) {
    make();
    box.add_item(2, "Third");
    box.focus();
    key(40);  // Down
    EXPECT_EQ(value, 2);
    EXPECT_EQ(take(), (std::vector<std::string>{"0/1 1", "2/1 2"}));
    key(40);  // at the last item
    EXPECT_TRUE(take().empty());
    key(38);
    key(38);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(take(), (std::vector<std::string>{"0/1 2", "2/1 1", "0/1 1", "2/1 0"}));
    key(38);  // at the first item
    key(37);  // other keys do nothing
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(host.menus_shown, 0);
}

TEST_F(DropDownTest, ChosenEntryFiresTwiceWithAgentZeroAndTheOldIdFirst) {
    make();
    value = 1;
    box.set_pointer(&value);
    host.menu_answers.push_back(0);
    down({30, 35});
    EXPECT_EQ(host.menus_shown, 1);
    EXPECT_EQ(value, 0);
    // The agent is 0 for a choice from the list, where the arrow keys and the first added item
    // give 1.
    EXPECT_EQ(take(), (std::vector<std::string>{"0/0 1", "2/0 0"}));
}

TEST_F(DropDownTest, MenuHoldsTheItemsAtTheBoxsBottomLeftCorner) {
    make();
    // The text "__" becomes a separator that keeps its id and its place in the list, and the bars
    // in the next item are dropped from the menu text.
    box.add_item(5, "__");
    box.add_item(6, "Main|Extra|More");
    auto menu = popup_menu::create();
    box.fill_menu(*menu);
    const auto& items = static_cast<headless::headless_menu&>(menu->native()).items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Dark");
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[1].text, "Light");
    EXPECT_TRUE(items[1].checked);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[2].id, 5);
    EXPECT_EQ(items[3].text, "MainExtraMore");
    EXPECT_EQ(items[3].parent_id, -1);

    host.menu_answers.push_back(5);  // a separator cannot be chosen
    down({30, 35});
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(take().empty());
    // Window client at (100, 100) on the screen, box at (20, 30), 20 high.
    EXPECT_EQ(host.last_menu_position, (_vec2<int>{120, 150}));
    host.menu_answers.push_back(6);
    down({30, 35});
    EXPECT_EQ(value, 6);
    // The separator counts as an item, so id 6 is at index 3.
    EXPECT_EQ(box.selected_index(), 3);
}

TEST_F(DropDownTest, SpaceReleaseOpensTheListAndADismissedListChangesNothing) {
    make();
    box.focus();
    host.post_event(*win, event_type::key_down, 32);
    host.dispatch_all();
    EXPECT_EQ(host.menus_shown, 0);
    // No answer is queued, so the list opens and closes without a choice; the int and the events
    // stay as they were.
    host.post_event(*win, event_type::key_up, 32);
    host.dispatch_all();
    EXPECT_EQ(host.menus_shown, 1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(take().empty());
    down({30, 35}, 2);  // only the left button opens it
    EXPECT_EQ(host.menus_shown, 1);
}

TEST_F(DropDownTest, ListLimitAndPositionFollowTheWindowsDpi) {
    // The screen's dpi is set before the window is made. 144 is 1.5 times the usual 96, so the
    // window's 100 becomes 150.
    host.set_screen_dpi(144);
    auto hi = make_window({100, 100, 300, 200});
    hi->show(true);
    drop_down_box b;
    b.create(hi->root(), {20, 30, 160, 20});
    b.add_item(0, "A");
    b.set_pointer(&value);
    b.list_height_limit = 300;
    host.menu_answers.push_back(-1);
    b.show_list();
    // Client origin (150, 150) in device pixels; (20, 50) units scaled by 1.5.
    EXPECT_EQ(host.last_menu_position, (_vec2<int>{180, 225}));
}

TEST_F(DropDownTest, SetItemTextReplacesTheFirstItemWithTheId) {
    make();
    box.set_item_text(1, "Bright");
    // No item has id 9, so this neither adds an item nor changes one.
    box.set_item_text(9, "nobody");
    ASSERT_EQ(box.items().size(), 2u);
    EXPECT_EQ(box.items()[1].text, "Bright");
    EXPECT_NE(texts().at(0).find(" Bright"), std::string::npos);
}

TEST_F(DropDownTest, ExtraTextFollowsTheMainTextInItsOwnStyle) {
    make();
    box.add_item(6, "Main|Extra");
    box.set_item_text(1, "Main|Extra");
    // Text area: x 5, width 160 - 10 - 24 = 126, y 1, height 18. Font sizes 11 and 10.
    const int main_w = static_cast<int>(4 * 5.5f + 1);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    // The extra text is drawn before the main one. The main text takes 4 * 5.5 + 1 = 23, so the
    // extra text starts at 5 + 23 = 28 and is clipped to the remaining 126 - 23 = 103.
    EXPECT_EQ(t[0], "clipped_text " + std::to_string(5 + main_w) + " 1 1000 18 clip " + std::to_string(5 + main_w) +
                        " 1 " + std::to_string(126 - main_w) + " 18 Extra ");
    EXPECT_EQ(t[1], "clipped_text 5 1 1126 18 clip 5 1 126 18 Main");
}

TEST_F(DropDownTest, AlignmentMovesTheLayoutRect) {
    make();
    struct row {
        std::int32_t align;
        const char* layout;
    };
    // The layout rectangle is 1000 wider than the 126 of the text area, and the alignment decides
    // which side the surplus goes to. Centred, it starts 500 further left, at -495; right aligned
    // it starts at -995, so its right edge is -995 + 1126 = 131, the same as the area's 5 + 126.
    // The unknown value 7 gets no surplus and a width of 160 - 10 = 150.
    const row rows[] = {
        {text_align_left, "clipped_text 5 1 1126 18"},
        {text_align_center, "clipped_text -495 1 1126 18"},
        {text_align_right, "clipped_text -995 1 1126 18"},
        {7, "clipped_text 5 1 150 18"},
    };
    for (const row& r : rows) {
        box.theme().set_style("dropdown_text_align", r.align);
        const auto t = texts();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].rfind(r.layout, 0), 0u) << t[0];
    }
}

TEST_F(DropDownTest, HoverAndFlatColoursAndTheFocusFrame) {
    make();
    // The gradient is turned off so that the text part is painted as a plain rect whose colour can
    // be compared.
    box.theme().set_style("dropdown_gradient_text", false);
    box.theme().set_style("dropdown_text_part_color_hover", vec4{0.5f, 0, 0, 1});
    auto first_fill = [this] { return paint("dd").at(0); };
    EXPECT_EQ(first_fill(), "rect 0 0 136 20 " + colour(box.theme().get_style<vec4>("dropdown_text_part_color")));
    move({30, 35});
    EXPECT_TRUE(box.is_hover());
    EXPECT_EQ(first_fill(), "rect 0 0 136 20 0.5 0 0 1");
    // The mouse leaves before the focus is given, so the second frame is counted with hover out of
    // the way.
    move({300, 300});
    box.focus();
    int frames = 0;
    for (const std::string& line : paint("dd")) frames += line.rfind("frame ", 0) == 0;
    EXPECT_EQ(frames, 2);
}

TEST_F(DropDownTest, GradientFlagPaintsBothParts) {
    make();
    const auto calls = paint("dd");
    // The two parts meet at 136 and together fill the width of 160.
    EXPECT_EQ(calls.at(0), "gradient 0 0 136 20");
    EXPECT_EQ(calls.at(1), "gradient 136 0 24 20");
}

}  // namespace
}  // namespace kdsdk::ui::testing
