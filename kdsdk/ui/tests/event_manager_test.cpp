/*
 * Checks how event_manager registers, fires and removes handlers, above all when a handler changes
 * registrations or destroys objects while a firing is still running. The manager is one shared
 * instance, so ids are compared with each other, not with fixed numbers, and what a test registers
 * goes away when its sources and listeners are destroyed. Handlers write into counters or logs
 * captured by reference, which the test compares once the outermost firing has returned. The last
 * test covers the packing of points and doubles into the event parameter.
 */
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
    const auto a = em().add_event(&s, &listener, event_type::clicked, [](const event_info&) {});
    const auto b = em().add_event(&s, &listener, event_type::clicked, [](const event_info&) {});
    // Removing the newest id is the case where reuse would show: if a is 10 and b is 11, c must be
    // 12, not 11 again.
    em().remove_event(b);
    const auto c = em().add_event(&s, &listener, event_type::clicked, [](const event_info&) {});
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
}

TEST(EventManager, FiringWithoutListsAnswersFalseAndAnEmptiedListTrue) {
    source s;
    int calls = 0;
    EXPECT_FALSE(em().fire_event(&s, event_type::clicked, 0));
    const auto id = em().add_event(&s, &s, event_type::clicked, [&](const event_info&) { ++calls; });
    EXPECT_FALSE(em().fire_event(&s, event_type::value_changed, 0));
    em().remove_event(id);
    // The result tells whether a list exists for this source and type, not whether a handler ran.
    // The list outlives its last handler, so the answer is true while calls stays 0.
    EXPECT_TRUE(em().fire_event(&s, event_type::clicked, 0));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(em().has_event(&s, event_type::clicked));
    EXPECT_FALSE(em().has_event(&s, event_type::value_changed));
}

TEST(EventManager, HandlersRunInOrderAndARemovedOneStillRunsInTheCurrentFiring) {
    source s;
    std::vector<std::string> log;
    // Captured by reference because the first handler is registered before this id exists. It is
    // filled in before anything fires.
    std::uint32_t second = 0;
    em().add_event(&s, &s, event_type::clicked, [&](const event_info& e) {
        log.push_back("first " + std::to_string(e.parameter) + " " + std::to_string(e.state) + " " +
                      std::to_string(e.agent));
        // The removed handler still gets its turn in this firing and is gone from the next. The
        // second firing calls this again with an id already removed, which must do no harm.
        em().remove_event(second);
        // Added during a firing: first called by the next one.
        em().add_event(&s, &s, event_type::clicked, [&](const event_info&) { log.push_back("late"); });
    });
    second = em().add_event(&s, &s, event_type::clicked, [&](const event_info& e) {
        EXPECT_EQ(e.source, &s);
        EXPECT_EQ(e.type, event_type::clicked);
        log.push_back("second");
    });
    em().fire_event(&s, event_type::clicked, 7);
    // The log prints parameter, state, agent. The three-argument call gives only the 7, so 2 and 1
    // are its defaults for state and agent.
    EXPECT_EQ(log, (std::vector<std::string>{"first 7 2 1", "second"}));
    log.clear();
    // The long form takes state, agent, parameter in that order, hence "8 0 5" in the log. This
    // firing registers another "late" handler too, but only the one added by the first firing is
    // run.
    em().fire_event(&s, event_type::clicked, event_state_before, 5, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"first 8 0 5", "late"}));
}

TEST(EventManager, DestroyingAnObjectRemovesItsHandlersAsListenerAndAsSource) {
    source other;
    int calls = 0;
    {
        source dying;
        em().add_event(&other, &dying, event_type::clicked, [&](const event_info&) { ++calls; });
        em().add_event(&dying, &other, event_type::clicked, [&](const event_info&) { ++calls; });
    }
    // True, because the list on the surviving source is still there, though the dead listener's
    // handler has left it.
    EXPECT_TRUE(em().fire_event(&other, event_type::clicked, 0));
    EXPECT_EQ(calls, 0);
}

