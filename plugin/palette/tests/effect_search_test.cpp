// The search's order and skips as a table, and the one-sweep search against the passes run
// one after another as plainly as they can be written.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "plugin/palette/effect_search.h"

namespace {

using quorix::EffectEntry;
using quorix::EffectListEntry;
using quorix::SearchResults;

EffectEntry entry(std::string name, bool preset) {
    EffectEntry e;
    e.lower_name = kdsdk::to_lower(name);
    e.name = std::move(name);
    e.is_preset = preset;
    return e;
}

class SearchOrder : public ::testing::Test {
protected:
    SearchOrder() {
        catalogue = {
            entry("Gaussian Blur", false),     // 0
            entry("Blurry Dream", true),       // 1
            entry("Box Blur", false),          // 2
            entry("Blur Edges", false),        // 3
            entry("Camera Lens Blur", false),  // 4: blacklisted and a favourite
            entry("Sharpen", false),           // 5: blacklisted
            entry("Glow", false),              // 6
            entry("Glow Pulse", true),         // 7
            entry("Motion Tile", false),       // 8
            entry("Unblur Text", true),        // 9
            entry("Bevel Alpha", false),       // 10
        };
        const auto& c = catalogue;
        favourites = {
            {"bevel alpha", &c[10], nullptr},
            {"box blur", &c[2], nullptr},
            {"bb", &c[2], nullptr},  // the same effect again, under an alias
            {"camera lens blur", &c[4], nullptr},
            {"blurry dream", &c[1], nullptr},
            {"zap", &c[8], nullptr},
        };
        blacklist = {{"camera lens blur", &c[4], nullptr}, {"sharpen", &c[5], nullptr}};
    }

    // "Fav*, Other | Preset*": effects, a bar, presets; favourites marked.
    std::string listed(const SearchResults& r) const {
        std::string e, p;
        for (std::size_t i = 0; i < r.size(); ++i) {
            std::string& to = i < r.effects.size() ? e : p;
            if (!to.empty()) to += ", ";
            to += r.at(i)->name + (r.is_favourite(i) ? "*" : "");
        }
        if (e.empty() && p.empty()) return "";
        if (p.empty()) return e + " |";
        if (e.empty()) return "| " + p;
        return e + " | " + p;
    }

    std::vector<EffectEntry> catalogue;
    std::vector<EffectListEntry> favourites;
    std::vector<EffectListEntry> blacklist;
};

struct order_case {
    const char* query;
    const char* expected;
};

TEST_F(SearchOrder, ListsFavouritesThenTheCatalogueEffectsBeforePresets) {
    const order_case cases[] = {
        // favourites starting with it, in list order and ahead of catalogue prefixes; the
        // alias of a favourite already listed adds nothing; then the catalogue starting with
        // it, then containing it
        {"b", "Bevel Alpha*, Box Blur*, Blur Edges, Gaussian Blur | Blurry Dream*, Unblur Text"},
        // a favourite containing it comes before a catalogue entry starting with it
        {"blur", "Box Blur*, Blur Edges, Gaussian Blur | Blurry Dream*, Unblur Text"},
        {"BLUR", "Box Blur*, Blur Edges, Gaussian Blur | Blurry Dream*, Unblur Text"},
        // a leading space: nothing starts with it, only " blur" inside a name matches
        {" blur", "Box Blur*, Gaussian Blur |"},
        // the catalogue alone: prefix before containment, catalogue order within each
        {"gl", "Glow | Glow Pulse"},
        {"ow", "Glow | Glow Pulse"},
        // only presets
        {"pulse", "| Glow Pulse"},
        {"text", "| Unblur Text"},
        // found by its alias only
        {"za", "Motion Tile* |"},
        // blacklisted: never listed, favourite or not
        {"camera", ""},
        {"sharp", ""},
        // nothing matches; an empty query runs no pass
        {"zz", ""},
        {"", ""},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(std::string("query \"") + c.query + "\"");
        EXPECT_EQ(listed(quorix::search_effects(c.query, catalogue, favourites, blacklist)), c.expected);
    }
}

TEST_F(SearchOrder, FavouriteCountsLeadEachGroup) {
    const SearchResults r = quorix::search_effects("b", catalogue, favourites, blacklist);
    EXPECT_EQ(r.favourite_effects, 2u);
    EXPECT_EQ(r.favourite_presets, 1u);
    // Favourites that are presets are counted among the presets only.
    ASSERT_EQ(r.effects.size(), 4u);
    EXPECT_FALSE(r.is_favourite(2));
    EXPECT_TRUE(r.is_favourite(4));
    EXPECT_FALSE(r.is_favourite(5));
}

TEST_F(SearchOrder, ListEntriesOutsideTheCatalogueAreNeverListed) {
    // Lists built on another copy of the catalogue (the one before a refresh) name entries
    // the search must not hand out, and blacklist nothing in this one.
    const std::vector<EffectEntry> other = catalogue;
    const std::vector<EffectListEntry> stale_favourites = {{"glow", &other[6], nullptr}, {"glow", nullptr, nullptr}};
    const std::vector<EffectListEntry> stale_blacklist = {{"glow pulse", &other[7], nullptr}};
    const SearchResults r = quorix::search_effects("glow", catalogue, stale_favourites, stale_blacklist);
    EXPECT_EQ(listed(r), "Glow | Glow Pulse");
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_GE(r.at(i), catalogue.data());
        EXPECT_LT(r.at(i), catalogue.data() + catalogue.size());
    }
}

