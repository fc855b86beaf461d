// The shortcuts bar through the simulated host: a left click on a button applies its slot's
// effect to the selected layer, the favourites' override in its place when one is set.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tools/aesim/host.h"
#include "tools/aesim/tests/road_support.h"

namespace {

using road::dump;
using road::user_folder;

class ShortcutsBarRoad : public road::host_fixture {
protected:
    void SetUp() override {
        host_fixture::SetUp();
        qx_test::write_text(user_folder() / L"effects_shortcuts.txt", "Glo = Glow\nTin = Tint\n");
        // Glow's favourite sends Gaussian Blur instead.
        qx_test::write_text(user_folder() / L"effects_search.txt", "shine = glow # gaussian blur\n");
        aesim::host_config c;
        c.project_name = "Bar.aep";
        c.compositions = {{"Main Comp", {{"Title", "", AEGP_ObjectType_TEXT}}}};
        c.active_item = 0;
        c.selected_layer = 0;
        c.installed_effects = {{"Gaussian Blur", "Blur & Sharpen"}, {"Glow", "Stylize"}, {"Tint", "Color Correction"}};
        start(std::move(c));
    }
    void open_palette() {
        host_->move_mouse({600, 500});
        shortcut();
        host_->wait(350);
    }
    // A left click on the bar's button of display place i (buttons are 44 apart from x 1, the
    // bar starts at y 44).
    void click_button(int i) {
        HWND p = host_->find_window(L"Effects Popup");
        ASSERT_TRUE(p) << dump(*host_);
        POINT at{1 + 44 * i + 21, 44 + 18};
        ClientToScreen(p, &at);
        host_->click(at);
    }
    std::string layers() { return host_->layer_effects().at(0); }
};

using ShortcutsBarRoadOnDesktop = ShortcutsBarRoad;

TEST_F(ShortcutsBarRoadOnDesktop, AButtonAppliesItsSlotAndTheOverrideWinsOverTheEffect) {
    open_palette();
    click_button(0);
    EXPECT_FALSE(host_->find_window(L"Effects Popup")) << "a chosen shortcut hides the palette";
    host_->idle(1);
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur") << dump(*host_);

    open_palette();
    click_button(1);
    host_->idle(1);
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur, Tint") << dump(*host_);
}

}  // namespace
