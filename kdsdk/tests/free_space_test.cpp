#include "kdsdk/detail/free_space.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>

namespace {

// The plain first fit the structure stands in for: a walk over every stored value.
struct value_walk {
    std::map<std::uint64_t, std::uint64_t> values;  // offset -> size

    std::uint64_t first_fit(std::uint64_t size) const {
        std::uint64_t place = 0;
        for (const auto& [offset, length] : values) {
            if (place + size <= offset) return place;
            place = offset + length;
        }
        return place;
    }
};

TEST(FreeSpace, FirstFitMatchesAWalkOverEveryValue) {
    std::mt19937_64 random(11);
    kdsdk::free_space space;
    value_walk walk;
    for (int i = 0; i < 20000; ++i) {
        const bool store = walk.values.empty() || random() % 5 < 3;
        if (store) {
            // Widths across many classes, with exact powers of two among them.
            const std::uint64_t size = random() % 4 == 0 ? 1ull << (random() % 14) : 1 + random() % 9000;
            const std::uint64_t place = space.first_fit(size);
            ASSERT_EQ(place, walk.first_fit(size)) << "step " << i << ", size " << size;
            space.take(place, size);
            walk.values[place] = size;
        } else {
            auto victim = walk.values.begin();
            std::advance(victim, static_cast<long>(random() % walk.values.size()));
            space.give_back(victim->first, victim->second);
            walk.values.erase(victim);
        }
        const std::uint64_t end = walk.values.empty() ? 0 : walk.values.rbegin()->first + walk.values.rbegin()->second;
        ASSERT_EQ(space.end(), end) << "step " << i;
    }
}

TEST(FreeSpace, ValuesTakenOutOfOrderLeaveTheGapsBetweenThem) {
    // As an index written by another run is loaded: offsets ascending, with holes.
    kdsdk::free_space space;
    space.take(100, 50);
    space.take(400, 10);
    EXPECT_EQ(space.end(), 410u);
    EXPECT_EQ(space.first_fit(100), 0u);
    EXPECT_EQ(space.first_fit(101), 150u);
    EXPECT_EQ(space.first_fit(251), 410u);
    space.give_back(400, 10);  // the last value: the end moves back over the gap before it
    EXPECT_EQ(space.end(), 150u);
    EXPECT_EQ(space.first_fit(251), 150u);
    space.give_back(100, 50);
    EXPECT_EQ(space.end(), 0u);
    EXPECT_EQ(space.first_fit(1000), 0u);
}

}  // namespace