// The four passes one after another, "taken" and the blacklist looked up in the lists.
SearchResults four_passes(const std::string& text, const std::vector<EffectEntry>& effects,
                          const std::vector<EffectListEntry>& favourites,
                          const std::vector<EffectListEntry>& blacklist) {
    SearchResults r;
    if (text.empty()) return r;
    const std::string q = kdsdk::to_lower(text);
    auto offer = [&](const EffectEntry* e) {
        for (const EffectEntry* t : r.effects)
            if (t == e) return;
        for (const EffectEntry* t : r.presets)
            if (t == e) return;
        for (const EffectListEntry& b : blacklist)
            if (b.effect == e) return;
        (e->is_preset ? r.presets : r.effects).push_back(e);
    };
    for (const auto& f : favourites)
        if (f.key.find(q) == 0) offer(f.effect);
    for (const auto& f : favourites)
        if (f.key.find(q) != std::string::npos) offer(f.effect);
    r.favourite_effects = r.effects.size();
    r.favourite_presets = r.presets.size();
    for (const auto& e : effects)
        if (e.lower_name.find(q) == 0) offer(&e);
    for (const auto& e : effects)
        if (e.lower_name.find(q) != std::string::npos) offer(&e);
    return r;
}

TEST(SearchSweep, GivesWhatTheFourPassesInARowGive) {
    std::mt19937 rng(7);
    const char letters[] = "abc d";
    auto word = [&](int len) {
        std::string s;
        for (int i = 0; i < len; ++i) s += letters[rng() % 5];
        return s;
    };
    std::vector<EffectEntry> effects;
    for (int i = 0; i < 600; ++i) effects.push_back(entry(word(3 + rng() % 6), rng() % 4 == 0));
    // Duplicate names are separate entries.
    effects.push_back(effects[3]);
    std::vector<EffectListEntry> favourites, blacklist;
    for (int i = 0; i < 40; ++i) {
        const EffectEntry& e = effects[rng() % effects.size()];
        favourites.push_back({i % 3 == 0 ? word(3) : e.lower_name, &e, nullptr});
    }
    for (int i = 0; i < 15; ++i) {
        const EffectEntry& e = effects[rng() % effects.size()];
        blacklist.push_back({e.lower_name, &e, nullptr});
    }
    std::vector<std::string> queries = {"", " ", "  ", "a d", "ABC"};
    for (char x : std::string("abcd ")) {
        queries.push_back(std::string(1, x));
        for (char y : std::string("abcd ")) queries.push_back(std::string{x, y});
    }
    quorix::EffectSearch search;  // one object: the marks must not leak from one query into the next
    SearchResults got;
    for (const std::string& q : queries) {
        SCOPED_TRACE("query \"" + q + "\"");
        const SearchResults want = four_passes(q, effects, favourites, blacklist);
        search.search(q, effects, favourites, blacklist, got);
        EXPECT_EQ(got.effects, want.effects);
        EXPECT_EQ(got.presets, want.presets);
        EXPECT_EQ(got.favourite_effects, want.favourite_effects);
        EXPECT_EQ(got.favourite_presets, want.favourite_presets);
    }
}

}  // namespace
