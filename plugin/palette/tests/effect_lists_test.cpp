// The two list files: their grammars line by line, the writers' exact text, round trips, the
// names the grammar cannot carry, the folder rule and saves that keep the old file.

#include <gtest/gtest.h>

#include <filesystem>

#include "kdsdk/tests/support/scratch_folder.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/settings_folders.h"
#include "plugin/palette/tests/palette_fixture.h"

using namespace qx_test;
using quorix::EffectEntry;
using quorix::EffectListEntry;

namespace {

const std::vector<EffectEntry>& catalogue() {
    static const std::vector<EffectEntry> c = qx_palette::sample_catalogue();
    return c;
}

const EffectEntry* by_key(int key) {
    for (const auto& e : catalogue()) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

// "key>effect-key" or "key>effect-key#override-key" per entry, to compare lists at a glance.
std::string describe(const std::vector<EffectListEntry>& list) {
    std::string out;
    for (const auto& e : list) {
        if (!out.empty()) out += " | ";
        if (!e.effect) {
            out += "(empty)";
            continue;
        }
        out += e.key + ">" + std::to_string(e.effect->key);
        if (e.override_effect) out += std::string("#") + std::to_string(e.override_effect->key);
    }
    return out;
}

struct parsed {
    std::string blacklist;
    std::string favourites;
};

parsed parse_search(const std::string& text) {
    std::vector<EffectListEntry> blacklist, favourites;
    quorix::parse_search_text(text, catalogue(), blacklist, favourites);
    return {describe(blacklist), describe(favourites)};
}

std::string parse_shortcuts(const std::string& text) {
    std::vector<EffectListEntry> slots(quorix::shortcut_slot_count);
    quorix::parse_shortcuts_text(text, catalogue(), slots);
    return describe(slots);
}

}  // namespace

TEST(SearchFileGrammar, LineForms) {
    const struct {
        const char* line;
        const char* blacklist;
        const char* favourites;
    } cases[] = {
        {"Gaussian Blur", "", "gaussian blur>10"},
        {"GAUSSIAN blur", "", "gaussian blur>10"},
        {"  drop shadow \r", "", "drop shadow>12"},
        {"drop shadow # gaussian blur", "", "drop shadow>12#10"},
        {"gb = Gaussian Blur", "", "gb>10"},
        {"  G B  =gaussian blur#  Drop Shadow ", "", "g b>10#12"},
        {"-Drop Shadow", "drop shadow>12", ""},
        {"-drop shadow # gaussian blur", "drop shadow>12", ""},  // a blacklist entry keeps no override
        {"- drop shadow", "", ""},                               // a blank after the dash names nothing
        {"glow", "", "glow>-1"},                                 // the first entry of a name
        {"--minus", "-minus>32", ""},
        {"x = -minus", "", "x>32"},  // with an alias the dash is the name's
        {"drop shadow # no such effect", "", "drop shadow>12"},
        {"drop shadow #", "", "drop shadow>12"},
        {"no such effect", "", ""},
        {"x = no such effect # glow", "", ""},
        {"", "", ""},
        {"   ", "", ""},
        {"# a comment", "", ""},
        {"x =", "", ""},
        {"=", "", ""},
        {"-", "", ""},
        {"= drop shadow", "", ">12"},  // an empty alias is still an alias
        {"a=b", "", ""},               // "a" is the alias of "b", not "A=B"
        {"c#sharp", "", ""},           // "c" with override "sharp"
    };
    for (const auto& c : cases) {
        const parsed p = parse_search(c.line);
        EXPECT_EQ(p.blacklist, c.blacklist) << "line: \"" << c.line << "\"";
        EXPECT_EQ(p.favourites, c.favourites) << "line: \"" << c.line << "\"";
    }
}

TEST(SearchFileGrammar, WholeFilesKeepLineOrderAndDuplicates) {
    const parsed p = parse_search("tint\r\n\n-noise\nTint\nfx = echo # fill\n-curves\ngarbage\n-noise");
    EXPECT_EQ(p.blacklist, "noise>19 | curves>15 | noise>19");
    EXPECT_EQ(p.favourites, "tint>16 | tint>16 | fx>20#17");
}

TEST(ShortcutsFileGrammar, LinesFillTheSlotsInOrder) {
    const struct {
        const char* text;
        const char* slots;
    } cases[] = {
        {"Blur = gaussian blur", "Blur>10"},
        {"  My Glow  =  GLOW  ", "My Glow>-1"},
        {"A#1 = tint # note", ""},  // "#" has no meaning: "tint # note" is no effect
        {"A#1 = tint", "A#1>16"},
        {"L = a=b", "L>30"},  // the name is all after the first "="
        {"= tint", ">16"},
        {"tint", ""},                       // no "=": skipped
        {"X =   ", ""},                     // no name: skipped
        {"X = padded", "X>33"},             // names are compared trimmed
        {"X = nothing\nY = tint", "Y>16"},  // a missing effect uses no slot
    };
    for (const auto& c : cases) {
        std::string want = c.slots;
        const std::string got = parse_shortcuts(c.text);
        // Unfilled slots print as "(empty)": compare the filled prefix.
        std::string filled;
        for (std::size_t at = 0; at < got.size();) {
            const std::size_t bar = got.find(" | ", at);
            const std::string part = got.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
            if (part != "(empty)") filled += (filled.empty() ? "" : " | ") + part;
            if (bar == std::string::npos) break;
            at = bar + 3;
        }
        EXPECT_EQ(filled, want) << "text: \"" << c.text << "\"";
    }
}

TEST(ShortcutsFileGrammar, TwelveLinesFillNineSlots) {
    const char* names[] = {"gaussian blur", "glow", "drop shadow", "fast box blur",
                           "curves",        "tint", "fill",        "stroke",
                           "noise",         "echo", "grid",        "levels (individual controls)"};
    std::string text;
    int n = 0;
    for (const char* name : names) text += std::string("S") + std::to_string(++n) + " = " + name + "\n";
    std::vector<EffectListEntry> slots;
    scratch_folder dir;
    write_bytes(dir.at("effects_shortcuts.txt"), text_bytes(text));
    quorix::load_shortcuts_file(slots, catalogue(), dir.path(""));
    EXPECT_EQ(describe(slots), "S1>10 | S2>-1 | S3>12 | S4>13 | S5>15 | S6>16 | S7>17 | S8>18 | S9>19");
}

TEST(ListFiles, WritersProduceTheDocumentedText) {
    std::vector<EffectListEntry> blacklist{{"noise", by_key(19), nullptr}, {"curves", by_key(15), nullptr}};
    std::vector<EffectListEntry> favourites{
        {"tint", by_key(16), nullptr},
        {"gb", by_key(10), by_key(12)},
        {"drop shadow", by_key(12), by_key(16)},
        {"fx", by_key(20), nullptr},
    };
    EXPECT_EQ(quorix::search_file_text(blacklist, favourites),
              "-Noise\n-Curves\nTint\ngb = Gaussian Blur # Drop Shadow\nDrop Shadow # Tint\nfx = Echo\n");
    std::vector<EffectListEntry> slots(9);
    slots[0] = {"Blur", by_key(10), nullptr};
    slots[2] = {"My Tint", by_key(16), nullptr};
    EXPECT_EQ(quorix::shortcuts_file_text(slots), "Blur = Gaussian Blur\nMy Tint = Tint\n");
    EXPECT_EQ(quorix::search_file_text({}, {}), "");
}

TEST(ListFiles, SavedListsComeBackAsSaved) {
    scratch_folder dir;
    std::vector<EffectListEntry> blacklist{{"noise", by_key(19), nullptr}, {"-minus", by_key(32), nullptr}};
    std::vector<EffectListEntry> favourites{
        {"tint", by_key(16), nullptr},       {"levels (individual controls)", by_key(14), by_key(15)},
        {"g#b", by_key(10), by_key(12)},      // "#" in an alias is before the "=", so it is safe
        {"minus", by_key(32), nullptr},       // a leading dash after an alias is safe too
        {"c#sharp", by_key(12), by_key(31)},  // and "#" in an override
    };
    std::vector<EffectListEntry> slots(9);
    slots[0] = {"Blur", by_key(10), nullptr};
    slots[2] = {"Odd = Label?", by_key(16), nullptr};  // cannot be carried: left out
    slots[5] = {"  ", by_key(16), nullptr};            // blanks only: an empty label
    slots[8] = {"Shadow #1", by_key(12), nullptr};
    quorix::save_effect_lists(blacklist, favourites, slots, dir.path(""));

    std::vector<EffectListEntry> b2, f2, s2;
    quorix::load_search_file(b2, f2, catalogue(), dir.path(""));
    quorix::load_shortcuts_file(s2, catalogue(), dir.path(""));
    EXPECT_EQ(describe(b2), describe(blacklist));
    EXPECT_EQ(describe(f2), describe(favourites));
    // Empty slots and slots that cannot be written move the later ones up.
    EXPECT_EQ(describe(s2), "Blur>10 | >16 | Shadow #1>12 | (empty) | (empty) | (empty) | (empty) | (empty) | (empty)");

    // Saving what was loaded writes the same bytes again.
    const bytes search = read_bytes(dir.at("effects_search.txt"));
    quorix::save_effect_lists(b2, f2, s2, dir.path(""));
    EXPECT_EQ(read_bytes(dir.at("effects_search.txt")), search);
}

TEST(ListFiles, NamesTheGrammarCannotCarryAreLeftOutNotChanged) {
    // Each entry alone in the lists: either it comes back as itself or it is not written.
    const struct {
        const char* what;
        EffectListEntry entry;
        bool blacklisted;
        bool written;
    } cases[] = {
        {"favourite named A=B", {"a=b", by_key(30), nullptr}, false, false},
        {"favourite named C#Sharp", {"c#sharp", by_key(31), nullptr}, false, false},
        {"favourite named -Minus", {"-minus", by_key(32), nullptr}, false, false},
        {"favourite with blanks around the name", {" padded ", by_key(33), nullptr}, false, false},
        {"favourite with a line break", {"two\nlines", by_key(34), nullptr}, false, false},
        {"alias with \"=\"", {"x=y", by_key(16), nullptr}, false, false},
        {"alias with a line break", {"x\ny", by_key(16), nullptr}, false, false},
        {"override named A=B", {"tint", by_key(16), by_key(30)}, false, false},
        {"override with blanks", {"tint", by_key(16), by_key(33)}, false, false},
        {"alias then A=B is fine", {"ab", by_key(30), nullptr}, false, true},
        {"alias then -Minus is fine", {"m", by_key(32), nullptr}, false, true},
        {"alias then C#Sharp is not", {"cs", by_key(31), nullptr}, false, false},
        {"override A=B after an alias is fine", {"t", by_key(16), by_key(30)}, false, true},
        {"blacklisted A=B", {"a=b", by_key(30), nullptr}, true, false},
        {"blacklisted C#Sharp", {"c#sharp", by_key(31), nullptr}, true, false},
        {"blacklisted -Minus is fine", {"-minus", by_key(32), nullptr}, true, true},
        {"blacklisted with blanks", {" padded ", by_key(33), nullptr}, true, false},
        {"blacklisted with a line break", {"two\nlines", by_key(34), nullptr}, true, false},
    };
    scratch_folder dir;
    for (const auto& c : cases) {
        std::vector<EffectListEntry> blacklist, favourites;
        (c.blacklisted ? blacklist : favourites).push_back(c.entry);
        quorix::save_effect_lists(blacklist, favourites, {}, dir.path(""));
        std::vector<EffectListEntry> b2, f2;
        quorix::load_search_file(b2, f2, catalogue(), dir.path(""));
        const std::string written = c.blacklisted ? describe(b2) : describe(f2);
        if (c.written) {
            std::vector<EffectListEntry> one{c.entry};
            EXPECT_EQ(written, describe(one)) << c.what;
        } else {
            EXPECT_EQ(describe(b2) + describe(f2), "") << c.what;
            EXPECT_EQ(read_bytes(dir.at("effects_search.txt")), bytes{}) << c.what;
        }
    }
    // Shortcuts: the label is the part that must survive; names are compared trimmed.
    const struct {
        const char* label;
        int key;
        bool written;
    } slots[] = {
        {"Plain", 16, true}, {"A = B", 16, false}, {"Two\nLines", 16, false}, {"", 16, true},
        {"Pad", 33, true},   {"A#B", 31, true},    {"Odd", 30, true},         {"Name", 34, false},
    };
    for (const auto& s : slots) {
        std::vector<EffectListEntry> in(9);
        in[0] = {s.label, by_key(s.key), nullptr};
        quorix::save_effect_lists({}, {}, in, dir.path(""));
        std::vector<EffectListEntry> out;
        quorix::load_shortcuts_file(out, catalogue(), dir.path(""));
        ASSERT_EQ(out.size(), 9u);
        if (s.written) {
            EXPECT_EQ(out[0].key, s.label) << s.label;
            EXPECT_EQ(out[0].effect, by_key(s.key)) << s.label;
        } else {
            EXPECT_EQ(out[0].effect, nullptr) << s.label;
        }
    }
    // An effect whose name the host could not give has an empty name. Blacklisted, "-" names
    // it again; as a favourite or as an override it has no text to stand on.
    const std::vector<EffectEntry> nameless{qx_palette::effect(16, "Tint"), qx_palette::effect(40, "")};
    const struct {
        const char* what;
        EffectListEntry entry;
        bool blacklisted;
        bool written;
    } empty_names[] = {
        {"blacklisted", {"", &nameless[1], nullptr}, true, true},
        {"favourite", {"", &nameless[1], nullptr}, false, false},
        {"favourite after an alias", {"x", &nameless[1], nullptr}, false, false},
        {"override", {"tint", &nameless[0], &nameless[1]}, false, false},
        {"override after an alias", {"t", &nameless[0], &nameless[1]}, false, false},
    };
    for (const auto& c : empty_names) {
        std::vector<EffectListEntry> blacklist, favourites;
        (c.blacklisted ? blacklist : favourites).push_back(c.entry);
        quorix::save_effect_lists(blacklist, favourites, {}, dir.path(""));
        std::vector<EffectListEntry> b2, f2;
        quorix::load_search_file(b2, f2, nameless, dir.path(""));
        std::vector<EffectListEntry> one{c.entry};
        EXPECT_EQ(describe(b2) + describe(f2), c.written ? describe(one) : "") << c.what;
    }
}

TEST(ListFiles, AliasesAndLabelsWithBlanksAtTheirEndsAreWrittenTrimmed) {
    // The reader trims them anyway: the entry is kept with the text it will read back as.
    scratch_folder dir;
    std::vector<EffectListEntry> favourites{
        {" x", by_key(16), nullptr},
        {"gb \t", by_key(10), by_key(12)},
        {"  tint ", by_key(16), nullptr},  // trimmed it is the name itself: no alias
    };
    std::vector<EffectListEntry> slots(9);
    slots[0] = {" Pad", by_key(16), nullptr};
    slots[1] = {"My Tint \t", by_key(16), nullptr};
    slots[2] = {"  ", by_key(12), nullptr};
    EXPECT_EQ(quorix::search_file_text({}, favourites), "x = Tint\ngb = Gaussian Blur # Drop Shadow\nTint\n");
    EXPECT_EQ(quorix::shortcuts_file_text(slots), "Pad = Tint\nMy Tint = Tint\n = Drop Shadow\n");

    quorix::save_effect_lists({}, favourites, slots, dir.path(""));
    std::vector<EffectListEntry> b2, f2, s2;
    quorix::load_search_file(b2, f2, catalogue(), dir.path(""));
    quorix::load_shortcuts_file(s2, catalogue(), dir.path(""));
    EXPECT_EQ(describe(f2), "x>16 | gb>10#12 | tint>16");
    EXPECT_EQ(describe(s2), "Pad>16 | My Tint>16 | >12 | (empty) | (empty) | (empty) | (empty) | (empty) | (empty)");
}

TEST(ListFiles, ReadingStopsAtAZeroByteAndMissingFilesReadEmpty) {
    scratch_folder dir;
    bytes text = text_bytes("tint\n");
    text.push_back(0);
    append(text, std::string_view("curves\n"));
    write_bytes(dir.at("effects_search.txt"), text);
    std::vector<EffectListEntry> b{{"x", by_key(16), nullptr}}, f{{"x", by_key(16), nullptr}};
    quorix::load_search_file(b, f, catalogue(), dir.path(""));
    EXPECT_EQ(describe(f), "tint>16");
    EXPECT_TRUE(b.empty());

    scratch_folder empty;
    quorix::load_search_file(b, f, catalogue(), empty.path(""));
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(f.empty());
    std::vector<EffectListEntry> slots;
    quorix::load_shortcuts_file(slots, catalogue(), empty.path(""));
    EXPECT_EQ(slots.size(), 9u);
    EXPECT_EQ(describe(slots).find(">"), std::string::npos);
}

TEST(ListFiles, EachFileIsReadFromTheUsersFolderWhenThereElseTheMachineWideOne) {
    scratch_folder dir;
    const kdsdk::file_path user = dir.path("user"), common = dir.path("common");
    dir.folder("user");
    dir.folder("common");
    write_bytes(dir.at("common/effects_search.txt"), text_bytes("tint\n"));
    write_bytes(dir.at("common/effects_shortcuts.txt"), text_bytes("C = curves\n"));
    write_bytes(dir.at("user/effects_shortcuts.txt"), text_bytes("U = echo\n"));

    EXPECT_EQ(quorix::choose_read_folder(quorix::search_file_name, user, common), common);
    EXPECT_EQ(quorix::choose_read_folder(quorix::shortcuts_file_name, user, common), user);
    EXPECT_EQ(quorix::choose_read_folder(quorix::search_file_name, kdsdk::file_path(), common), common);

    // The next save goes into the user's folder and from then on that file is read.
    std::vector<EffectListEntry> b, f, s;
    quorix::load_search_file(b, f, catalogue(), quorix::choose_read_folder(quorix::search_file_name, user, common));
    quorix::load_shortcuts_file(s, catalogue(), quorix::choose_read_folder(quorix::shortcuts_file_name, user, common));
    EXPECT_EQ(describe(f), "tint>16");
    EXPECT_EQ(s[0].key, "U");
    quorix::save_effect_lists(b, f, s, user);
    EXPECT_EQ(read_bytes(dir.at("user/effects_search.txt")), text_bytes("Tint\n"));
    EXPECT_EQ(quorix::choose_read_folder(quorix::search_file_name, user, common), user);
    EXPECT_EQ(read_bytes(dir.at("common/effects_search.txt")), text_bytes("tint\n"));  // never written
}

TEST(ListFiles, ASaveThatCannotWriteKeepsTheOldFile) {
    scratch_folder dir;
    dir.folder("lists");
    write_bytes(dir.at("lists/effects_search.txt"), text_bytes("tint\n"));
    // A folder that is gone is not made again by a list save.
    const std::vector<EffectListEntry> favourites{{"echo", by_key(20), nullptr}};
    std::filesystem::remove_all(dir.at("lists"));
    quorix::save_effect_lists({}, favourites, {}, dir.path("lists"));
    EXPECT_FALSE(std::filesystem::exists(dir.at("lists")));  // nothing made where nothing was

    // A target that is a folder cannot be replaced: it stays, and no temporary file is left.
    dir.folder("busy/effects_search.txt");
    write_bytes(dir.at("busy/effects_search.txt/keep"), text_bytes("x"));
    quorix::save_effect_lists({}, favourites, {}, dir.path("busy"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.at("busy/effects_search.txt")));
    EXPECT_EQ(read_bytes(dir.at("busy/effects_search.txt/keep")), text_bytes("x"));
    for (const auto& e : std::filesystem::directory_iterator(dir.at("busy")))
        EXPECT_EQ(e.path().extension().string().find(".tmp"), std::string::npos) << e.path().string();
    // The other file of the pair is still written.
    EXPECT_TRUE(std::filesystem::exists(dir.at("busy/effects_shortcuts.txt")));
}
