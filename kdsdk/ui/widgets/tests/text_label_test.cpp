/*
 * Checks how a text label turns theme values into alignment, what it paints and how it fits its
 * size to its text. The fixture creates a named label in a headless window whose drawer logs calls
 * as text. The tests then change theme or text, repaint and compare the log, the drawer's last
 * settings or the label's rectangle. The last test runs a label that has no window at all.
 */
#include "kdsdk/ui/widgets/text_label.h"

#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

class TextLabelTest : public widget_test {
protected:
    TextLabelTest() {
        // paint("label") finds the label's calls in the log by this name.
        label.set_name("label");
        label.theme().set_style("label_font_size", 10.0f);  // the fake metrics: 5 units per character
        label.create(win->root(), {10, 20, 60, 30});
    }
    // A member of the derived class, so it is destroyed before the window held by the base.
    text_label label;
};

TEST(TextLabelAlign, StoredValuesMapToTheDrawerAndOthersCentre) {
    const std::pair<std::int32_t, text_align> aligns[] = {{0, text_align_left},
                                                          {1, text_align_center},
                                                          {2, text_align_right},
                                                          {7, text_align_center},
                                                          {-1, text_align_center}};
    for (auto [stored, expected] : aligns) EXPECT_EQ(label_text_align(stored), expected) << stored;
    // Zero means centre here, whereas horizontally it means left; values outside 0..2 fall back to
    // centre in both directions.
    const std::pair<std::int32_t, text_valign> valigns[] = {{0, text_valign_center},
                                                            {1, text_valign_top},
                                                            {2, text_valign_bottom},
                                                            {3, text_valign_center},
                                                            {-5, text_valign_center}};
    for (auto [stored, expected] : valigns) EXPECT_EQ(label_text_valign(stored), expected) << stored;
}

TEST_F(TextLabelTest, DrawsFillFrameAndAlignedText) {
    label.theme().set_style("default_back_color", vec4{0.5f, 0, 0, 1});
    label.theme().set_style("default_border_color", vec4{0, 0.5f, 0, 1});
    // 7 is no stored alignment, so the drawer is expected to receive centre.
    label.theme().set_style("label_text_align", 7);
    label.theme().set_style("label_text_valign", text_valign_bottom);
    label.set_text("Hi");
    // Coordinates are relative to the label, so its position (10, 20) does not appear; the frame
    // is inset by half a unit on each side.
    EXPECT_EQ(paint("label"), (std::vector<std::string>{"rect 0 0 60 30 0.5 0 0 1", "frame 0.5 0.5 59.5 29.5 0 0.5 0 1",
                                                        "text 0 0 60 30 Hi"}));
    const auto& d = drawer_of(*win);
    EXPECT_EQ(d.align, text_align_center);
    EXPECT_EQ(d.valign, text_valign_bottom);
    EXPECT_FLOAT_EQ(d.font_size, 10.0f);
    EXPECT_EQ(d.font_family, "tahoma");
}

TEST_F(TextLabelTest, DisabledLabelDrawsItsTextAtHalfOpacity) {
    label.theme().set_style("label_font_color", vec4{0.2f, 0.4f, 0.6f, 0.9f});
    label.set_text("Hi");
    paint("label");
    EXPECT_EQ(drawer_of(*win).text_colour, (vec4{0.2f, 0.4f, 0.6f, 0.9f}));
    win->root().enable(false);  // a parent is enough
    paint("label");
    // Disabling replaces the alpha rather than scaling it: 0.9 becomes 0.5, not 0.45.
    EXPECT_EQ(drawer_of(*win).text_colour, (vec4{0.2f, 0.4f, 0.6f, 0.5f}));
}

TEST_F(TextLabelTest, FitHeightWrapsAtTheWidthAndFitWidthTakesOneLine) {
    label.set_text("one two three four", false, true);
    // At 5 units a character, 12 fit in 60, so the text breaks after "two"; the height is 25 plus
    // one.
    EXPECT_EQ(label.rect(), (ivec4{10, 20, 60, 26}));  // two lines of 12.5
    label.set_text("one two three four", true, false);
    EXPECT_EQ(label.rect(), (ivec4{10, 20, 91, 26}));  // 18 characters, height kept
}

TEST_F(TextLabelTest, ThemeChangeRemeasuresOnlyAFittingLabel) {
    label.set_text("one two three four");
    // Drops the updates set_text queued, so that those found below come from the theme change.
    native(*win).clear_pending_updates();
    label.theme().set_style("label_font_size", 20.0f);
    EXPECT_EQ(label.rect(), (ivec4{10, 20, 60, 30}));
    EXPECT_FALSE(native(*win).pending_updates().empty());  // repainted all the same

    label.set_text("one two three four", false, true);
    label.theme().set_style("label_font_size", 20.0f);
    // At 10 units a character only six fit in 60, so each word takes its own line; the result is
    // 100 plus one.
    EXPECT_EQ(label.rect().h, 101);  // four lines of 25
}

TEST_F(TextLabelTest, FormattedLabelFitsAndDraws) {
    text_full_format bold;
    bold.weight = font_weight_bold;
    bold.range_length = 3;
    label.formats.push_back(bold);
    // Set before set_text, which does the measuring.
    label.formatted = true;
    label.set_text("one", true, true);
    EXPECT_EQ(paint("label").back(), "text 0 0 16 13 one");
}

TEST(TextLabelAlone, FitsNothingWithoutAWindow) {
    headless::platform host;
    text_label label;
    label.set_text("text", true, true);
    EXPECT_EQ(label.rect(), (ivec4{0, 0, 0, 0}));
}

}  // namespace
}  // namespace kdsdk::ui::testing
