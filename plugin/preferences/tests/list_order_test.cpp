// The order edits on plain list vectors: where a dropped entry lands, filled entries ahead of
// empty ones, and the shortcut slots closing up after a clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/preferences/list_order.h"

namespace quorix {
namespace {

// The keys in order, "-" for an entry without an effect.
std::string keys(const std::vector<EffectListEntry>& v) {
    std::string s;
    for (const EffectListEntry& e : v) {
        if (!s.empty()) s += ' ';
        s += e.effect ? e.key : "-";
    }
    return s;
}

class ListOrder : public ::testing::Test {
protected:
    std::vector<EffectListEntry> list(std::initializer_list<const char*> names) {
        std::vector<EffectListEntry> v;
        for (const char* n : names) {
            if (std::string(n) == "-") {
                v.push_back({});
            } else {
                v.push_back({n, &effect, nullptr});
            }
        }
        return v;
    }
    EffectEntry effect;
};

TEST_F(ListOrder, ADroppedEntryLandsInTheGapItWasDroppedOn) {
    struct Case {
        std::size_t from, drop;
        bool moves;
        const char* after;
    } cases[] = {
        {0, 0, false, "a b c d"},                           // onto its own place
        {0, 1, false, "a b c d"},                           // directly below itself
        {1, 2, false, "a b c d"}, {0, 4, true, "b c d a"},  // the first below the last
        {0, 9, true, "b c d a"},                            // past the end counts as the end
        {3, 0, true, "d a b c"},                            // the last above the first
        {3, 4, false, "a b c d"}, {1, 3, true, "a c b d"},  // down: the gap closes above the drop
        {2, 1, true, "a c b d"},                            // up
        {4, 0, false, "a b c d"},                           // no such entry
    };
    for (const Case& c : cases) {
        auto v = list({"a", "b", "c", "d"});
        EXPECT_EQ(move_to_drop(v, c.from, c.drop), c.moves) << c.from << " to " << c.drop;
        EXPECT_EQ(keys(v), c.after) << c.from << " to " << c.drop;
    }
}

TEST_F(ListOrder, PackingPutsFilledEntriesFirstInTheirOrder) {
    auto v = list({"-", "a", "-", "b", "c", "-"});
    pack_filled_first(v);
    EXPECT_EQ(keys(v), "a b c - - -");
    // A slot dragged below the empty slots still ends up with the filled ones.
    auto slots = list({"a", "b", "-", "-"});
    ASSERT_TRUE(move_to_drop(slots, 0, 4));
    pack_filled_first(slots);
    EXPECT_EQ(keys(slots), "b a - -");
}

TEST_F(ListOrder, ClearingASlotClosesUpAndKeepsTheCount) {
    struct Case {
        std::size_t index;
        const char* after;
    } cases[] = {
        {2, "a b d e - - - - -"},  // the third of five: four filled, five empty
        {0, "b c d e - - - - -"}, {4, "a b c d - - - - -"},
        {8, "a b c d e - - - -"},  // an empty slot: nothing to close up
        {9, "a b c d e - - - -"},  // no such slot
    };
    for (const Case& c : cases) {
        auto slots = list({"a", "b", "c", "d", "e", "-", "-", "-", "-"});
        clear_slot_and_close_up(slots, c.index);
        EXPECT_EQ(keys(slots), c.after) << c.index;
        EXPECT_EQ(slots.size(), 9u);
    }
    // The last slot is left empty in every field, not only without an effect.
    auto full = list({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    clear_slot_and_close_up(full, 8);
    EXPECT_EQ(full[8].key, "");
    EXPECT_EQ(full[8].effect, nullptr);
}

}  // namespace
}  // namespace quorix
