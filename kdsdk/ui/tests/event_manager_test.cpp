#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "kdsdk/ui/event_manager.h"

namespace kdsdk::ui {
namespace {

struct source : event_object {};

event_manager& em() { return *event_manager::instance(); }

TEST(EventManager, IdsGrowByOneAndAreNeverReused) {
    source s;
    int listener = 0;
    const auto a = em().add_event(&s, &listener, clicked, [](const event_info&) {});
    const auto b = em().add_event(&s, &listener, clicked, [](const event_info&) {});
    em().remove_event(b);
    const auto c = em().add_event(&s, &listener, clicked, [](const event_info&) {});
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
}

TEST(EventManager, FiringWithoutListsAnswersFalseAndAnEmptiedListTrue) {
    source s;
    int calls = 0;
    EXPECT_FALSE(em().fire_event(&s, clicked, 0));
    const auto id = em().add_event(&s, &s, clicked, [&](const event_info&) { ++calls; });
    EXPECT_FALSE(em().fire_event(&s, value_changed, 0));
    em().remove_event(id);
    EXPECT_TRUE(em().fire_event(&s, clicked, 0));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(em().has_event(&s, clicked));
    EXPECT_FALSE(em().has_event(&s, value_changed));
}

TEST(EventManager, HandlersRunInOrderAndARemovedOneStillRunsInTheCurrentFiring) {
    source s;
    std::vector<std::string> log;
    std::uint32_t second = 0;
    em().add_event(&s, &s, clicked, [&](const event_info& e) {
        log.push_back("first " + std::to_string(e.parameter) + " " + std::to_string(e.state) + " " +
                      std::to_string(e.agent));
        em().remove_event(second);
        // Added during a firing: first called by the next one.
        em().add_event(&s, &s, clicked, [&](const event_info&) { log.push_back("late"); });
    });
    second = em().add_event(&s, &s, clicked, [&](const event_info& e) {
        EXPECT_EQ(e.source, &s);
        EXPECT_EQ(e.type, clicked);
        log.push_back("second");
    });
    em().fire_event(&s, clicked, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"first 7 2 1", "second"}));
    log.clear();
    em().fire_event(&s, clicked, event_state_before, 5, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"first 8 0 5", "late"}));
}

TEST(EventManager, DestroyingAnObjectRemovesItsHandlersAsListenerAndAsSource) {
    source other;
    int calls = 0;
    {
        source dying;
        em().add_event(&other, &dying, clicked, [&](const event_info&) { ++calls; });
        em().add_event(&dying, &other, clicked, [&](const event_info&) { ++calls; });
    }
    EXPECT_TRUE(em().fire_event(&other, clicked, 0));
    EXPECT_EQ(calls, 0);
}

// An old registration whose source was cleared must not reach the list of a new object that
// happens to live at the same address.
TEST(EventManager, StaleIdsNeverTouchANewObjectAtTheSameAddress) {
    alignas(source) unsigned char storage[sizeof(source)];
    source listener;
    int old_calls = 0, new_calls = 0;

    auto* first = new (storage) source;
    const auto stale = em().add_event(first, &listener, clicked, [&](const event_info&) { ++old_calls; });
    first->~source();

    auto* second = new (storage) source;
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    em().add_event(second, second, clicked, [&](const event_info&) { ++new_calls; });
    em().remove_event(stale);
    em().remove_events(&listener);  // walks the stale id again
    em().fire_event(second, clicked, 0);
    EXPECT_EQ(old_calls, 0);
    EXPECT_EQ(new_calls, 1);
    second->~source();
}

TEST(EventManager, AListenerDestroyedDuringAFiringIsNotCalledAnyMore) {
    source s;
    auto* victim = new source;
    int victim_calls = 0, after_calls = 0;
    em().add_event(&s, &s, clicked, [&](const event_info&) {
        delete victim;
        victim = nullptr;
    });
    em().add_event(&s, victim, clicked, [&](const event_info&) { ++victim_calls; });
    em().add_event(&s, &s, clicked, [&](const event_info&) { ++after_calls; });
    em().fire_event(&s, clicked, 0);
    EXPECT_EQ(victim_calls, 0);
    EXPECT_EQ(after_calls, 1);
}

TEST(EventManager, AThrowingHandlerLeavesTheManagerUsable) {
    source s;
    int calls = 0;
    em().add_event(&s, &s, clicked, [](const event_info&) { throw std::runtime_error("boom"); });
    em().add_event(&s, &s, value_changed, [&](const event_info&) { ++calls; });
    EXPECT_THROW(em().fire_event(&s, clicked, 0), std::runtime_error);
    {
        source listener;
        em().add_event(&s, &listener, value_changed, [&](const event_info&) { ++calls; });
    }
    em().fire_event(&s, value_changed, 0);
    EXPECT_EQ(calls, 1);
}

TEST(EventParameters, PointsPackWithoutSpillingAndDoublesTravelAsBits) {
    EXPECT_EQ(pack_point({100, 20}), 0x0000001400000064ull);
    EXPECT_EQ(pack_point({-1, 5}), 0x00000005FFFFFFFFull);
    EXPECT_EQ(unpack_point(pack_point({-1, 5})), (_vec2<int>{-1, 5}));
    EXPECT_EQ(unpack_point(pack_point({7, -300})), (_vec2<int>{7, -300}));
    EXPECT_EQ(unpack_double(pack_double(60.0)), 60.0);
    EXPECT_EQ(unpack_double(pack_double(-60.0)), -60.0);
}

}  // namespace
}  // namespace kdsdk::ui
