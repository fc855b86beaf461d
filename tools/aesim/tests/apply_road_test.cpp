// Choosing and applying through the simulated host: the shortcut opens the palette, a digit
// (or the search and Enter) chooses, and the next idle call applies the choice to the selected
// layer: an effect by the host's Effect menu, a preset by a script the host runs.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tools/aesim/host.h"
#include "tools/aesim/install_layout.h"
#include "tools/aesim/tests/road_support.h"

namespace {

using road::dump;
using qx_test::program_folder;
using road::user_folder;

aesim::host_config road_project() {
    aesim::host_config c;
    c.project_name = "Road.aep";
    c.footage = {"Clip.mov"};
    c.compositions = {{"Main Comp",
                       {{"Title", "", AEGP_ObjectType_TEXT},
                        {"", "Clip.mov", AEGP_ObjectType_AV},
                        {"Camera 1", "", AEGP_ObjectType_CAMERA}}}};
    c.active_item = 0;
    c.selected_layer = 0;
    c.installed_effects = {{"Gaussian Blur", "Blur & Sharpen"}, {"Glow", "Stylize"}, {"Tint", "Color Correction"}};
    c.host_presets = {"Transitions/Fade Out.ffx"};
    return c;
}

class ApplyRoad : public road::host_fixture {
protected:
    void TearDown() override {
        host_fixture::TearDown();
        aesim::replace_laid_out_files(program_folder() / L"Presets", {});
    }
    void start(aesim::host_config config, const std::string& shortcuts_file) {
        qx_test::write_text(user_folder() / L"effects_shortcuts.txt", shortcuts_file);
        aesim::replace_laid_out_files(program_folder() / L"Presets", config.host_presets);
        host_fixture::start(std::move(config));
        host_->move_mouse({600, 500});
    }
    // The shortcut pressed and released; then the search box takes the focus.
    void shortcut() {
        host_fixture::shortcut();
        host_->wait(350);
    }
    std::string layers() { return h().layer_effects().at(0); }
    bool traced(const std::string& line) {
        const auto t = h().traces();
        return std::find(t.begin(), t.end(), line) != t.end();
    }
};

using ApplyRoadOnDesktop = ApplyRoad;

TEST_F(ApplyRoadOnDesktop, ADigitAppliesItsSlotByTheEffectMenuAndAPresetByScript) {
    start(road_project(), "Gau = gaussian blur\nFad = fade out\n");
    shortcut();
    ASSERT_TRUE(h().find_window(L"Effects Popup")) << dump(h());
    // Slot 3 is empty: the digit only lands in the search.
    h().type_text(L"3");
    h().idle(2);
    EXPECT_TRUE(h().find_window(L"Effects Popup"));
    EXPECT_EQ(layers(), "\"Main Comp\": Title: none; Clip.mov: none; Camera 1: none");
    // Slot 1: chosen, the palette hides, the next idle call applies it through the menu.
    h().type_text(L"1");
    EXPECT_FALSE(h().find_window(L"Effects Popup"));
    h().idle(1);
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur; Clip.mov: none; Camera 1: none") << dump(h());
    EXPECT_EQ(h().count("call", "AEGP_ApplyEffect"), 0u);
    EXPECT_TRUE(traced("Quorix: apply \"Gaussian Blur\": Effect menu command sent"));

    // Slot 2, a preset: one script naming its file beside the host.
    shortcut();
    h().type_text(L"2");
    h().idle(1);
    ASSERT_EQ(h().scripts().size(), 1u) << dump(h());
    std::string path;
    for (wchar_t c : (program_folder() / L"Presets" / L"Transitions" / L"Fade Out.ffx").wstring())
        path += c == L'\\' ? '/' : static_cast<char>(c);
    EXPECT_EQ(h().scripts()[0], "app.project.activeItem.applyPreset(new File(\"" + path + "\"));");
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur; Clip.mov: none; Camera 1: none");
}

TEST_F(ApplyRoadOnDesktop, ShortcutTypeEnterPutsTheEffectOnTheLayerThroughTheMenu) {
    start(road_project(), "");
    shortcut();
    h().type_text(L"gauss");
    h().press_keys({VK_RETURN});
    EXPECT_FALSE(h().find_window(L"Effects Popup"));
    h().idle(1);
    // The category "Blur & Sharpen" is found as the menu writes it, "Blur && Sharpen".
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur; Clip.mov: none; Camera 1: none") << dump(h());
    EXPECT_EQ(h().count("call", "AEGP_ApplyEffect"), 0u);
    EXPECT_TRUE(traced("Quorix: apply \"Gaussian Blur\": Effect menu command sent"));
    // A click on a row chooses it as well.
    shortcut();
    h().type_text(L"tint");
    HWND p = h().find_window(L"Effects Popup");
    ASSERT_TRUE(p);
    RECT r{};
    GetWindowRect(p, &r);
    // The first row lies below the 45-unit toolbar band and the 20-unit "Effects" header.
    h().click({r.left + 100, r.top + 45 + 20 + 15});
    h().idle(1);
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur, Tint; Clip.mov: none; Camera 1: none") << dump(h());
}

TEST_F(ApplyRoadOnDesktop, ACameraGetsNothingAndTheChoiceIsDropped) {
    auto config = road_project();
    config.selected_layer = 2;
    start(config, "Glo = glow\n");
    shortcut();
    // The compact form: a digit still chooses its slot.
    h().type_text(L"1");
    h().idle(2);
    EXPECT_TRUE(traced("Quorix: apply \"Glow\": no selected layer takes effects, nothing applied")) << dump(h());
    EXPECT_EQ(layers(), "\"Main Comp\": Title: none; Clip.mov: none; Camera 1: none");
    // Selecting a layer later applies nothing: the choice was cleared.
    ASSERT_TRUE(h().select_layer("Title"));
    h().idle(3);
    EXPECT_EQ(layers(), "\"Main Comp\": Title: none; Clip.mov: none; Camera 1: none");
    EXPECT_EQ(h().count("host", "menu"), 0u);
}

}  // namespace
