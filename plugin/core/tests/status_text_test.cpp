// The status text "requeststatus" answers, the settings choice it reports, the "shortcut"
// command's argument, and the committed button pictures.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/headless/png_reader.h"
#include "plugin/core/panel/panel_art.h"
#include "plugin/core/panel/panel_pictures.h"
#include "plugin/core/panel/status_text.h"

namespace {

using namespace qx_test;

bytes chunk_header() { return {'K', 'D', 'C', 'H', 'F', 0, 0, 1}; }

// A record is its tag, the length of its payload and the payload itself, with no padding, so a
// reader gets to the next record by the length alone.
void add_record(bytes& b, std::uint32_t tag, const bytes& payload) {
    put32(b, tag);
    put32(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}

// The cast keeps the bit pattern of negative values: -7 becomes the bytes F9 FF FF FF.
bytes le32(std::int32_t v) {
    bytes b;
    put32(b, static_cast<std::uint32_t>(v));
    return b;
}

TEST(StatusChoice, RecordsOfTheSettingsFile) {
    struct file_case {
        const char* name;
        bytes contents;
        int choice;
    };
    // Tag 2 holds the choice. The two-byte record in front of it puts it at an offset that is no
    // multiple of four, which a reader that assumes four-byte payloads would miss.
    bytes scheme_then_choice = chunk_header();
    add_record(scheme_then_choice, 1, le32(1));
    add_record(scheme_then_choice, 6, bytes{9, 9});
    add_record(scheme_then_choice, 2, le32(3));
    // The first record wins, and its -7 comes back as it is: reading applies no range to the
    // choice.
    bytes first_of_two = chunk_header();
    add_record(first_of_two, 2, le32(-7));
    add_record(first_of_two, 2, le32(2));
    bytes longer_record = chunk_header();
    add_record(longer_record, 2, bytes{4, 0, 0, 0, 0xFF, 0xFF});
    // Short records stand last, so reading four bytes would run past the file's end.
    bytes short_record = chunk_header();
    add_record(short_record, 1, le32(0));
    add_record(short_record, 2, bytes{3, 0});
    bytes empty_record = chunk_header();
    add_record(empty_record, 2, bytes{});
    // A record whose length claims more than the file holds.
    bytes damaged = chunk_header();
    // Written by hand because add_record stores the true length. This record claims four bytes and
    // two follow.
    put32(damaged, 2);
    put32(damaged, 4);
    damaged.push_back(3);
    damaged.push_back(0);
    bytes damaged_before = chunk_header();
    put32(damaged_before, 1);
    // Only the 12 bytes of the next record follow, far fewer than the 1000 claimed. Reading stops
    // there, so the intact choice behind it is not used.
    put32(damaged_before, 1000);
    add_record(damaged_before, 2, le32(3));
    bytes foreign_header = chunk_header();
    // The record after the header is valid and holds 3, so an answer of 0 can only come from the
    // changed first byte.
    foreign_header[0] = 'X';
    add_record(foreign_header, 2, le32(3));
    bytes no_choice = chunk_header();
    add_record(no_choice, 1, le32(1));

    const file_case cases[] = {
        {"choice after other records", scheme_then_choice, 3},
        {"the first of two records", first_of_two, -7},
        {"a longer record gives its first four bytes", longer_record, 4},
        {"a short record is absent", short_record, 0},
        {"an empty record is absent", empty_record, 0},
        {"a record running past the end", damaged, 0},
        {"a damaged record before it", damaged_before, 0},
        {"a foreign header", foreign_header, 0},
        {"no record of the choice", no_choice, 0},
        {"an empty file", bytes{}, 0},
        {"a header cut short", bytes{'K', 'D', 'C'}, 0},
    };
    for (const file_case& c : cases) {
        // A new folder for each case, so no file from another case is there to be read.
        scratch_folder dir;
        write_bytes(dir.at("effects_settings"), c.contents);
        EXPECT_EQ(quorix::read_shortcut_choice(dir.path("effects_settings")), c.choice) << c.name;
    }
    scratch_folder dir;
    EXPECT_EQ(quorix::read_shortcut_choice(dir.path("effects_settings")), 0) << "no file";
    EXPECT_EQ(quorix::read_shortcut_choice(kdsdk::file_path()), 0) << "no path";
}

TEST(StatusChoice, ShortcutArgumentOfEveryType) {
    auto number = [](double d) {
        ES_TaggedData v{};
        v.data.number = d;
        v.type = ES_TYPE_DOUBLE;
        return v;
    };
    auto integer = [](int i) {
        ES_TaggedData v{};
        v.data.integer = i;
        v.type = ES_TYPE_INTEGER;
        return v;
    };
    // A writable array, because the string field points to non-const characters.
    static char text[] = "2";
    ES_TaggedData string{};
    string.data.string = text;
    string.type = ES_TYPE_STRING;
    ES_TaggedData undefined{};
    ES_TaggedData script = string;
    script.type = ES_TYPE_SCRIPT;
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles lose their fraction toward zero, so -2.9 gives -2. Converting a double outside the
    // range of int is undefined in C++, so such values must end at the nearest limit, and NaN
    // gives 0. Text gives 0 even when it reads as a number, as "2" does here.
    const struct {
        const char* name;
        ES_TaggedData value;
        int choice;
    } cases[] = {
        {"2.9", number(2.9), 2},
        {"-2.9", number(-2.9), -2},
        {"0.5", number(0.5), 0},
        {"NaN", number(std::nan("")), 0},
        {"1e300", number(1e300), INT_MAX},
        {"-1e300", number(-1e300), INT_MIN},
        {"infinity", number(inf), INT_MAX},
        {"-infinity", number(-inf), INT_MIN},
        {"INT_MAX + 0.5", number(2147483647.5), INT_MAX},
        {"INT_MAX + 1", number(2147483648.0), INT_MAX},
        {"INT_MIN - 0.5", number(-2147483648.5), INT_MIN},
        {"INT_MIN - 1", number(-2147483649.0), INT_MIN},
        {"integer 3", integer(3), 3},
        {"integer INT_MIN", integer(INT_MIN), INT_MIN},
        {"string", string, 0},
        {"script text", script, 0},
        {"undefined", undefined, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(quorix::shortcut_argument(c.value), c.choice) << c.name;
}

// Each picture line's literal back as bytes; fails the test on any other form.
std::vector<bytes> parse_status(const std::string& text, int& choice) {
    std::vector<bytes> pictures;
    std::size_t pos = 0;
    std::vector<std::string> lines;
    while (pos < text.size()) {
        // Every line has to end in a line feed, the last one included.
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without its line feed";
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    std::smatch m;
    if (lines.empty() || !std::regex_match(lines[0], m, std::regex("var shortcutValue = (-?[0-9]+);"))) {
        ADD_FAILURE() << "first line: " << (lines.empty() ? "" : lines[0]);
        return pictures;
    }
    // The caller's choice is written only once the first line has matched; on a failure there it
    // keeps its earlier value.
    choice = std::stoi(m[1]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string head = "var button" + std::to_string(i - 1) + "Hex = \"";
        const std::string& l = lines[i];
        // The length is checked before the end is cut off. The head itself ends in a quote, so a
        // line of just the head and a semicolon would seem properly closed, and the length of the
        // body would wrap below zero.
        if (l.compare(0, head.size(), head) != 0 || l.size() < head.size() + 2 || l.substr(l.size() - 2) != "\";") {
            ADD_FAILURE() << "line " << i << " is not a picture line";
            return pictures;
        }
        const std::string body = l.substr(head.size(), l.size() - head.size() - 2);
        // The pattern also accepts an empty body, which is how a picture without bytes is written.
        if (body.size() % 4 != 0 || !std::regex_match(body, std::regex("(\\\\x[0-9a-f]{2})*"))) {
            ADD_FAILURE() << "line " << i << " holds more than four characters a byte";
            return pictures;
        }
        bytes b;
        for (std::size_t k = 0; k < body.size(); k += 4)
            b.push_back(static_cast<std::uint8_t>(std::stoi(body.substr(k + 2, 2), nullptr, 16)));
        pictures.push_back(b);
    }
    return pictures;
}

TEST(StatusText, ChoiceLineAndEveryPictureByteBack) {
    // The third picture holds a zero byte, a line feed, a quote and a backslash, which would cut
    // short or break the script's string if written unescaped. The second is empty.
    const std::vector<bytes> pictures = {{0x89, 'P', 'N', 'G'}, {}, {0x00, 0xff, 0x0a, 0x22, 0x5c}, {1}, {2}, {3}};
    const std::string text = quorix::status_text(3, pictures);
    EXPECT_EQ(text.rfind("var shortcutValue = 3;\n", 0), 0u);
    // Compared with fixed text as well, so an error shared by the writer and parse_status cannot
    // go unnoticed.
    EXPECT_NE(text.find("var button2Hex = \"\\x00\\xff\\x0a\\x22\\x5c\";\n"), std::string::npos);
    int choice = 0;
    EXPECT_EQ(parse_status(text, choice), pictures);
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(quorix::status_text(-2, pictures).rfind("var shortcutValue = -2;\n", 0), 0u);
}

// The committed bytes are what the generator makes from the drawings, at the stored sizes.
TEST(PanelPictures, CommittedPicturesAreTheDrawingsAtTheirSizes) {
    // The frames of a picture stand one above the other: 448 over 4 frames and 336 over 3 both
    // give 112 rows a frame.
    const struct {
        int width, height, frames;
    } sizes[] = {{112, 448, 4}, {112, 336, 3}, {112, 336, 3}, {112, 336, 3}, {112, 336, 3}, {72, 72, 1}};
    const auto committed = quorix::panel_pictures();
    const auto& art = quorix::panel_art::entries();
    // Both counts are asserted first, because the loop uses one index for the pictures, the
    // drawings and the sizes.
    ASSERT_EQ(committed.size(), 6u);
    ASSERT_EQ(art.size(), 6u);
    for (std::size_t i = 0; i < committed.size(); ++i) {
        const auto png = kdsdk::ui::headless::decode_png(committed[i].data, committed[i].size);
        ASSERT_TRUE(png) << i;
        EXPECT_EQ(png->width, sizes[i].width) << i;
        EXPECT_EQ(png->height, sizes[i].height) << i;
        EXPECT_EQ(art[i].frames, sizes[i].frames) << i;
        const quorix::panel_art::picture drawn = art[i].draw();
        EXPECT_TRUE(png->rgba == drawn.rgba)
            << art[i].name << ": regenerate panel_images.inc with quorix_make_panel_images";
        // Every state frame holds the symbol: none is left empty.
        const int frame_h = sizes[i].height / sizes[i].frames;
        for (int f = 0; f < sizes[i].frames; ++f) {
            // Counts the pixels whose alpha, the fourth byte of each, is above 128.
            int ink = 0;
            for (int y = f * frame_h; y < (f + 1) * frame_h; ++y)
                for (int x = 0; x < png->width; ++x)
                    ink += png->rgba[(static_cast<std::size_t>(y) * png->width + x) * 4 + 3] > 128;
            // More than a twentieth of the frame must be covered: over 627 pixels of a 112 by 112
            // frame, over 259 of the 72 by 72 one.
            EXPECT_GT(ink, frame_h * png->width / 20) << art[i].name << " frame " << f;
        }
    }
}

// Neighbouring states differ, so the panel's pointer states show.
TEST(PanelPictures, StatesOfAButtonDiffer) {
    const auto& art = quorix::panel_art::entries();
    // The sixth picture has a single frame and so no neighbour to compare.
    for (std::size_t i = 0; i < 5; ++i) {
        const quorix::panel_art::picture p = art[i].draw();
        // The bytes of one frame, all frames being equally high. Frame f starts at f times this
        // number.
        const std::size_t frame = p.rgba.size() / art[i].frames;
        for (int f = 1; f < art[i].frames; ++f)
            EXPECT_FALSE(
                std::equal(p.rgba.begin() + (f - 1) * frame, p.rgba.begin() + f * frame, p.rgba.begin() + f * frame))
                << art[i].name << " frames " << f - 1 << " and " << f;
    }
}

}  // namespace
