// Firing allocates nothing: draw and mouse move fire once per widget. The program counts every
// allocation through operator new (it is the only thing this program links that replaces it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "kdsdk/ui/event_manager.h"

namespace {
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kdsdk::ui {
namespace {

struct source : event_object {};

TEST(EventFiring, AllocatesNothing) {
    event_manager& em = *event_manager::instance();
    source a, b, listener;
    long sum = 0;
    // Handlers capturing what member handlers capture: a pointer or two.
    em.add_event(&a, &listener, event_type::draw,
                 [&sum](const event_info& e) { sum += static_cast<long>(e.parameter); });
    em.add_event(&a, &listener, event_type::draw, [&sum, &b](const event_info&) {
        // A nested firing, as a window's draw pass fires inside another widget's.
        fire(&b, event_type::mouse_move, 2);
    });
    em.add_event(&b, &listener, event_type::mouse_move,
                 [&sum](const event_info& e) { sum += static_cast<long>(e.parameter); });
    fire(&a, event_type::draw, 1);  // the thread's first firing may set up its state

    const long before = allocations;
    for (int i = 0; i < 1000; ++i) {
        fire(&a, event_type::draw, 1);
        fire(&b, event_type::mouse_move, 2);
        fire(&listener, event_type::draw);  // nobody listens
    }
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(sum, 3 + 1000 * 5);
}

}  // namespace
}  // namespace kdsdk::ui
