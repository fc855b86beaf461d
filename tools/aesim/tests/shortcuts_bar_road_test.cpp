// The shortcuts bar through the simulated host: a left click on a button applies its slot's
// effect to the selected layer, the favourites' override in its place when one is set.

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tools/aesim/host.h"

namespace {

using aesim::window_role;

std::filesystem::path own_folder()
{
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    return std::filesystem::path(self).parent_path();
}

std::filesystem::path user_folder()
{
    PWSTR path = nullptr;
    std::filesystem::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path)))
        out = std::filesystem::path(path) / L"Keldane";
    CoTaskMemFree(path);
    return out;
}

std::string dump(const aesim::host& h)
{
    std::string out;
    for (const auto& r : h.log())
        out += r.to_string() + "\n";
    return out;
}

class ShortcutsBarRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(user_folder());
        std::filesystem::remove(user_folder() / L"effects_settings");
        std::ofstream(user_folder() / L"effects_shortcuts.txt", std::ios::binary) << "Glo = Glow\nTin = Tint\n";
        // Glow's favourite sends Gaussian Blur instead.
        std::ofstream(user_folder() / L"effects_search.txt", std::ios::binary) << "shine = glow # gaussian blur\n";
        aesim::host_config c;
        c.project_name = "Bar.aep";
        c.compositions = {{"Main Comp", {{"Title", "", AEGP_ObjectType_TEXT}}}};
        c.active_item = 0;
        c.selected_layer = 0;
        c.installed_effects = {{"Gaussian Blur", "Blur & Sharpen"}, {"Glow", "Stylize"}, {"Tint", "Color Correction"}};
        host_ = std::make_unique<aesim::host>(std::move(c));
        ASSERT_TRUE(host_->load((own_folder() / L"Quorix.aex").wstring())) << dump(*host_);
        host_->idle(1);
        ASSERT_TRUE(host_->set_foreground(window_role::main));
    }
    void TearDown() override
    {
        if (host_)
            host_->quit();
        host_.reset();
        for (const wchar_t* f : {L"effects_search.txt", L"effects_shortcuts.txt"})
            std::filesystem::remove(user_folder() / f);
    }
    void open_palette()
    {
        host_->move_mouse({600, 500});
        host_->set_keys({VK_LCONTROL, VK_SPACE});
        host_->idle(1);
        host_->set_keys({});
        host_->idle(1);
        host_->wait(350);
    }
    // A left click on the bar's button of display place i (buttons are 44 apart from x 1, the
    // bar starts at y 44).
    void click_button(int i)
    {
        HWND p = host_->find_window(L"Effects Popup");
        ASSERT_TRUE(p) << dump(*host_);
        POINT at{1 + 44 * i + 21, 44 + 18};
        ClientToScreen(p, &at);
        host_->click(at);
    }
    std::string layers() { return host_->layer_effects().at(0); }

    std::unique_ptr<aesim::host> host_;
};

TEST_F(ShortcutsBarRoad, AButtonAppliesItsSlotAndTheOverrideWinsOverTheEffect)
{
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
