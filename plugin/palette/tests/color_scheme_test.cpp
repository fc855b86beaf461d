// The two colour schemes: every value of both records, their pictures as committed, and the
// switch that restyles a palette's widgets and the process-wide styles. Runs on the headless
// backend in both flavours; the pixels of a real window are checked in the Win32 tests.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/headless/png_reader.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/apply_color_scheme.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_settings.h"
#include "plugin/palette/images/scheme_art.h"

namespace quorix {
namespace {

using kdsdk::vec4;
using kdsdk::ui::image_stream;
using kdsdk::ui::theme;
using kdsdk::ui::headless::decode_png;
using kdsdk::ui::headless::decoded_png;
using S = EffectsColorScheme;

// Spells out a colour for failure messages, with the six decimals of std::to_string: 0.094 appears
// as 0.094000.
std::string text(const vec4& c) {
    return std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a);
}

// One row of the colour table. The pointer to member lets a row read the same field from either
// scheme; the name is there for the failure message.
struct colour_case {
    const char* name;
    vec4 S::*field;
    vec4 dark;
    vec4 light;
};

// Dark and Light, as the schemes are defined.
const colour_case colour_cases[] = {
    {"window_back_color", &S::window_back_color, {0.094f, 0.094f, 0.094f, 1}, {0.906f, 0.906f, 0.906f, 1}},
    {"logo_back_color", &S::logo_back_color, {0.063f, 0.063f, 0.063f, 1}, {0.937f, 0.937f, 0.937f, 1}},
    {"toolbar_line_color", &S::toolbar_line_color, {0, 0, 0, 1}, {1, 1, 1, 1}},
    {"window_border_color", &S::window_border_color, {0.796f, 0.796f, 0.796f, 1}, {0.204f, 0.204f, 0.204f, 1}},
    {"flash_color", &S::flash_color, {0, 0.443f, 0.737f, 1}, {0, 0.443f, 0.737f, 1}},
    {"effects_header_color", &S::effects_header_color, {0, 0.443f, 0.737f, 1}, {0, 0.443f, 0.737f, 1}},
    {"presets_header_color", &S::presets_header_color, {0.753f, 0.09f, 0.082f, 1}, {0.753f, 0.09f, 0.082f, 1}},
    {"shortcuts_back_color", &S::shortcuts_back_color, {0.051f, 0.051f, 0.051f, 1}, {0.95f, 0.95f, 0.95f, 1}},
    {"shortcut_hover_back_color",
     &S::shortcut_hover_back_color,
     {0.129f, 0.129f, 0.129f, 1},
     {0.871f, 0.871f, 0.871f, 1}},
    {"shortcut_label_color", &S::shortcut_label_color, {0.0012f, 0.4705f, 0.7682f, 1}, {0.0012f, 0.4705f, 0.7682f, 1}},
    {"shortcut_label_hover_color", &S::shortcut_label_hover_color, {1, 1, 1, 1}, {0, 0, 0, 1}},
    {"shortcut_number_color", &S::shortcut_number_color, {0.3f, 0.3f, 0.3f, 1}, {0.7f, 0.7f, 0.7f, 1}},
    {"shortcut_separator_color",
     &S::shortcut_separator_color,
     {0.137f, 0.137f, 0.137f, 1},
     {0.863f, 0.863f, 0.863f, 1}},
    {"shortcut_other_border_color",
     &S::shortcut_other_border_color,
     {0.298f, 0.298f, 0.298f, 1},
     {0.702f, 0.702f, 0.702f, 1}},
    {"tooltip_back_color", &S::tooltip_back_color, {0.12f, 0.12f, 0.12f, 1}, {0.88f, 0.88f, 0.88f, 1}},
    {"tooltip_text_color", &S::tooltip_text_color, {0.72f, 0.72f, 0.72f, 1}, {0.28f, 0.28f, 0.28f, 1}},
    {"input_back_color", &S::input_back_color, {0.094f, 0.094f, 0.094f, 1}, {0.906f, 0.906f, 0.906f, 1}},
    {"input_text_color", &S::input_text_color, {0.871f, 0.871f, 0.871f, 1}, {0, 0, 0, 1}},
    {"input_hint_color", &S::input_hint_color, {0.565f, 0.565f, 0.565f, 0.4f}, {0.451f, 0.451f, 0.451f, 1}},
    {"list_line_color", &S::list_line_color, {0.298f, 0.298f, 0.298f, 1}, {0.702f, 0.702f, 0.702f, 1}},
    {"list_back_color", &S::list_back_color, {0.118f, 0.118f, 0.118f, 1}, {0.929f, 0.929f, 0.929f, 1}},
    {"header_text_color", &S::header_text_color, {0.49f, 0.49f, 0.49f, 1}, {0.569f, 0.569f, 0.569f, 1}},
    {"header_back_color", &S::header_back_color, {0.161f, 0.161f, 0.161f, 1}, {0.839f, 0.839f, 0.839f, 1}},
    {"row_text_color", &S::row_text_color, {0.784f, 0.784f, 0.784f, 1}, {0.31f, 0.31f, 0.31f, 1}},
    {"row_text_alt_color", &S::row_text_alt_color, {1, 1, 1, 1}, {0, 0, 0, 1}},
    {"row_back_color", &S::row_back_color, {0.118f, 0.118f, 0.118f, 1}, {0.882f, 0.882f, 0.882f, 1}},
    {"list_area_color", &S::list_area_color, {0.145f, 0.145f, 0.145f, 1}, {0.855f, 0.855f, 0.855f, 1}},
    {"scroll_bar_color", &S::scroll_bar_color, {0.443f, 0.443f, 0.443f, 1}, {0.557f, 0.557f, 0.557f, 1}},
    {"scroll_grip_color", &S::scroll_grip_color, {0.145f, 0.145f, 0.145f, 1}, {0.855f, 0.855f, 0.855f, 1}},
    {"prefs_header_back_color", &S::prefs_header_back_color, {0.129f, 0.129f, 0.129f, 1}, {0.871f, 0.871f, 0.871f, 1}},
    {"prefs_back_color", &S::prefs_back_color, {0.149f, 0.149f, 0.149f, 1}, {0.851f, 0.851f, 0.851f, 1}},
    {"prefs_text_color", &S::prefs_text_color, {0.859f, 0.859f, 0.859f, 1}, {0.141f, 0.141f, 0.141f, 1}},
    {"prefs_line_color", &S::prefs_line_color, {0.314f, 0.314f, 0.314f, 1}, {0.616f, 0.616f, 0.616f, 1}},
    {"prefs_column_line_color",
     &S::prefs_column_line_color,
     {0.314f, 0.314f, 0.314f, 0.4f},
     {0.616f, 0.616f, 0.616f, 0.4f}},
    {"prefs_list_back_color", &S::prefs_list_back_color, {0.094f, 0.094f, 0.094f, 1}, {0.894f, 0.894f, 0.894f, 1}},
    {"prefs_row_back_color", &S::prefs_row_back_color, {0.094f, 0.094f, 0.094f, 1}, {0.894f, 0.894f, 0.894f, 1}},
    {"prefs_row_hover_color", &S::prefs_row_hover_color, {0, 0.443f, 0.737f, 1}, {0, 0.443f, 0.737f, 1}},
    {"prefs_scroll_back_color", &S::prefs_scroll_back_color, {0.176f, 0.176f, 0.176f, 1}, {0.824f, 0.824f, 0.824f, 1}},
    {"prefs_border_color", &S::prefs_border_color, {0.298f, 0.298f, 0.298f, 1}, {0.702f, 0.702f, 0.702f, 1}},
    {"gallery_border_color", &S::gallery_border_color, {0.298f, 0.298f, 0.298f, 1}, {0.702f, 0.702f, 0.702f, 1}},
    {"gallery_back_color", &S::gallery_back_color, {0.078f, 0.078f, 0.078f, 1}, {0.835f, 0.835f, 0.835f, 1}},
    {"gallery_title_color", &S::gallery_title_color, {0.125f, 0.125f, 0.125f, 1}, {0.875f, 0.875f, 0.875f, 1}},
    {"thumbnail_list_back_color",
     &S::thumbnail_list_back_color,
     {0.094f, 0.094f, 0.094f, 1},
     {0.851f, 0.851f, 0.851f, 1}},
    {"thumbnail_back_color", &S::thumbnail_back_color, {0.094f, 0.094f, 0.094f, 1}, {0.906f, 0.906f, 0.906f, 1}},
    {"selection_color", &S::selection_color, {0, 0.443f, 0.737f, 1}, {0, 0.443f, 0.737f, 1}},
    {"gallery_text_color", &S::gallery_text_color, {0.764f, 0.764f, 0.764f, 1}, {0.236f, 0.236f, 0.236f, 1}},
    {"gallery_text_hover_color", &S::gallery_text_hover_color, {1, 1, 1, 1}, {0, 0, 0, 1}},
    {"preview_cell_back_color", &S::preview_cell_back_color, {0.098f, 0.098f, 0.098f, 1}, {0.902f, 0.902f, 0.902f, 1}},
    {"split_back_color", &S::split_back_color, {0.098f, 0.098f, 0.098f, 1}, {0.902f, 0.902f, 0.902f, 1}},
    {"split_mark_color", &S::split_mark_color, {0.925f, 0.925f, 0.925f, 0.5f}, {0.314f, 0.314f, 0.314f, 0.5f}},
    {"split_border_color", &S::split_border_color, {0.176f, 0.176f, 0.176f, 0}, {0.8f, 0.8f, 0.8f, 0}},
    {"swap_border_color", &S::swap_border_color, {0.075f, 0.075f, 0.075f, 1}, {0.925f, 0.925f, 0.925f, 1}},
    {"popup_back_color", &S::popup_back_color, {0.106f, 0.106f, 0.106f, 1}, {0.894f, 0.894f, 0.894f, 1}},
    {"popup_text_color", &S::popup_text_color, {1, 1, 1, 1}, {0, 0, 0, 1}},
    {"popup_button_hover_text_color",
     &S::popup_button_hover_text_color,
     {0, 0.533f, 0.753f, 1},
     {0, 0.533f, 0.753f, 1}},
    {"button_back_color", &S::button_back_color, {0.106f, 0.106f, 0.106f, 1}, {0.894f, 0.894f, 0.894f, 1}},
    {"button_hover_color", &S::button_hover_color, {0, 0.443f, 0.737f, 1}, {0, 0.443f, 0.737f, 1}},
    {"button_text_color", &S::button_text_color, {1, 1, 1, 0.6f}, {0, 0, 0, 0.6f}},
    {"button_hover_text_color", &S::button_hover_text_color, {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"cancel_back_color", &S::cancel_back_color, {0.125f, 0.125f, 0.125f, 1}, {0.875f, 0.875f, 0.875f, 1}},
    {"ok_border_color", &S::ok_border_color, {0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}},
};

// Compares both schemes with the table, field by field. The loop sees the table alone, so a colour
// added to the schemes needs a row here to be checked.
TEST(ColorSchemes, EveryColourOfBothSchemes) {
    const std::vector<S> schemes = build_color_schemes();
    ASSERT_EQ(schemes.size(), 2u);
    EXPECT_EQ(schemes[0].id, 0);
    EXPECT_EQ(schemes[1].id, 1);
    for (const colour_case& c : colour_cases) {
        EXPECT_EQ(schemes[0].*c.field, c.dark) << c.name << " dark: " << text(schemes[0].*c.field);
        EXPECT_EQ(schemes[1].*c.field, c.light) << c.name << " light: " << text(schemes[1].*c.field);
    }
}

// States the shared colours as a rule apart from the table: if such a colour were changed for Dark
// and its row updated to match, the table test would pass, and this one would fail until Light
// agrees.
TEST(ColorSchemes, LabelsFlashHeaderDotsAndHighlightsAreTheSameInBoth) {
    const std::vector<S> schemes = build_color_schemes();
    for (vec4 S::*field :
         {&S::shortcut_label_color, &S::flash_color, &S::effects_header_color, &S::presets_header_color,
          &S::selection_color, &S::prefs_row_hover_color, &S::button_hover_color, &S::popup_button_hover_text_color}) {
        EXPECT_EQ(schemes[0].*field, schemes[1].*field);
    }
}

// The expected shape of one picture. Width and height are those of the whole PNG, in which the
// frames stand one below another; scale is the number of picture pixels per layout unit.
struct picture_case {
    const char* name;
    image_stream S::*field;
    int width;
    int height;
    int frames;
    int scale;
};

// A frame's height is height divided by frames: 448 / 4 = 112 for the screenshot button, so at
// scale 4 a frame covers 28 x 28 units. Frames need not be square: copy_image has 224 / 4 = 56
// rows in 48 columns.
const picture_case picture_cases[] = {
    {"search_icon_image", &S::search_icon_image, 112, 112, 1, 4},
    {"picker_icon_image", &S::picker_icon_image, 72, 72, 1, 4},
    {"screenshot_button_image", &S::screenshot_button_image, 112, 448, 4, 4},
    {"export_button_image", &S::export_button_image, 112, 336, 3, 4},
    {"gallery_button_image", &S::gallery_button_image, 112, 336, 3, 4},
    {"settings_button_image", &S::settings_button_image, 112, 336, 3, 4},
    {"logo_image", &S::logo_image, 112, 336, 3, 4},
    {"news_badge_image", &S::news_badge_image, 72, 72, 1, 4},
    {"swap_sides_image", &S::swap_sides_image, 112, 336, 3, 4},
    {"copy_image", &S::copy_image, 48, 224, 4, 4},
    {"delete_image", &S::delete_image, 42, 126, 3, 4},
    {"export_image", &S::export_image, 54, 144, 3, 4},
    {"close_image", &S::close_image, 42, 126, 3, 4},
    {"maximize_image", &S::maximize_image, 40, 120, 3, 4},
    {"restore_image", &S::restore_image, 44, 132, 3, 4},
    {"actual_size_image", &S::actual_size_image, 96, 288, 3, 4},
    {"fit_image", &S::fit_image, 96, 288, 3, 4},
    {"row_remove_image", &S::row_remove_image, 72, 216, 3, 4},
    {"row_clear_image", &S::row_clear_image, 72, 144, 2, 4},
    {"choice_arrow_image", &S::choice_arrow_image, 10, 5, 1, 1},
    {"check_box_image", &S::check_box_image, 14, 28, 2, 1},
};

// Returns a reference into the static table, so the result stays valid throughout the run. A name
// without an entry throws, which GoogleTest reports as a failure of the running test.
const picture_case& picture_case_of(const std::string& name) {
    for (const picture_case& p : picture_cases) {
        if (name == p.name) return p;
    }
    throw std::logic_error("no picture " + name);
}

// Address of a pixel's four bytes, in R, G, B, A order. Rows follow one another without padding,
// so (28, 56) in a picture 112 wide starts at byte (56 * 112 + 28) * 4 = 25200. Nothing checks the
// range, and the pointer is good only while the decoded picture lives.
const std::uint8_t* px(const decoded_png& p, int x, int y) { return &p.rgba[(std::size_t(y) * p.width + x) * 4]; }

TEST(ColorSchemes, EveryPictureDecodesAtItsSizeFramesAndScale) {
    const std::vector<S> schemes = build_color_schemes();
    for (const picture_case& c : picture_cases) {
        for (const S& s : schemes) {
            const image_stream& img = s.*c.field;
            ASSERT_FALSE(img.empty()) << c.name;
            EXPECT_EQ(img.frame_count, c.frames) << c.name;
            EXPECT_EQ(img.scale, static_cast<float>(c.scale)) << c.name;
            const auto png = decode_png(img.data, img.size);
            ASSERT_TRUE(png) << c.name << " in scheme " << s.id;
            EXPECT_EQ(png->width, c.width) << c.name;
            EXPECT_EQ(png->height, c.height) << c.name;
        }
        const image_stream& dark = schemes[0].*c.field;
        const image_stream& light = schemes[1].*c.field;
        // Sizes are compared first, and && stops there when they differ, so memcmp does not read
        // past the end of the shorter stream.
        const bool same = dark.size == light.size && std::memcmp(dark.data, light.data, dark.size) == 0;
        // Only the news badge is one picture for both schemes.
        EXPECT_EQ(same, std::string(c.name) == "news_badge_image") << c.name;
    }
    // Close and delete share one stored picture: the pointers must be equal, not merely the bytes.
    // Giving either its own copy would fail here even if it looked the same.
    for (const S& s : schemes) {
        EXPECT_EQ(s.close_image.data, s.delete_image.data);
        EXPECT_EQ(s.close_image.size, s.delete_image.size);
    }
}

// The committed bytes are what the generator makes from the drawings.
TEST(ColorSchemes, CommittedPicturesAreTheDrawings) {
    const std::vector<S> schemes = build_color_schemes();
    for (const picture_case& c : picture_cases) {
        const scheme_art::art_entry* art = scheme_art::find(c.name);
        ASSERT_TRUE(art) << c.name;
        for (const S& s : schemes) {
            // The scheme's id doubles as the drawing variant, here and in the tests below, so the
            // variant enumeration has to follow the ids: 0 for Dark, 1 for Light.
            const scheme_art::picture drawn = art->draw(static_cast<scheme_art::variant>(s.id));
            const image_stream& img = s.*c.field;
            const auto png = decode_png(img.data, img.size);
            ASSERT_TRUE(png) << c.name;
            EXPECT_EQ(png->has_alpha, drawn.has_alpha) << c.name;
            // Decoded pixels are compared, not PNG bytes, so a different compression of the same
            // picture passes. EXPECT_TRUE keeps the failure output to the message instead of
            // listing pixel values.
            EXPECT_TRUE(png->rgba == drawn.rgba)
                << c.name << ": regenerate images/scheme_images.inc with quorix_make_scheme_images";
        }
    }
}

// A point of a frame, in fractions of the frame's width and height.
struct spot {
    double x, y;
};

// Two probe points per symbol, used on all its frames, so a point has to suit each state. It must
// also keep away from smoothed edges, where alpha lies between 0 and 255. The check box has no row
// because its picture has no alpha.
struct content_case {
    const char* name;
    spot inside;   // on the symbol
    spot outside;  // clear of it
};

// Where each symbol's drawing puts ink and where it leaves the picture clear.
const content_case content_cases[] = {
    {"search_icon_image", {0.42, 0.18}, {0.42, 0.42}},      // the lens ring; its middle is clear
    {"picker_icon_image", {0.42, 0.42}, {0.42, 0.26}},      // a dot inside the ring
    {"screenshot_button_image", {0.25, 0.5}, {0.5, 0.67}},  // camera body; the lens gap below its dot
    {"export_button_image", {0.5, 0.82}, {0.5, 0.75}},      // the tray's floor, under the arrow
    {"gallery_button_image", {0.19, 0.5}, {0.3, 0.35}},     // the frame's left side; the sky
    {"settings_button_image", {0.5, 0.17}, {0.5, 0.5}},     // the top tooth; the hole
    {"logo_image", {0.5, 0.5}, {0.5, 0.38}},                // the dot; between dot and diamond
    {"news_badge_image", {0.5, 0.5}, {0.03, 0.03}},         // the disc; a corner
    {"swap_sides_image", {0.5, 0.38}, {0.5, 0.5}},          // the upper arrow; between the arrows
    {"copy_image", {0.18, 0.6}, {0.45, 0.55}},              // the front sheet's edge; its inside
    {"delete_image", {0.5, 0.5}, {0.5, 0.25}},              // the cross's middle; above it
    {"export_image", {0.5, 0.82}, {0.5, 0.75}},
    {"close_image", {0.5, 0.5}, {0.5, 0.25}},
    {"maximize_image", {0.5, 0.25}, {0.5, 0.55}},   // the title bar; the inside
    {"restore_image", {0.2, 0.6}, {0.4, 0.6}},      // the front window's edge; its inside
    {"actual_size_image", {0.5, 0.5}, {0.3, 0.3}},  // the middle square; the gap around it
    {"fit_image", {0.18, 0.25}, {0.5, 0.5}},        // a corner bracket; the middle
    {"row_remove_image", {0.5, 0.5}, {0.5, 0.35}},  // the minus bar; inside the ring
    {"row_clear_image", {0.5, 0.5}, {0.5, 0.3}},
    {"choice_arrow_image", {0.5, 0.2}, {0.05, 0.9}},  // the arrow's top middle; a bottom corner
};

// Samples opacity at both points and colour at the inked one. The expected tones come from the
// generator's own functions instead of numbers written here, so a changed tone needs no edit in
// this test once the pictures are regenerated.
TEST(ColorSchemes, SymbolsAreWhereTheyAreDrawnInTheToneOfEachState) {
    const std::vector<S> schemes = build_color_schemes();
    for (const content_case& c : content_cases) {
        const picture_case& pc = picture_case_of(c.name);
        for (const S& s : schemes) {
            const auto v = static_cast<scheme_art::variant>(s.id);
            const image_stream& img = s.*pc.field;
            const auto png = decode_png(img.data, img.size);
            ASSERT_TRUE(png) << c.name;
            const int fh = png->height / img.frame_count;
            for (int f = 0; f < img.frame_count; ++f) {
                // The fractions become a pixel inside the frame, then the frame's top is added.
                // For {0.25, 0.5} in the screenshot button, x is 28, and y is 56 in frame 0 and
                // 168 in frame 1. The casts truncate, so fractions below 1 stay inside the frame.
                const std::uint8_t* on = px(*png, int(c.inside.x * png->width), f * fh + int(c.inside.y * fh));
                const std::uint8_t* off = px(*png, int(c.outside.x * png->width), f * fh + int(c.outside.y * fh));
                EXPECT_EQ(on[3], 255) << c.name << " frame " << f << " scheme " << s.id;
                EXPECT_EQ(off[3], 0) << c.name << " frame " << f << " scheme " << s.id;
                // The badge has a tone of its own for both schemes, other single-frame pictures
                // have no states, and the rest depend on the frame number. The name is tested
                // first because the badge also has a single frame and would otherwise get the
                // symbol tone.
                const scheme_art::tone t = std::string(c.name) == "news_badge_image" ? scheme_art::badge_tone()
                                           : img.frame_count == 1                    ? scheme_art::symbol_tone(v)
                                                                                     : scheme_art::frame_tone(v, f);
                EXPECT_EQ(on[0], t.r) << c.name << " frame " << f;
                EXPECT_EQ(on[1], t.g) << c.name << " frame " << f;
                EXPECT_EQ(on[2], t.b) << c.name << " frame " << f;
            }
        }
    }
}

// Pins the meaning of the frame numbers: 0 normal, 1 hover, 2 disabled, 3 pressed. The screenshot
// button serves because it has a fourth frame. For the first three only the order of brightness is
// checked, so their tones can shift as long as that order holds.
TEST(ColorSchemes, ButtonFramesReadNormalHoverDisabledPressed) {
    const std::vector<S> schemes = build_color_schemes();
    const auto dark = decode_png(schemes[0].screenshot_button_image.data, schemes[0].screenshot_button_image.size);
    const auto light = decode_png(schemes[1].screenshot_button_image.data, schemes[1].screenshot_button_image.size);
    ASSERT_TRUE(dark && light);
    // The camera body at (28, 56) of each 112-pixel frame.
    auto body = [](const decoded_png& p, int f) { return px(p, 28, f * 112 + 56); };
    EXPECT_GT(body(*dark, 1)[0], body(*dark, 0)[0]);    // hover brighter than normal on Dark
    EXPECT_LT(body(*dark, 2)[0], body(*dark, 0)[0]);    // disabled dimmer
    EXPECT_LT(body(*light, 1)[0], body(*light, 0)[0]);  // on Light, hover is darker
    EXPECT_GT(body(*light, 2)[0], body(*light, 0)[0]);  // and disabled paler
    for (const auto* p : {&*dark, &*light}) {
        const std::uint8_t* pressed = body(*p, 3);
        EXPECT_EQ(pressed[0], 0x00);  // pressed in the accent blue
        // The blue component of flash_color: 0.737 * 255 = 187.9, rounded to 188, which is 0xBC.
        EXPECT_EQ(pressed[2], 0xBC);
    }
}

// The check box picture is opaque, so its empty parts carry the preferences colour. If
// prefs_back_color changed without a new drawing, the box would stand in a visible patch. Frames
// are 14 pixels high, so the ticked box starts at y = 14.
TEST(ColorSchemes, CheckBoxIsAClearAndATickedBoxOnThePreferencesGround) {
    const std::vector<S> schemes = build_color_schemes();
    for (const S& s : schemes) {
        const auto v = static_cast<scheme_art::variant>(s.id);
        const auto png = decode_png(s.check_box_image.data, s.check_box_image.size);
        ASSERT_TRUE(png);
        EXPECT_FALSE(png->has_alpha);
        const scheme_art::tone ground = scheme_art::check_ground(v);
        // Ties the drawing's ground to the colour record. For Dark, 0.149 * 255 + 0.5 = 38.495 is
        // cut to 38; for Light, 0.851 gives 217.
        EXPECT_EQ(ground.r, static_cast<int>(s.prefs_back_color.r * 255 + 0.5f));
        for (int f = 0; f < 2; ++f) EXPECT_EQ(px(*png, 0, f * 14)[0], ground.r) << f;  // corners are ground
        EXPECT_EQ(px(*png, 7, 1)[0], scheme_art::check_frame(v).r);                    // clear: an outline
        EXPECT_EQ(px(*png, 7, 7)[0], ground.r);                                        // empty inside
        EXPECT_EQ(px(*png, 3, 14 + 3)[2], scheme_art::check_fill().b);                 // ticked: filled
        EXPECT_GT(px(*png, 8, 14 + 7)[0], 0xC0);                                       // with a white tick
    }
}

// Only 0 and 1 choose their own slot. The cases take in 2, the first index past the end, and -1
// and both limits of the 32-bit range, since a negative value turned unsigned must not pass as an
// index.
TEST(ColorSchemes, AStoredIndexOutsideTheSchemesChoosesDark) {
    const struct {
        std::int32_t stored;
        std::size_t slot;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {7, 0}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (const auto& c : cases) EXPECT_EQ(color_scheme_slot(c.stored), c.slot) << c.stored;
}

// ---------------------------------------------------------------- switching

// A window standing in for the palette: its root fills "default_back_color" as the palette's
// does, with one widget of every kind the scheme styles.
class SchemeSwitch : public ::testing::Test {
protected:
    // The switcher is built on the fixture's own vector, and the tests compare current() with
    // addresses in it. The vector must therefore not grow or shrink afterwards, as that could move
    // its elements.
    SchemeSwitch() : schemes(build_color_schemes()), switcher(schemes) {
        // plugin_map is static and shared by the process. It is emptied here and again in the
        // destructor, so styles do not leak from one test into another.
        theme::plugin_map.clear();
        win.create("palette", {100, 100, 300, 260}, 0);
        kdsdk::ui::widget& root = win.root();
        // The painter listens for the root's draw event. It looks the style up at each paint, not
        // once, so a repaint after a switch shows the new ground colour.
        kdsdk::ui::event_manager::instance()->add_event(
            &root, &painter, kdsdk::ui::event_type::draw, [this](const kdsdk::ui::event_info&) {
                kdsdk::ui::drawer* d = win.drawer();
                d->set_brush_color(win.root().theme().get_style<vec4>("default_back_color"));
                d->draw_rect({0, 0, 300, 260});
            });
        // The slots must follow the order of the images array in expect_styled, which ends with
        // the badge at 5. Buttons are 28 wide at steps of 30, so they do not overlap.
        for (int i = 0; i < 6; ++i) {
            toolbar[i].create(root, {i * 30, 0, 28, 28});
            widgets.toolbar[i] = &toolbar[i];
        }
        search.create(root, {0, 30, 300, 24});
        shortcuts.create(root, {0, 56, 300, 20});
        list.create(root, {0, 80, 300, 180});
        // Headers stand at y 0 and 80 of the list and the rows at 20, 40 and 60, filling the gap
        // between them. Plain panels are enough, as the tests read their styles and not what they
        // draw.
        for (int i = 0; i < 2; ++i) {
            headers[i].create(list, {0, i * 80, 300, 20});
            widgets.headers.push_back(&headers[i]);
        }
        for (int i = 0; i < 3; ++i) {
            rows[i].create(list, {0, 20 + i * 20, 300, 20});
            widgets.rows.push_back(&rows[i]);
        }
        widgets.root = &root;
        widgets.search_box = &search;
        widgets.shortcuts_bar = &shortcuts;
        widgets.list_view = &list;
        // Records which scheme the callback was handed. Keeping the address is enough because
        // expect_styled asks for that very element of schemes.
        widgets.set_scroll_bar_colors = [this](const S& s) { scroll_colours_from = &s; };
        widgets.search_icon = &search_icon;
        win.show(true);
        // Runs the events left over from creating and showing the window, so that paints counted
        // or logged later come from the test itself.
        host.dispatch_all();
    }
    ~SchemeSwitch() override { theme::plugin_map.clear(); }

    kdsdk::ui::headless::headless_window& native() {
        return static_cast<kdsdk::ui::headless::headless_window&>(win.native());
    }
    kdsdk::ui::headless::headless_drawer& drawer() {
        return static_cast<kdsdk::ui::headless::headless_drawer&>(win.drawer()->native());
    }

    // What the scheme's widgets read, key by key.
    void expect_styled(const S& s) {
        EXPECT_EQ(win.root().theme().get_style<vec4>("default_back_color"), s.window_back_color);
        const image_stream S::*images[6] = {
            &S::screenshot_button_image, &S::export_button_image, &S::gallery_button_image,
            &S::settings_button_image,   &S::logo_image,          &S::news_badge_image};
        for (int i = 0; i < 6; ++i) {
            const image_stream got = toolbar[i].theme().get_style<image_stream>("button_back_image");
            // Equal data pointers show that the style refers to the scheme's stored bytes and not
            // to a copy of them.
            EXPECT_EQ(got.data, (s.*images[i]).data) << i;
            EXPECT_EQ(got.size, (s.*images[i]).size) << i;
            EXPECT_EQ(got.frame_count, (s.*images[i]).frame_count) << i;
            EXPECT_EQ(got.scale, 4.0f) << i;
        }
        EXPECT_EQ(search.theme().get_style<vec4>("default_back_color"), s.input_back_color);
        // The border takes the box's own ground colour, so no outline shows.
        EXPECT_EQ(search.theme().get_style<vec4>("input_border_color"), s.input_back_color);
        EXPECT_EQ(search.theme().get_style<vec4>("input_font_color"), s.input_text_color);
        EXPECT_EQ(search.theme().get_style<vec4>("input_font_default_text_color"), s.input_hint_color);
        EXPECT_EQ(shortcuts.theme().get_style<vec4>("default_back_color"), s.shortcuts_back_color);
        EXPECT_EQ(shortcuts.theme().get_style<vec4>("other_border_color"), s.shortcut_other_border_color);
        EXPECT_EQ(shortcuts.theme().get_style<vec4>("separator_line_color"), s.shortcut_separator_color);
        EXPECT_EQ(list.theme().get_style<vec4>("default_back_color"), s.list_back_color);
        for (const auto& h : headers) EXPECT_EQ(h.theme().get_style<vec4>("default_back_color"), s.header_back_color);
        for (const auto& r : rows) EXPECT_EQ(r.theme().get_style<vec4>("default_back_color"), s.row_back_color);
        EXPECT_EQ(scroll_colours_from, &s);
    }

    // Declared first, so it exists before the window and outlasts it: members are destroyed in
    // reverse order. By the same rule the widgets below go before the window that holds them.
    kdsdk::ui::headless::platform host;
    std::vector<S> schemes;
    ColorSchemeSwitch switcher;
    kdsdk::ui::window win;
    // Listens for the root's paint.
    kdsdk::ui::event_object painter;
    kdsdk::ui::generic_button toolbar[6];
    kdsdk::ui::input_box search;
    kdsdk::ui::generic_panel shortcuts, list;
    kdsdk::ui::generic_panel headers[2];
    kdsdk::ui::generic_panel rows[3];
    kdsdk::ui::bitmap search_icon;
    PaletteSchemeWidgets widgets;
    const S* scroll_colours_from = nullptr;
};

TEST_F(SchemeSwitch, SwitchingChangesTheStylesTheWidgetsRead) {
    ASSERT_TRUE(switcher.apply(0, true, widgets));
    EXPECT_EQ(switcher.current(), &schemes[0]);
    expect_styled(schemes[0]);

    // No force is needed here: a scheme other than the current one is reason enough to apply it.
    ASSERT_TRUE(switcher.apply(1, false, widgets));
    EXPECT_EQ(switcher.current(), &schemes[1]);
    expect_styled(schemes[1]);

    // The search box shows the "Fx" hint, also while it has the focus.
    search.inside.focus();
    // Clearing first leaves just the lines of this one repaint. The log is read straight after
    // update(true), so the paint has to be finished when that call returns.
    drawer().log.clear();
    win.root().update(true);
    bool drew_hint = false;
    for (const std::string& line : drawer().log) drew_hint = drew_hint || line.ends_with(" Fx");
    EXPECT_TRUE(drew_hint);
}

TEST_F(SchemeSwitch, ProcessWideStylesAreTheSchemesTooltipsAndNoButtonFrames) {
    switcher.apply(1, true, widgets);
    const vec4 clear{0, 0, 0, 0};
    // Three tooltip colours from the scheme, and a further tooltip border and two button borders
    // that are transparent. The count catches an extra key, which the lookups below would not
    // notice.
    EXPECT_EQ(theme::plugin_map.size(), 6u);
    // Any widget of any plug-in window without its own value reads them.
    kdsdk::ui::window other;
    // The switcher knows nothing of this window, and its button has no styles of its own, so the
    // lookups have to fall through to plugin_map.
    other.create("other", {0, 0, 100, 100}, 0);
    kdsdk::ui::generic_button button;
    button.create(other.root(), {0, 0, 50, 20});
    // The reference stays bound to the button's theme across the second switch. Values are looked
    // up at each call, so the last check sees Dark through the same reference.
    const theme& t = button.theme();
    EXPECT_EQ(t.get_style<vec4>("tooltip_back_color"), schemes[1].tooltip_back_color);
    EXPECT_EQ(t.get_style<vec4>("tooltip_border_color"), schemes[1].toolbar_line_color);
    EXPECT_EQ(t.get_style<vec4>("tooltip_font_color"), schemes[1].tooltip_text_color);
    EXPECT_EQ(t.get_style<vec4>("tooltip_border_color_1"), clear);
    EXPECT_EQ(t.get_style<vec4>("button_border_color_hover"), clear);
    EXPECT_EQ(t.get_style<vec4>("button_border_color_focus"), clear);
    // Other keys still come from the defaults.
    EXPECT_EQ(t.get_style<float>("button_font_size"), 11.0f);

    // Replaced as a whole: a key put there by someone else does not survive a switch.
    theme::plugin_map.emplace("stray_key", theme::write(vec4{1, 0, 0, 1}));
    switcher.apply(0, false, widgets);
    EXPECT_EQ(theme::plugin_map.count("stray_key"), 0u);
    EXPECT_EQ(t.get_style<vec4>("tooltip_back_color"), schemes[0].tooltip_back_color);
}

// Plants marks that an apply would wipe out: a loaded search icon, an empty plugin_map and a red
// root, a colour neither scheme uses as its ground. If the unforced call leaves all three alone,
// it did no work; the forced call must then undo each of them.
TEST_F(SchemeSwitch, TheSchemeInUseAgainWithoutForceChangesAndRedrawsNothing) {
    switcher.apply(0, true, widgets);
    host.dispatch_all();
    ASSERT_TRUE(search_icon.load_image(schemes[0].search_icon_image));
    theme::plugin_map.clear();
    win.root().theme().set_style("default_back_color", vec4{1, 0, 0, 1});
    // Setting the style may itself ask for a repaint. That is run, and the pending updates are
    // cleared, before the count is taken; otherwise the checks below would see this step's own
    // work.
    host.dispatch_all();
    native().clear_pending_updates();
    const int paints = native().paint_count();

    EXPECT_FALSE(switcher.apply(0, false, widgets));
    // Read before dispatch_all, which could use up a queued repaint. The paint count then covers
    // one that ran at once.
    EXPECT_TRUE(native().pending_updates().empty());
    host.dispatch_all();
    EXPECT_EQ(native().paint_count(), paints);
    EXPECT_TRUE(theme::plugin_map.empty());
    EXPECT_EQ(win.root().theme().get_style<vec4>("default_back_color"), (vec4{1, 0, 0, 1}));
    EXPECT_TRUE(search_icon.is_loaded());

    // With force the same scheme is applied again in full and redrawn.
    EXPECT_TRUE(switcher.apply(0, true, widgets));
    EXPECT_FALSE(native().pending_updates().empty());
    EXPECT_EQ(theme::plugin_map.size(), 6u);
    EXPECT_EQ(win.root().theme().get_style<vec4>("default_back_color"), schemes[0].window_back_color);
    EXPECT_FALSE(search_icon.is_loaded());  // the next paint loads the scheme's picture
    host.dispatch_all();
    EXPECT_GT(native().paint_count(), paints);
}

TEST_F(SchemeSwitch, AnIndexOutsideTheSchemesAppliesDarkAndLeavesTheStoredValue) {
    EffectsSettings settings;
    for (std::int32_t stored : {2, 99, -1, INT_MIN}) {
        // Light is applied first so that the fall back to Dark is a real change. Otherwise the
        // unforced call would return false from the second round on, with Dark already in use.
        switcher.apply(1, true, widgets);
        settings.color_scheme = stored;
        EXPECT_TRUE(switcher.apply(settings.color_scheme, false, widgets)) << stored;
        EXPECT_EQ(switcher.current(), &schemes[0]) << stored;
        EXPECT_EQ(win.root().theme().get_style<vec4>("default_back_color"), schemes[0].window_back_color);
        EXPECT_EQ(settings.color_scheme, stored);
        // Dark is now in use: the same bad index again changes nothing.
        EXPECT_FALSE(switcher.apply(settings.color_scheme, false, widgets)) << stored;
    }
}

// A scheme this program does not know, from a newer or damaged settings file, is drawn as Dark
// but written back as it was read.
TEST_F(SchemeSwitch, AForeignSchemeSurvivesASaveOfTheSettings) {
    // The value 5 is written, read, applied, saved from the record that was read, and read again.
    // If the reader or the switch replaced it with 0, the next save would lose the user's choice.
    qx_test::scratch_folder dir;
    EffectsSettings written;
    written.capture_folder = dir.path("cap").to_string();
    written.color_scheme = 5;
    save_settings_file(written, {}, {}, {}, dir.path(""), false);
    EffectsSettings read;
    read_settings_file(dir.path("effects_settings"), read, false);
    // Stops here if the first reading already altered the value, as the second save would then
    // prove nothing.
    ASSERT_EQ(read.color_scheme, 5);
    switcher.apply(read.color_scheme, true, widgets);
    EXPECT_EQ(switcher.current(), &schemes[0]);
    save_settings_file(read, {}, {}, {}, dir.path(""), false);
    EffectsSettings again;
    read_settings_file(dir.path("effects_settings"), again, false);
    EXPECT_EQ(again.color_scheme, 5);
}

// A default record lacks the pointers and the callback that the fixture fills in. The switch must
// still make the scheme current and fill plugin_map, since the process-wide styles do not depend
// on any widget being there.
TEST_F(SchemeSwitch, MissingWidgetsAreSkipped) {
    PaletteSchemeWidgets none;
    EXPECT_TRUE(switcher.apply(1, true, none));
    EXPECT_EQ(switcher.current(), &schemes[1]);
    EXPECT_EQ(theme::plugin_map.size(), 6u);
}

TEST_F(SchemeSwitch, ToolbarButtonsDrawAFrameOfTheNewSchemesPicture) {
    switcher.apply(0, true, widgets);
    host.dispatch_all();
    // The repaints caused by the switch have run by now. Clearing the log any earlier could leave
    // their image lines in it and upset the count of six.
    drawer().log.clear();
    win.root().update(true);
    std::vector<std::string> images;
    for (const std::string& line : drawer().log) {
        // With a start position of 0, rfind can match at the beginning alone, which makes it a
        // prefix test.
        if (line.rfind("image ", 0) == 0) images.push_back(line);
    }
    // Each toolbar button draws one frame of its picture at a quarter of its pixel size: 28 x 28
    // from the 112-pixel-wide ones, the 72-pixel badge at 18 x 18, centred on its button.
    ASSERT_EQ(images.size(), 6u);
    // Positions in the log are relative to the button, so all five read 0 0 although the buttons
    // stand at different x in the window.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(images[i].rfind("image 0 0 28 28", 0), 0u) << images[i];
    // (28 - 18) / 2 = 5 units of margin on each side.
    EXPECT_EQ(images[5].rfind("image 5 5 18 18", 0), 0u) << images[5];
}

}  // namespace
}  // namespace quorix