// An old registration whose source was cleared must not reach the list of a new object that
// happens to live at the same address.
TEST(EventManager, StaleIdsNeverTouchANewObjectAtTheSameAddress) {
    // Raw storage with placement new makes the address reuse certain instead of leaving it to the
    // allocator.
    alignas(source) unsigned char storage[sizeof(source)];
    source listener;
    int old_calls = 0, new_calls = 0;

    auto* first = new (storage) source;
    const auto stale = em().add_event(first, &listener, event_type::clicked, [&](const event_info&) { ++old_calls; });
    first->~source();

    auto* second = new (storage) source;
    // If the addresses differed, the checks below would pass without proving anything, so the test
    // stops here.
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    em().add_event(second, second, event_type::clicked, [&](const event_info&) { ++new_calls; });
    em().remove_event(stale);
    em().remove_events(&listener);  // walks the stale id again
    em().fire_event(second, event_type::clicked, 0);
    EXPECT_EQ(old_calls, 0);
    EXPECT_EQ(new_calls, 1);
    // Placement new gets no automatic destructor call. Without this line the shared manager would
    // keep a handler that refers to locals of a finished test.
    second->~source();
}

TEST(EventManager, AListenerDestroyedDuringAFiringIsNotCalledAnyMore) {
    source s;
    auto* victim = new source;
    int victim_calls = 0, after_calls = 0;
    em().add_event(&s, &s, event_type::clicked, [&](const event_info&) {
        // Destroying a listener is stricter than remove_event: its handler is skipped even in the
        // firing already running, since it may use the dead object.
        delete victim;
        victim = nullptr;
    });
    em().add_event(&s, victim, event_type::clicked, [&](const event_info&) { ++victim_calls; });
    // Placed behind the skipped handler to show that the firing carries on past it.
    em().add_event(&s, &s, event_type::clicked, [&](const event_info&) { ++after_calls; });
    em().fire_event(&s, event_type::clicked, 0);
    EXPECT_EQ(victim_calls, 0);
    EXPECT_EQ(after_calls, 1);
}

TEST(EventManager, AThrowingHandlerLeavesTheManagerUsable) {
    source s;
    int calls = 0;
    em().add_event(&s, &s, event_type::clicked, [](const event_info&) { throw std::runtime_error("boom"); });
    em().add_event(&s, &s, event_type::value_changed, [&](const event_info&) { ++calls; });
    // The exception passes through fire_event to the caller.
    EXPECT_THROW(em().fire_event(&s, event_type::clicked, 0), std::runtime_error);
    {
        // This listener dies after the throw, so its removal shows whether the manager still does
        // its bookkeeping. The next firing must reach one handler, not two.
        source listener;
        em().add_event(&s, &listener, event_type::value_changed, [&](const event_info&) { ++calls; });
    }
    em().fire_event(&s, event_type::value_changed, 0);
    EXPECT_EQ(calls, 1);
}

// A handler whose listener is not the source, running after an earlier handler of the same
// firing destroyed the source, would read freed memory through event_info::source.
struct counted_source : event_object {
    // Lives in the object itself, so reading it through event_info::source touches the source's
    // own memory.
    int value = 7;
};

TEST(EventManager, DestroyingTheSourceEndsItsFiringsInProgress) {
    source listener;
    auto owned = std::make_unique<counted_source>();
    counted_source* const raw = owned.get();
    std::vector<int> seen;
    em().add_event(raw, &listener, event_type::clicked, [&](const event_info& e) {
        seen.push_back(static_cast<counted_source*>(e.source)->value);
        owned.reset();
    });
    // The listener is still alive here, so only the death of the source can keep this handler from
    // running.
    em().add_event(raw, &listener, event_type::clicked,
                   [&](const event_info& e) { seen.push_back(static_cast<counted_source*>(e.source)->value); });
    // The answer is still true, although the source was gone before the firing returned.
    EXPECT_TRUE(em().fire_event(raw, event_type::clicked, 0));
    EXPECT_EQ(seen, std::vector<int>{7});
}

