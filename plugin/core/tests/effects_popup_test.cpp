// EffectsPopup driven directly (not through the library's exports), with the simulated host.

#include <gtest/gtest.h>

#include "plugin/core/effects_popup.h"
#include "tools/aesim/host.h"

namespace {

TEST(EffectsPopupLifecycle, NothingIsBuiltAgainAfterShutDown)
{
    aesim::host h(aesim::host_config{});
    {
        quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
        EXPECT_TRUE(popup.hooks_registered());
        EXPECT_EQ(popup.perform_action(0), -1);  // no palette before the set-up
        popup.on_idle();
        EXPECT_TRUE(popup.set_up());
        popup.on_death();
        EXPECT_FALSE(popup.set_up());
        const std::size_t main_window_calls = h.count("call", "AEGP_GetMainHWND");
        popup.on_idle();  // a host calling on after shut-down
        EXPECT_FALSE(popup.set_up());
        EXPECT_EQ(h.count("call", "AEGP_GetMainHWND"), main_window_calls);
        EXPECT_EQ(popup.perform_action(7), -1);
    }
    EXPECT_TRUE(h.boxes().empty());
    EXPECT_TRUE(h.unreleased().empty());
}

TEST(EffectsPopupLifecycle, SuppressedInterfaceLeavesTheObjectWithoutHooks)
{
    aesim::host_config config;
    config.suppress_interactive_ui = true;
    aesim::host h(config);
    quorix::EffectsPopup popup(h.basic_suite(), 3, 2);
    EXPECT_FALSE(popup.hooks_registered());
    EXPECT_EQ(popup.version_index(), 2);
    EXPECT_EQ(h.idle_hook_count(), 0);
}

}  // namespace
