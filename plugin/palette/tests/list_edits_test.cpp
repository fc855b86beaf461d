// The row menu's list edits on the lists themselves, and what they write.

#include <gtest/gtest.h>

#include <vector>

#include "plugin/palette/list_edits.h"
#include "plugin/palette/tests/palette_fixture.h"

namespace {

using quorix::EffectEntry;
using quorix::EffectListEntry;

// The tests compare effects by address, so e() has to give the same object for a key each time,
// and catalogue must not change size while entries point into it.
class ListEdits : public ::testing::Test {
protected:
    const EffectEntry& e(int key) { return qx_palette::named(catalogue, key); }
    // Nine slots: a filled one for every key, an empty one for 0.
    std::vector<EffectListEntry> slots_of(std::initializer_list<int> keys) {
        std::vector<EffectListEntry> slots;
        // The result has one slot per key, and a label counts positions from 1, empty slots
        // included: {10, 0, 11} gives S1, an empty slot and S3.
        for (int k : keys)
            slots.push_back(k ? EffectListEntry{"S" + std::to_string(slots.size() + 1), &e(k)} : EffectListEntry{});
        return slots;
    }

    std::vector<EffectEntry> catalogue = qx_palette::sample_catalogue();
};

TEST_F(ListEdits, FavouritesAndBlacklistTakeTheLowerCaseNameWithoutACheckForDoubles) {
    std::vector<EffectListEntry> favourites, blacklist;
    quorix::add_list_entry(favourites, blacklist, e(12), false);
    quorix::add_list_entry(favourites, blacklist, e(12), false);
    // The last argument picks the list: true sends the entry to the blacklist, false to the
    // favourites.
    quorix::add_list_entry(favourites, blacklist, e(13), true);
    ASSERT_EQ(favourites.size(), 2u);
    EXPECT_EQ(favourites[1].key, "drop shadow");
    EXPECT_EQ(favourites[1].effect, &e(12));
    EXPECT_EQ(favourites[1].override_effect, nullptr);
    ASSERT_EQ(blacklist.size(), 1u);
    EXPECT_EQ(blacklist[0].key, "fast box blur");
    // Blacklisted names come first, marked with a minus, and the text carries the display name,
    // not the lower-case key.
    EXPECT_EQ(quorix::search_file_text(blacklist, favourites), "-Fast Box Blur\nDrop Shadow\nDrop Shadow\n");
}

TEST_F(ListEdits, CreateFillsTheFirstEmptySlotAndReplaceOnlyAFilledOne) {
    // Slots 1 and 2 filled, 3 empty, 4 to 9 filled.
    std::vector<EffectListEntry> slots = slots_of({10, 11, 0, 12, 13, 14, 15, 16, 17, 18});
    // Ten keys went in; cutting to the slot count drops the last, so slot 3 is the only empty one.
    slots.resize(quorix::shortcut_slot_count);
    ASSERT_TRUE(quorix::fill_first_empty_slot(slots, e(19)));
    EXPECT_EQ(slots[2].effect, &e(19));
    EXPECT_EQ(slots[2].key, "Noi");
    EXPECT_EQ(slots[3].effect, &e(12)) << "the slots after it stay";
    EXPECT_FALSE(quorix::fill_first_empty_slot(slots, e(20))) << "no slot is left";

    EXPECT_TRUE(quorix::replace_slot(slots, 1, e(20)));
    EXPECT_EQ(slots[1].effect, &e(20));
    EXPECT_EQ(slots[1].key, "Ech");
    // Indexes count from 0, so 9 lies one past the ninth slot and is refused.
    EXPECT_FALSE(quorix::replace_slot(slots, 9, e(10)));
    std::vector<EffectListEntry> gap = slots_of({10, 0, 11});
    EXPECT_FALSE(quorix::replace_slot(gap, 1, e(12))) << "an empty slot is not replaced";
    EXPECT_EQ(gap[1].effect, nullptr);
}

TEST_F(ListEdits, LabelsComeFromTheDisplayNameByCharacters) {
    // The last two names use two-byte and three-byte UTF-8 characters: five and nine bytes, yet
    // three characters each. A cut after three bytes would keep only two and one of them.
    std::vector<EffectEntry> names = {qx_palette::effect(1, "blur"), qx_palette::effect(2, "Ab"),
                                      qx_palette::effect(3, "\xC3\xA9t\xC3\xA9"),
                                      qx_palette::effect(4, "\xE3\x81\xBC\xE3\x81\x8B\xE3\x81\x97")};
    const char* labels[] = {"Blu", "Ab", "\xC3\xA9t\xC3\xA9", "\xE3\x81\xBC\xE3\x81\x8B\xE3\x81\x97"};
    std::vector<EffectListEntry> slots(quorix::shortcut_slot_count);
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(quorix::fill_first_empty_slot(slots, names[i]));
        EXPECT_EQ(slots[i].key, labels[i]);
    }
    // The labels read back as written.
    std::vector<EffectListEntry> back(quorix::shortcut_slot_count);
    quorix::parse_shortcuts_text(quorix::shortcuts_file_text(slots), names, back);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(back[i].key, labels[i]);
}

}  // namespace