// The same when the source goes inside a nested firing on another object: the outer firing of
// the destroyed source ends, the nested one on the survivor runs to its end.
TEST(EventManager, ASourceDestroyedInANestedFiringEndsTheOuterOne) {
    source listener, survivor;
    auto owned = std::make_unique<counted_source>();
    counted_source* const raw = owned.get();
    std::vector<std::string> log;
    em().add_event(raw, &listener, event_type::clicked, [&](const event_info&) {
        log.push_back("outer first");
        em().fire_event(&survivor, event_type::value_changed, 0);
    });
    em().add_event(raw, &listener, event_type::clicked, [&](const event_info& e) {
        log.push_back("outer second " + std::to_string(static_cast<counted_source*>(e.source)->value));
    });
    em().add_event(&survivor, &listener, event_type::value_changed, [&](const event_info&) {
        // Runs two firings deep, with the firing of the destroyed source still waiting below. When
        // the survivor fires again later, owned is already empty and this does nothing.
        owned.reset();
        log.push_back("inner first");
    });
    em().add_event(&survivor, &listener, event_type::value_changed,
                   [&](const event_info&) { log.push_back("inner second"); });
    em().fire_event(raw, event_type::clicked, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"outer first", "inner first", "inner second"}));
    // The survivor's lists are whole again once every firing has returned.
    log.clear();
    em().fire_event(&survivor, event_type::value_changed, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"inner first", "inner second"}));
}

// A handler that removes itself and others, nested in a firing of the same list: the outer
// firing still runs what was registered when it began, the nested one only what was
// registered when it began, and both lists are compacted afterwards.
TEST(EventManager, RemovalsDuringNestedFiringsOfOneListFollowWhenEachFiringBegan) {
    source s;
    std::vector<std::string> log;
    std::uint32_t a = 0, b = 0;
    int depth = 0;
    a = em().add_event(&s, &s, event_type::clicked, [&](const event_info&) {
        log.push_back("a" + std::to_string(depth));
        // The increment lets only the first call nest. Outer a logs "a0", sets depth to 1, removes
        // b and fires again; nested a logs "a1" and sets depth to 2. The nested firing began after
        // the removal and skips b, while the outer one then runs it as "b2".
        if (depth++ == 0) {
            em().remove_event(b);
            em().fire_event(&s, event_type::clicked, 0);
        }
    });
    b = em().add_event(&s, &s, event_type::clicked,
                       [&](const event_info&) { log.push_back("b" + std::to_string(depth)); });
    em().fire_event(&s, event_type::clicked, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b2"}));
    log.clear();
    em().remove_event(a);
    EXPECT_TRUE(em().fire_event(&s, event_type::clicked, 0));
    EXPECT_TRUE(log.empty());
}

TEST(EventManager, DisposedObjectsLiveUntilTheOutermostFiringReturns) {
    struct tracked : event_object {
        explicit tracked(bool& gone) : gone(gone) {}
        ~tracked() override { gone = true; }
        // Refers to a flag outside the object, which can still be read after the object is
        // destroyed.
        bool& gone;
    };
    source outer, inner;
    // gone_after_inner starts as true, so the later check fails if the outer handler never ran.
    bool gone = false, gone_after_inner = true;
    auto owned = std::make_unique<tracked>(gone);
    // The manager takes ownership here. The object must outlast both this handler and the inner
    // firing, because the outer firing is still in progress.
    em().add_event(&inner, &inner, event_type::clicked, [&](const event_info&) { em().dispose(std::move(owned)); });
    em().add_event(&outer, &outer, event_type::clicked, [&](const event_info&) {
        em().fire_event(&inner, event_type::clicked, 0);
        gone_after_inner = gone;
    });
    em().fire_event(&outer, event_type::clicked, 0);
    EXPECT_FALSE(gone_after_inner);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(event_manager::firing());
    // Outside any firing the object goes at once.
    gone = false;
    em().dispose(std::make_unique<tracked>(gone));
    EXPECT_TRUE(gone);
}

TEST(EventParameters, PointsPackWithoutSpillingAndDoublesTravelAsBits) {
    // x takes the low 32 bits and y the high ones: 100 is 0x64 and 20 is 0x14.
    EXPECT_EQ(pack_point({100, 20}), 0x0000001400000064ull);
    // A negative x must be cut to 32 bits before joining. Sign-extended to 64 bits, -1 would
    // overwrite the 5 in the upper half.
    EXPECT_EQ(pack_point({-1, 5}), 0x00000005FFFFFFFFull);
    EXPECT_EQ(unpack_point(pack_point({-1, 5})), (_vec2<int>{-1, 5}));
    EXPECT_EQ(unpack_point(pack_point({7, -300})), (_vec2<int>{7, -300}));
    EXPECT_EQ(unpack_double(pack_double(60.0)), 60.0);
    EXPECT_EQ(unpack_double(pack_double(-60.0)), -60.0);
}

}  // namespace
}  // namespace kdsdk::ui
