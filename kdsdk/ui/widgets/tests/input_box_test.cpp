/*
 * Runs an input_box and its inner editor on a headless host and checks text, caret, selection,
 * drawing and reported events. The fixture posts characters, keys and mouse input, dispatches
 * them, and then compares the editor's state with the recorded log, where an entry is the widget's
 * name and an event number. The log and the agents list build up until they are emptied:
 * focus_box() empties the log but not agents, so counts in most tests start after the focus.
 * Modifier keys are fixture flags that the keyboard's key source reads, so they have to be set
 * before the input is dispatched. Clipboard, clock, menu choices and input method are scripted
 * through the host in the same way.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "kdsdk/ui/keys.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

// The headless drawer's fixed metrics at the default 12-unit input font: 6 units per UTF-16
// unit; a measured text is one unit wider (calc_text_size adds 1).
constexpr int unit = 6;
// Empty text measures 0 without the extra unit; four units measure 4 * 6 + 1 = 25.
int measured(int units) { return units == 0 ? 0 : units * unit + 1; }

// A 200 x 26 box at (10, 10): margins (3, 3), so the editor is 194 x 20 at (13, 13) in the
// window, inside a 195 x 20 clipping panel.
class InputBoxTest : public widget_test {
protected:
    InputBoxTest() {
        // Answers modifier queries from the fixture's flags, for the general Shift and Ctrl codes
        // as well as their left and right variants. Any other key reads as up, so a test's outcome
        // does not depend on the real keyboard.
        keyboard::set_key_source([this](int vk) {
            switch (vk) {
            case 0x10:
            case 0xA0:
            case 0xA1: return shift_down;
            case 0x11:
            case 0xA2:
            case 0xA3: return ctrl_down;
            case 0xA5: return right_alt_down;
            default: return false;
            }
        });
        box.set_name("Search");
        box.create(win->root(), {10, 10, 200, 26});
        events.watch(&box, "box",
                     {event_type::value_changed, event_type::clicked, event_type::cancelled, event_type::char_input,
                      event_type::focus_gained, event_type::focus_lost});
        // A second subscription to the same event, beside the one that writes the log. The agent
        // tells who caused the change: 0 for the user's edits, 1 for a set_text() by the program.
        event_manager::instance()->add_event(&box, &events, event_type::value_changed,
                                             [this](const event_info& e) { agents.push_back(e.agent); });
        event_manager::instance()->add_event(&box, &events, event_type::clicked,
                                             [this](const event_info& e) { click_agents.push_back(e.agent); });
    }

    input_inside_panel& in() { return box.inside; }
    // Moves the focus into the editor and drops everything logged so far, including the change
    // from an earlier set_text(). Call it after preparing the text if the test counts events.
    void focus_box() {
        box.focus();
        host.dispatch_all();
        events.take();
    }
    // Posts character messages, not key presses. Backspace, Enter and Escape therefore have a
    // character form here, such as "\b", and a character outside the basic plane arrives as two
    // messages.
    void type(std::u16string_view text) {
        for (char16_t c : text) host.post_char(*win, c);
        host.dispatch_all();
    }
    // Holds Ctrl, and Shift if asked, for one key press. Both flags are cleared afterwards, or
    // later typing would be taken for Ctrl characters.
    void ctrl(int vk, bool with_shift = false) {
        ctrl_down = true;
        shift_down = with_shift;
        key(vk);
        ctrl_down = shift_down = false;
    }
    void shift_key(int vk) {
        shift_down = true;
        key(vk);
        shift_down = false;
    }
    // Counts the value_changed entries (37) logged since the log was last emptied.
    int changes() { return static_cast<int>(std::count(events.log.begin(), events.log.end(), "box:37")); }
    // The editor's top-left corner in the window.
    _vec2<int> editor_at(int x) { return {13 + in().rect().x + x, 20}; }
    headless::headless_ime& ime() { return static_cast<headless::headless_ime&>(win->input_method()->native()); }

    input_box box;
    recorder events;
    std::vector<event_agent> agents;
    std::vector<event_agent> click_agents;
    bool ctrl_down = false;
    bool right_alt_down = false;
};

// ---------------------------------------------------------------- structure and drawing

TEST_F(InputBoxTest, BuildsItsClippingPanelAndEditorInsideTheMargins) {
    // The width is 200 - 3 - 3 = 194 plus one for the clipping panel, and the height is 26 - 6 =
    // 20.
    EXPECT_EQ(box.margins_panel.rect(), (ivec4{3, 3, 195, 20}));
    EXPECT_EQ(in().rect(), (ivec4{0, 0, 194, 20}));
    EXPECT_EQ(in().home_rect(), (ivec4{0, 0, 194, 20}));
    EXPECT_EQ(in().spare_room(), 40);
    EXPECT_EQ(box.margins_panel.name(), "Searchmargins");
    EXPECT_EQ(in().name(), "Searchinside");
    EXPECT_TRUE(box.tab_stop());
    EXPECT_FALSE(in().tab_stop());

    // Focusing the box lands in the editor, and the editor's focus is reported on the box.
    box.focus();
    host.dispatch_all();
    EXPECT_EQ(win->focused_widget(), &in());
    EXPECT_TRUE(in().focused());
    EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "box:33"), 2);  // the window's, then the editor's

    // Growing the box grows the clipping panel, the visible width and the editor with it.
    box.set_rect({10, 10, 250, 30});
    EXPECT_EQ(box.margins_panel.rect(), (ivec4{3, 3, 245, 24}));
    EXPECT_EQ(in().home_rect().w, 244);
    EXPECT_EQ(in().rect().w, 244);

    // New margins re-place both children.
    box.theme().set_style("input_inside_margins", _vec2<int>{5, 4});
    // With margins (5, 4) in a 250 x 30 box: 250 - 10 + 1 = 241 wide, 30 - 8 = 22 high, and the
    // editor one unit narrower at 240.
    EXPECT_EQ(box.margins_panel.rect(), (ivec4{5, 4, 241, 22}));
    EXPECT_EQ(in().rect().w, 240);
}

TEST_F(InputBoxTest, BoxDrawsItsOwnBackgroundAndBorder) {
    EXPECT_EQ(paint("Search"),
              (std::vector<std::string>{"rect 0 0 200 26 0.1 0.1 0.1 1", "frame 0.5 0.5 199.5 25.5 1 1 1 1"}));
}

TEST_F(InputBoxTest, PlaceholderShowsUntilFocusedUnlessAskedToStay) {
    // The second argument decides whether the placeholder remains once the empty field has the
    // focus.
    in().set_placeholder("Search effects", false);
    EXPECT_EQ(paint("Searchinside"), (std::vector<std::string>{"text 0 0 194 20 Search effects"}));
    EXPECT_EQ(drawer_of(*win).text_colour, (vec4{0.5f, 0.5f, 0.5f, 1}));
    focus_box();
    std::vector<std::string> focused = paint("Searchinside");
    EXPECT_TRUE(
        std::none_of(focused.begin(), focused.end(), [](const std::string& s) { return s.rfind("text", 0) == 0; }));
    in().set_placeholder("Search effects", true);
    focused = paint("Searchinside");
    EXPECT_EQ(focused.back(), "text 0 0 194 20 Search effects");
}

TEST_F(InputBoxTest, CaretSelectionAndDisabledTextAreDrawnInTheirColours) {
    focus_box();
    type(u"abcd");
    // The caret is the inverse of the box's background, a 1-unit line after the text.
    std::vector<std::string> calls = paint("Searchinside");
    // Four units measure 25, so the line stands at x = 25.5, half a unit in.
    EXPECT_EQ(calls.front(),
              "line " + std::to_string(measured(4)) + ".5 0.5 " + std::to_string(measured(4)) + ".5 20.5");
    // 1 - 0.1 = 0.9 for each colour channel, with alpha left at 1.
    EXPECT_EQ(drawer_of(*win).pen_colour, (vec4{0.9f, 0.9f, 0.9f, 1}));
    EXPECT_EQ(calls.back(), "text 0 0 194 20 abcd");

    shift_key(keys::left);
    shift_key(keys::left);
    calls = paint("Searchinside");
    // Selection [2, 4) and no caret line while something is selected.
    EXPECT_EQ(calls.front(), "rect " + std::to_string(measured(2)) + " 0 12 20 0.2 0.6 1 1");
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("line", 0) == 0; }));

    box.enable(false);
    // Painted again before the colour is read, since the drawer holds the colour from its last
    // painting.
    paint("Searchinside");
    EXPECT_EQ(drawer_of(*win).text_colour, (vec4{0.5f, 0.5f, 0.5f, 1}));
}

// ---------------------------------------------------------------- editing

TEST_F(InputBoxTest, MaximumLengthCutsAPasteAndBeepsOnce) {
    in().set_text("ab");
    // Leaves room for one unit, so "x" goes in, "yz" is dropped, and the cut gives one beep for
    // the whole paste.
    in().model().maximum_length = 3;
    focus_box();
    host.clipboard_text = u"xyz";
    ctrl('V');
    EXPECT_EQ(box.get_text(), "abx");
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(agents.back(), 0);
}

TEST_F(InputBoxTest, TextAlreadyLongerThanItsLimitTakesNothingMore) {
    in().set_text("abcdef");
    in().model().maximum_length = 3;
    focus_box();
    // The text is three units over the limit, which counts as no room, not as a reason to shorten
    // it. The typed letter and the paste are each refused with a beep.
    type(u"x");
    host.clipboard_text = u"yz";
    ctrl('V');
    EXPECT_EQ(box.get_text(), "abcdef");
    EXPECT_EQ(host.beeps, 2);
    // Deleting still works, and once below the limit the room is the difference.
    for (int i = 0; i < 4; ++i) type(u"\b");
    type(u"xyz");
    EXPECT_EQ(box.get_text(), "abx");
}

TEST_F(InputBoxTest, CutAtTheLimitNeverSplitsASurrogatePair) {
    in().set_text("ab");
    in().model().maximum_length = 3;
    focus_box();
    host.clipboard_text = u"\U0001F600";  // two UTF-16 units, one unit of room
    ctrl('V');
    EXPECT_EQ(in().text(), u"ab");
    EXPECT_EQ(host.beeps, 1);
    in().model().maximum_length = 4;
    events.take();
    // The first half alone must not enter the text or be reported; the insertion happens when the
    // second half arrives. The limit of 4 leaves exactly the two units it needs.
    type(u"\xD83D\xDE00");  // typed as two character messages
    EXPECT_EQ(in().text(), u"ab\U0001F600");
    EXPECT_EQ(changes(), 1);  // the pair goes in as one character
}

TEST_F(InputBoxTest, InsertionsAreFilteredAndLoseLineBreaks) {
    struct row {
        int filter;
        std::u16string paste;
        std::string expected;
    };
    // Line breaks are dropped and do not count against the filter, so "1\r\n2" passes as decimal
    // "12". Any other unfit character rejects the whole paste: "12a" inserts nothing, not "12".
    const row rows[] = {
        {text_edit_model::filter_any, u"a\r\nb", "ab"},     {text_edit_model::filter_any, u"\n1\r", "1"},
        {text_edit_model::filter_decimal, u"123", "123"},   {text_edit_model::filter_decimal, u"12a", ""},
        {text_edit_model::filter_decimal, u"1\r\n2", "12"}, {text_edit_model::filter_hexadecimal, u"0aF9", "0aF9"},
        {text_edit_model::filter_hexadecimal, u"0x1", ""},
    };
    focus_box();
    for (const row& r : rows) {
        in().set_text("");
        in().model().character_filter = r.filter;
        host.clipboard_text = r.paste;
        ctrl('V');
        EXPECT_EQ(box.get_text(), r.expected) << "filter " << r.filter;
    }
}

TEST_F(InputBoxTest, TypingOverASelectionDeletesThenInserts) {
    in().set_text("hello");
    EXPECT_EQ(agents, (std::vector<event_agent>{1}));
    focus_box();
    ctrl('A');
    type(u"x");
    EXPECT_EQ(box.get_text(), "x");
    // Replacing a selection is two changes, the deletion and the insertion, followed by the
    // character report.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"box:37", "box:37", "box:11"}));
}

TEST_F(InputBoxTest, BackspaceAtTheStartChangesNothingButReportsTheCharacter) {
    in().set_text("ab");
    focus_box();
    // With the caret at 0 there is nothing before it to erase. The character is still reported,
    // but no change is, while Delete takes the unit after the caret.
    key(keys::home);
    type(u"\b");
    EXPECT_EQ(box.get_text(), "ab");
    EXPECT_EQ(events.take(), (std::vector<std::string>{"box:11"}));
    key(keys::del);
    EXPECT_EQ(box.get_text(), "b");
    EXPECT_EQ(changes(), 1);
}

TEST_F(InputBoxTest, EnterEscapeAndCtrlCharacters) {
    in().set_text("ab");
    focus_box();
    // Enter is reported as clicked (38) and inserts nothing. The Escape character is reported as
    // cancelled (39) and leaves the text alone, unlike the Escape key further down.
    type(u"\r");
    EXPECT_EQ(events.take(), (std::vector<std::string>{"box:38"}));
    EXPECT_EQ(click_agents, (std::vector<event_agent>{0}));
    type(u"\x1B");
    EXPECT_EQ(events.take(), (std::vector<std::string>{"box:39"}));
    // Ctrl+letter characters are ignored without any event; AltGr characters are typed.
    ctrl_down = true;
    type(u"\x01");
    EXPECT_TRUE(events.take().empty());
    // AltGr shows up as Ctrl together with the right Alt key. The second flag is what tells a
    // typed "@" from a Ctrl shortcut.
    right_alt_down = true;
    type(u"@");
    ctrl_down = right_alt_down = false;
    EXPECT_EQ(box.get_text(), "ab@");
    // The Escape key empties the field and gives the focus back to the window.
    events.take();
    key(keys::escape);
    EXPECT_EQ(box.get_text(), "");
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(win->focused_widget(), &win->root());
    EXPECT_FALSE(in().focused());
}

// ---------------------------------------------------------------- caret and selection

TEST_F(InputBoxTest, ShiftArrowsHomeAndEndSelect) {
    in().set_text("abcdefg");
    focus_box();
    // The caret starts at the end, 7, so two steps put it at 5. That place becomes the fixed end
    // of the selection when Shift is held.
    for (int i = 0; i < 2; ++i) key(keys::left);
    ASSERT_EQ(in().caret(), 5);
    for (int i = 0; i < 3; ++i) shift_key(keys::left);
    EXPECT_EQ(in().caret(), 2);
    EXPECT_EQ(in().selection(), 3);
    EXPECT_EQ(in().get_selected_text(), "cde");

    // The fixed end stays at 5 as the caret jumps: Home selects [0, 5) and End flips the selection
    // to [5, 7).
    shift_key(keys::home);
    EXPECT_EQ(in().caret(), 0);
    EXPECT_EQ(in().get_selected_text(), "abcde");
    shift_key(keys::end);
    EXPECT_EQ(in().caret(), 7);
    EXPECT_EQ(in().get_selected_text(), "fg");
    shift_key(keys::right);  // at the edge: nothing moves, the selection stays
    EXPECT_EQ(in().get_selected_text(), "fg");
    key(keys::right);  // at the edge without Shift: the selection collapses
    EXPECT_EQ(in().selection(), 0);

    ctrl('A');
    key(keys::home);
    EXPECT_EQ(in().caret(), 0);
    EXPECT_EQ(in().selection(), 0);
    ctrl('A');
    key(keys::end);
    key(keys::home);
    shift_key(keys::right);
    key(keys::left);  // at 0 with a selection: Left clears it
    EXPECT_EQ(in().caret(), 0);
    EXPECT_EQ(in().selection(), 0);
}

TEST_F(InputBoxTest, SurrogatePairsMoveAndEraseWholeAndCombiningMarksStaySeparateUnits) {
    in().set_text("a\U0001F600b");
    focus_box();
    // The text is four units, with the pair at 1 and 2. The caret goes from 4 to 3, then over both
    // halves to 1; stopping at 2 would split the pair.
    key(keys::left);
    key(keys::left);
    EXPECT_EQ(in().caret(), 1);  // over the pair in one step
    shift_key(keys::right);
    EXPECT_EQ(in().get_selected_text(), "\U0001F600");
    key(keys::end);
    key(keys::left);
    EXPECT_EQ(in().caret(), 3);
    type(u"\b");
    EXPECT_EQ(box.get_text(), "ab");

    // "e" + combining acute: the mark is its own unit, Backspace takes it alone.
    in().set_text("e\xCC\x81");
    EXPECT_EQ(in().text().size(), 2u);
    type(u"\b");
    EXPECT_EQ(box.get_text(), "e");
}

TEST_F(InputBoxTest, ClickAndDragPlaceTheCaretAndSelect) {
    in().set_text("abcdefgh");
    focus_box();
    // x = 13 falls in "c", which covers 12 to 18, before its middle, so the caret goes in front of
    // it at index 2.
    down(editor_at(2 * unit + 1));  // left half of "c"
    EXPECT_EQ(in().caret(), 2);
    EXPECT_TRUE(in().dragging());
    EXPECT_EQ(mouse::get_captured_widget(), &in());
    // x = 34 is past the middle of "f" (30 to 36), so the caret goes after it. The selection runs
    // from the pressed index 2 to 6.
    move(editor_at(5 * unit + 4));  // right half of "f"
    EXPECT_EQ(in().caret(), 6);
    EXPECT_EQ(in().get_selected_text(), "cdef");
    // The pressed index 2 remains the fixed end, so dragging past it to the left selects [0, 2).
    // The mouse capture lets the drag go on outside the editor.
    move(editor_at(-20));  // left of the field: index 0
    EXPECT_EQ(in().caret(), 0);
    EXPECT_EQ(in().get_selected_text(), "ab");
    up(editor_at(-20));
    EXPECT_FALSE(in().dragging());
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);

    host.post_double_click(*win, editor_at(3));
    host.dispatch_all();
    EXPECT_EQ(in().get_selected_text(), "abcdefgh");

    move(editor_at(3));
    EXPECT_EQ(host.cursor_shape, cursor_ibeam);
    move({300, 300});
    EXPECT_EQ(host.cursor_shape, cursor_arrow);
}

TEST_F(InputBoxTest, LongTextScrollsSoTheEndIsInViewAfterAnEdit) {
    focus_box();
    type(std::u16string(40, u'x'));  // 241 units wide, the field shows 194
    // The editor itself is moved inside the clipping panel: 194 - 241 = -47 brings the text's end
    // to the right edge. Its width is the text plus the spare room, 241 + 40 = 281.
    EXPECT_EQ(in().rect().x, 194 - measured(40));
    EXPECT_EQ(in().rect().w, measured(40) + 40);
    key(keys::home);
    EXPECT_EQ(in().rect().x, 0);  // the caret at 0 is in view
    for (int i = 0; i < 5; ++i) key(keys::right);
    // The edit happens at index 5, yet the view goes to the end of the text: 41 units measure 247,
    // so x = 194 - 247 = -53.
    type(u"y");
    EXPECT_EQ(in().rect().x, 194 - measured(41));
    // Once the text is empty the editor returns to its home rectangle.
    ctrl('A');
    key(keys::del);
    EXPECT_EQ(in().rect().x, 0);
    EXPECT_EQ(in().rect().w, 194);
}

// ---------------------------------------------------------------- undo and redo

TEST_F(InputBoxTest, UndoReachesNineteenStepsBackAndRedoWalksForward) {
    focus_box();
    for (int i = 0; i < 25; ++i) type(std::u16string(1, static_cast<char16_t>(u'a' + i)));
    ASSERT_EQ(in().text().size(), 25u);
    events.take();
    // Taking the log does not empty this list, so it still holds the 25 typed changes until
    // cleared here.
    agents.clear();
    // 25 - 19 = 6 letters remain. The next undo finds no older text, changes nothing and adds no
    // report, which the count of 19 confirms.
    for (int i = 0; i < 19; ++i) ctrl('Z');
    EXPECT_EQ(in().text(), u"abcdef");
    EXPECT_EQ(in().caret(), 6);
    ctrl('Z');  // refused
    EXPECT_EQ(in().text(), u"abcdef");
    // Each step is reported like a typed change.
    EXPECT_EQ(changes(), 19);
    EXPECT_EQ(agents, std::vector<event_agent>(19, 0));
    for (int i = 0; i < 19; ++i) ctrl('Z', true);
    EXPECT_EQ(in().text().size(), 25u);
    ctrl('Z', true);  // nothing left to redo
    EXPECT_EQ(in().text().size(), 25u);
}

TEST_F(InputBoxTest, UndoAfterAnEditNeverBringsBackTheDiscardedBranch) {
    struct step {
        char what;  // 't' type a letter, 'u' undo, 'r' redo
        int count;
    };
    focus_box();
    for (int i = 0; i < 25; ++i) type(std::u16string(1, static_cast<char16_t>(u'a' + i)));
    // Typing 25 letters has already pushed out the texts shorter than six. Three undos leave 22
    // letters and "Z" makes 23 units, replacing the redo branch. Of the 30 undos 23 - 6 = 17 take
    // effect and the rest are refused.
    const step script[] = {{'u', 3}, {'t', 1}, {'u', 30}};
    for (const step& s : script) {
        for (int i = 0; i < s.count; ++i) {
            if (s.what == 't') type(u"Z");
            if (s.what == 'u') ctrl('Z');
            if (s.what == 'r') ctrl('Z', true);
        }
    }
    // Every text the undo walk shows must be a prefix of the branch that was kept.
    EXPECT_EQ(in().history().undo_count(), 0u);
    const std::u16string kept = u"abcdefghijklmnopqrstuvZ";
    EXPECT_EQ(kept.rfind(in().text(), 0), 0u) << input_utf16_to_utf8(in().text());
    EXPECT_EQ(in().text(), u"abcdef");  // 19 entries behind the edit, never more
    ctrl('Z', true);
    EXPECT_EQ(in().text(), u"abcdefg");
}

// ---------------------------------------------------------------- clipboard and context menu

TEST_F(InputBoxTest, CopyCutAndPasteGoThroughTheClipboard) {
    in().set_text("hello world");
    focus_box();
    for (int i = 0; i < 5; ++i) shift_key(keys::left);
    ctrl('C');
    EXPECT_EQ(host.clipboard_text, u"world");
    ctrl('X');
    EXPECT_EQ(box.get_text(), "hello ");
    key(keys::home);
    ctrl('V');
    EXPECT_EQ(box.get_text(), "worldhello ");
    // Copying with nothing selected keeps what the clipboard held.
    host.clipboard_text = u"keep";
    ctrl('C');
    EXPECT_EQ(host.clipboard_text, u"keep");
}

TEST_F(InputBoxTest, CutAndPasteDoNothingWhenTheClipboardFails) {
    in().set_text("abc");
    focus_box();
    // The selection has to survive both failures. Cut may delete only after the copy has
    // succeeded, and paste must have text in hand before it replaces the selection; otherwise
    // "abc" would be lost.
    ctrl('A');
    host.clipboard_unavailable = true;
    ctrl('X');
    EXPECT_EQ(box.get_text(), "abc");
    ctrl('V');
    EXPECT_EQ(box.get_text(), "abc");
    host.clipboard_unavailable = false;
    host.clipboard_text.reset();  // open, but no text on it
    ctrl('V');
    EXPECT_EQ(box.get_text(), "abc");
    EXPECT_EQ(in().get_selected_text(), "abc");
    EXPECT_EQ(changes(), 0);
}

TEST_F(InputBoxTest, PasswordFieldsRefuseCopyAndCut) {
    in().set_text("secret");
    in().password = true;
    focus_box();
    host.clipboard_text = u"before";
    // Copy must leave the clipboard as it was, and cut must also keep the text, since deleting it
    // without a copy would lose it.
    ctrl('A');
    ctrl('C');
    ctrl('X');
    EXPECT_EQ(host.clipboard_text, u"before");
    EXPECT_EQ(box.get_text(), "secret");
    EXPECT_FALSE(ime().attached);  // and the input method stays off
}

TEST_F(InputBoxTest, ContextMenuEnablesItsItemsAndRunsTheChoice) {
    in().set_text("abc");
    focus_box();
    const auto* menu = static_cast<headless::headless_menu*>(&in().context_menu().native());
    std::vector<std::string> texts;
    for (const auto& item : menu->items) texts.push_back(item.separator ? "-" : item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Cut", "Copy", "Paste", "Delete", "-", "Select All"}));

    // Answers are queued before the press, because the menu opens and takes its choice while the
    // press is dispatched. Choosing a greyed item has no effect, so the text stays "abc".
    host.menu_answers = {input_inside_panel::menu_cut};  // greyed without a selection
    down(editor_at(3), 2);
    EXPECT_EQ(host.menus_shown, 1);
    EXPECT_FALSE(menu->find(input_inside_panel::menu_cut)->enabled);
    EXPECT_FALSE(menu->find(input_inside_panel::menu_delete)->enabled);
    EXPECT_TRUE(menu->find(input_inside_panel::menu_paste)->enabled);
    EXPECT_EQ(box.get_text(), "abc");
    // The menu position is the window position shifted by 100 on both axes: (16, 20) becomes (116,
    // 120).
    EXPECT_EQ(host.last_menu_position, (_vec2<int>{100 + editor_at(3).x, 100 + 20}));
    EXPECT_EQ(host.cursor_shape, cursor_ibeam);

    host.menu_answers = {input_inside_panel::menu_select_all};
    down(editor_at(3), 2);
    EXPECT_EQ(in().get_selected_text(), "abc");
    host.menu_answers = {input_inside_panel::menu_cut};
    // The right-button press does not clear the selection made by the previous choice, which is
    // why Cut is enabled this time.
    down(editor_at(3), 2);
    EXPECT_TRUE(menu->find(input_inside_panel::menu_cut)->enabled);
    EXPECT_EQ(box.get_text(), "");
    EXPECT_EQ(host.clipboard_text, u"abc");
    host.menu_answers = {input_inside_panel::menu_paste};
    down(editor_at(3), 2);
    EXPECT_EQ(box.get_text(), "abc");
    // Two answers for two presses, used up in order: the first selects everything and the second
    // deletes it.
    host.menu_answers = {input_inside_panel::menu_select_all, input_inside_panel::menu_delete};
    down(editor_at(3), 2);
    down(editor_at(3), 2);
    EXPECT_EQ(box.get_text(), "");
}

// ---------------------------------------------------------------- focus, caret blink, input method

TEST_F(InputBoxTest, CaretBlinksEvery500MsWhileFocused) {
    focus_box();
    EXPECT_TRUE(in().caret_phase());
    // 499 and then 1 pin the switch to exactly 500 ms.
    host.advance_time(499);
    EXPECT_TRUE(in().caret_phase());
    host.advance_time(1);
    EXPECT_FALSE(in().caret_phase());
    host.advance_time(500);
    EXPECT_TRUE(in().caret_phase());
    type(u"a");  // typing shows the caret at once
    host.advance_time(500);
    EXPECT_FALSE(in().caret_phase());
    type(u"b");
    EXPECT_TRUE(in().caret_phase());

    // Losing the focus hides the caret and stops the blink timer, so no timer is left running on
    // the window.
    win->set_focus(&win->root(), focus_program);
    EXPECT_FALSE(in().caret_phase());
    EXPECT_EQ(win->native().timer_count(), 0u);
    // Two typed letters give a change and a character report each, then comes the loss of focus
    // (34). Blinking adds nothing to the log.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"box:37", "box:11", "box:37", "box:11", "box:34"}));
}

TEST_F(InputBoxTest, FocusAttachesTheInputMethodAtTheEditor) {
    focus_box();
    EXPECT_TRUE(ime().attached);
    EXPECT_EQ(ime().caret_rect(), (ivec4{13 + 36, 13 + 3, 194, 20}));
    EXPECT_EQ(ime().candidate_placements, 1);
    win->set_focus(&win->root(), focus_program);
    EXPECT_FALSE(ime().attached);

    // Digit-only fields keep the input method off.
    in().model().character_filter = text_edit_model::filter_decimal;
    focus_box();
    EXPECT_FALSE(ime().attached);
}

TEST_F(InputBoxTest, JapaneseCompositionIsShownInlineAndCommittedOnce) {
    in().set_text("ab");
    focus_box();
    key(keys::left);
    // 0x0411 is the Windows language identifier for Japanese. The composition opens at the caret,
    // index 1.
    ime().start_composition(0x0411);
    EXPECT_EQ(in().language(), text_composition::language_japanese);
    ime().update_composition(u"\u304B", 1);
    // Each update replaces the composition's earlier text, so two units stand between "a" and "b",
    // and the caret is at 1 + 2 = 3.
    ime().update_composition(u"\u304B\u3093", 2);
    EXPECT_EQ(in().text(), u"a\u304B\u3093b");
    EXPECT_EQ(in().caret(), 3);
    // The composition begins after "a" at 7 and is 13 wide. Its underline runs from 7.5 to 20.5,
    // just below the box's bottom at 2 + 16 = 18.
    EXPECT_EQ(in().composition_box(), (ivec4{measured(1), 2, measured(2), 16}));
    EXPECT_EQ(changes(), 0);  // updates are not yet a value
    std::vector<std::string> calls = paint("Searchinside");
    const std::string underline =
        "line " + std::to_string(measured(1)) + ".5 18.5 " + std::to_string(measured(1) + measured(2)) + ".5 18.5";
    EXPECT_NE(std::find(calls.begin(), calls.end(), underline), calls.end());

    // The final text replaces the two provisional units with one, which puts the caret at 2. This
    // is the single change that gets reported.
    ime().finish_composition(u"\u6F22");
    EXPECT_EQ(in().text(), u"a\u6F22b");
    EXPECT_EQ(in().caret(), 2);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(in().composition_length(), 0);
    EXPECT_EQ(in().language(), text_composition::language_other);
    // Each update and the end are undo steps.
    ctrl('Z');
    EXPECT_EQ(in().text(), u"a\u304B\u3093b");
}

TEST_F(InputBoxTest, KoreanCompositionHidesTheCaretAndBlinksTheBlock) {
    focus_box();
    ime().start_composition(0x0412);
    ime().update_composition(u"\uD55C", 1);
    // Paints afresh at each call, because the block's colour follows the blink phase. It also
    // checks that no caret line is drawn, then returns the first drawing call, the block itself.
    auto block = [&]() -> std::string {
        const std::vector<std::string> calls = paint("Searchinside");
        EXPECT_TRUE(
            std::none_of(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("line", 0) == 0; }));
        return calls.front();
    };
    const std::string box_rect = "rect 0 2 " + std::to_string(measured(1)) + " 16 ";
    EXPECT_EQ(block(), box_rect + "0.578 0.578 0.578 1");
    host.advance_time(500);
    // Half a blink later the same rectangle is drawn 0.3 darker, so the block changes shade where
    // a caret would vanish.
    EXPECT_EQ(block(), box_rect + "0.278 0.278 0.278 1");
}

TEST_F(InputBoxTest, CompositionAtTheLimitReplacesItselfAndLosingFocusCommitsIt) {
    in().set_text("ab");
    in().model().maximum_length = 3;
    focus_box();
    ime().start_composition(0x0411);
    ime().update_composition(u"\u304B", 1);
    // The limit leaves one unit, and the open composition already fills it. Its own length has to
    // count as free when it is replaced, or this update would be refused with a beep.
    ime().update_composition(u"\u304C", 1);  // replaces the open composition: still room
    EXPECT_EQ(in().text(), u"ab\u304C");
    EXPECT_EQ(host.beeps, 0);
    win->set_focus(&win->root(), focus_program);  // completes the composition
    EXPECT_FALSE(ime().composing());
    EXPECT_EQ(in().text(), u"ab\u304C");
    EXPECT_EQ(changes(), 1);
    EXPECT_FALSE(ime().attached);
}

TEST_F(InputBoxTest, CommitOnBlurAndSelectOnFocus) {
    in().set_text("abc");
    // Both options are set before the focus arrives, since one acts on gaining it and the other on
    // losing it.
    in().commit_on_blur = true;
    in().select_on_focus = true;
    focus_box();
    EXPECT_EQ(in().get_selected_text(), "abc");
    win->set_focus(&win->root(), focus_program);
    const std::vector<std::string> log = events.take();
    // The commit is reported as clicked (38) before the loss of focus (34). Its agent is 1, which
    // sets it apart from Enter, reported with 0.
    EXPECT_EQ(log, (std::vector<std::string>{"box:38", "box:34"}));
    EXPECT_EQ(click_agents, (std::vector<event_agent>{1}));
}

}  // namespace
}  // namespace kdsdk::ui::testing
