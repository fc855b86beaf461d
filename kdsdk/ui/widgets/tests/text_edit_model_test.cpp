// The editing model alone, with no window: what the text field does with its text, caret,
// selection, limits and history, independent of drawing and input.

#include "kdsdk/ui/widgets/text_edit_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kdsdk/ui/widgets/text_composition.h"

namespace kdsdk::ui {
namespace {

text_edit_model holding(const std::u16string& text) {
    text_edit_model m;
    m.insert(text);
    return m;
}

TEST(TextEditModel, HitTestLandsOnTheNearerEdgeOfEachCluster) {
    struct row {
        std::vector<float> widths;
        int x;
        int expected;
    };
    const row rows[] = {
        {{}, 5, 0},
        {{6, 6, 6}, 0, 0},
        {{6, 6, 6}, 2, 0},
        {{6, 6, 6}, 3, 1},  // the right half of the first character
        {{6, 6, 6}, 8, 1},
        {{6, 6, 6}, 10, 2},
        {{6, 6, 6}, 40, 3},
        {{6, 12, 0, 6}, 13, 3},  // past the middle of a surrogate pair: after both halves
        {{6, 12, 0, 6}, 11, 1},
        {{6, 0, 6}, 5, 2},  // a base and its zero-width mark are one cluster
    };
    for (const row& r : rows) EXPECT_EQ(input_hit_test(r.widths, r.x), r.expected) << "x " << r.x;
}

TEST(TextEditModel, UndoRingCountsOnlyValidEntries) {
    undo_ring ring;
    EXPECT_EQ(ring.undo(), nullptr);
    ring.push(u"a");
    ring.push(u"ab");
    ASSERT_NE(ring.undo(), nullptr);
    ring.push(u"ax");  // branch: "ab" is gone
    EXPECT_EQ(ring.redo(), nullptr);
    ASSERT_NE(ring.undo(), nullptr);
    EXPECT_EQ(*ring.redo(), u"ax");
    for (int i = 0; i < 40; ++i) ring.push(u"z");
    EXPECT_EQ(ring.undo_count(), 19u);
}

// Left, Right, Home and End are one caret move: from the caret to a target, growing the
// selection from its fixed end with Shift, collapsing it without.
TEST(TextEditModel, CaretMovesKeepTheFixedEndOfTheSelection) {
    struct step {
        char key;  // 'l' left, 'r' right, 'h' home, 'e' end
        bool shift;
        int caret;
        int selection;
        bool moved;
    };
    text_edit_model m = holding(u"abcdefg");
    const step script[] = {
        {'l', false, 6, 0, true}, {'l', true, 5, 1, true},   {'l', true, 4, 2, true},
        {'h', true, 0, 6, true},  {'h', true, 0, 6, false},  // at the edge with Shift: nothing
        {'e', true, 7, -1, true}, {'r', true, 7, -1, false}, {'r', false, 7, 0, false},  // collapses
        {'h', false, 0, 0, true}, {'r', true, 1, -1, true},  {'l', false, 0, 0, true},
    };
    for (const step& s : script) {
        const int target = s.key == 'l' ? m.step_left() : s.key == 'r' ? m.step_right() : s.key == 'h' ? 0 : m.length();
        EXPECT_EQ(m.move_caret(target, s.shift), s.moved) << s.key << s.shift << " at " << s.caret;
        EXPECT_EQ(m.caret(), s.caret) << s.key << s.shift;
        EXPECT_EQ(m.selection(), s.selection) << s.key << s.shift << " at " << s.caret;
    }
}

TEST(TextEditModel, StepsCrossASurrogatePairWholeAndErasingKeepsTheCaret) {
    text_edit_model m = holding(u"a😀b");
    m.set_caret(3);
    EXPECT_EQ(m.step_left(), 1);
    m.set_caret(1);
    EXPECT_EQ(m.step_right(), 3);
    EXPECT_TRUE(m.move_caret(m.step_right(), true));
    EXPECT_EQ(m.selected(), u"😀");
    EXPECT_TRUE(m.delete_selection());
    EXPECT_EQ(m.text(), u"ab");
    EXPECT_EQ(m.caret(), 1);
    EXPECT_FALSE(m.delete_selection());
    EXPECT_FALSE(m.erase(5, 1));  // beyond the text: nothing, no undo step
    EXPECT_EQ(m.history().position(), 2u);
}

TEST(TextEditModel, InsertionsLoseLineBreaksPassTheFilterWholeAndStopAtTheLimit) {
    struct row {
        int filter;
        std::int64_t limit;
        std::u16string before, typed, after;
        bool inserted, cut;
    };
    const row rows[] = {
        {text_edit_model::filter_any, -1, u"", u"a\r\nb", u"ab", true, false},
        {text_edit_model::filter_decimal, -1, u"1", u"23", u"123", true, false},
        {text_edit_model::filter_decimal, -1, u"1", u"2a", u"1", false, false},
        {text_edit_model::filter_hexadecimal, -1, u"", u"0aF9", u"0aF9", true, false},
        {text_edit_model::filter_any, 3, u"ab", u"xyz", u"abx", true, true},
        {text_edit_model::filter_any, 3, u"abcdef", u"x", u"abcdef", true, true},  // no room at all
        {text_edit_model::filter_any, 3, u"ab", u"😀", u"ab", true, true},          // never half a pair
    };
    for (const row& r : rows) {
        text_edit_model m = holding(r.before);
        m.character_filter = r.filter;
        m.maximum_length = r.limit;
        const text_edit_model::insertion done = m.insert(r.typed);
        EXPECT_EQ(m.text(), r.after) << static_cast<int>(r.filter) << " " << r.limit;
        EXPECT_EQ(done.inserted, r.inserted) << static_cast<int>(m.text().size());
        EXPECT_EQ(done.cut, r.cut) << static_cast<int>(m.text().size());
    }
}

// An open composition is replaced in place; its own length leaves room under the limit.
TEST(TextEditModel, ACompositionReplacesItsRangeAndPlacesTheCaretInsideIt) {
    text_edit_model m = holding(u"ab");
    m.maximum_length = 3;
    text_composition c;
    c.begin(1, 0x0411);
    EXPECT_EQ(c.language, text_composition::language_japanese);
    m.replace(c.start, c.length, u"\u304B", 1);
    EXPECT_EQ(m.text(), u"a\u304Bb");
    EXPECT_EQ(c.length, 1u);
    const text_edit_model::insertion done = m.replace(c.start, c.length, u"\u304C", 0);
    EXPECT_FALSE(done.cut);
    EXPECT_EQ(m.text(), u"a\u304Cb");
    EXPECT_EQ(m.caret(), 1);
    EXPECT_EQ(text_composition::class_of(0x0412), text_composition::language_korean);
    EXPECT_EQ(text_composition::class_of(0x0804), text_composition::language_other);  // Chinese
}

TEST(TextEditModel, UndoAndRedoPutTheCaretAtTheEnd) {
    text_edit_model m;
    m.insert(u"ab");
    m.insert(u"c");
    m.set_caret(1);
    EXPECT_TRUE(m.move_caret(0, true));
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(m.text(), u"ab");
    EXPECT_EQ(m.caret(), 2);
    EXPECT_EQ(m.selection(), 0);
    EXPECT_TRUE(m.redo());
    EXPECT_EQ(m.text(), u"abc");
    EXPECT_FALSE(m.redo());
}

}  // namespace
}  // namespace kdsdk::ui
