/*
 * Gives each toolkit test its own headless platform, windows built on it, and a log that turns
 * fired events into strings whose order a test can compare. Tests subscribe a recorder to chosen
 * objects, drive the platform or the widgets, then take the log. The platform is a member of the
 * fixture, so windows held by a test body or a derived fixture go away before it does.
 */
#pragma once
// Shared pieces of the toolkit tests: a headless platform per test, a window with a few
// widgets, and a recorder of events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::testing {

// Records "<name>:<event number>[=<parameter>]" for chosen (object, type) pairs.
class recorder : public event_object {
public:
    void watch(event_object* source, const std::string& name, std::initializer_list<event_type> types,
               bool with_parameter = false) {
        for (event_type t : types) {
            event_manager::instance()->add_event(source, this, t, [this, name, t, with_parameter](const event_info& e) {
                std::string s = name;
                s.append(":").append(std::to_string(static_cast<int>(t)));
                if (with_parameter) s.append("=").append(std::to_string(e.parameter));
                log.push_back(std::move(s));
            });
        }
    }
    // Empties the log as it returns it, so the next expectation sees only what fired since.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

class ui_test : public ::testing::Test {
protected:
    ui_test() {
        keyboard::set_key_source([this](int vk) { return shift_down && (vk == 0x10 || vk == 0xA0 || vk == 0xA1); });
    }
    // Drops the lambda that captured this fixture before the object is gone.
    ~ui_test() override { keyboard::set_key_source(nullptr); }

    std::unique_ptr<window> make_window(ivec4 rect = {100, 100, 300, 200}, std::uint16_t flags = 0) {
        auto w = std::make_unique<window>();
        w->create("test", rect, flags);
        return w;
    }
    headless::headless_window& native(window& w) { return static_cast<headless::headless_window&>(w.native()); }
    headless::headless_drawer& drawer_of(window& w) {
        return static_cast<headless::headless_drawer&>(w.drawer()->native());
    }

    headless::platform host;
    bool shift_down = false;
};

}  // namespace kdsdk::ui::testing
