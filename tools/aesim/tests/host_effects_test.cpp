// The host as one that applies: the project's Effect-menu settings, the main window's menu bar
// with its Effect menu, menu commands that add effects to the selected layer, the write step
// and the layers' effects in the transcript.

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/aesim/host.h"
#include "tools/aesim/project_file.h"
#include "tools/aesim/step_script.h"

namespace {

// The composition holds a text layer (selected), a footage layer without a name of its own and a
// camera. Tests address the effects by their index in installed_effects, so the order matters: 1
// is Glow, 3 is Wiggle without a category, 4 is Drop Shadow in the greyed category, 5 is Tint,
// which the menu does not add.
aesim::host_config effects_project() {
    aesim::host_config c;
    c.compositions = {{"Main",
                       {{"Title", "", AEGP_ObjectType_TEXT},
                        {"", "Clip.mov", AEGP_ObjectType_AV},
                        {"Cam", "", AEGP_ObjectType_CAMERA}}}};
    c.footage = {"Clip.mov"};
    c.active_item = 0;
    c.selected_layer = 0;
    c.installed_effects = {
        {"Gaussian Blur", "Blur & Sharpen"}, {"Glow", "Stylize"},      {"Old", "_Obsolete"}, {"Wiggle", ""},
        {"Drop Shadow", "Perspective"},      {"Tint", "Stylize", true}};
    c.greyed_categories = {"Perspective"};
    return c;
}

// The item is looked up by its zero-based position, not by its command id. The text comes back as
// stored, ampersands included, and a separator yields an empty string.
std::wstring menu_string(HMENU menu, int at) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(at), text, 256, MF_BYPOSITION);
    return text;
}

// GetMenuItemInfoW is asked for the state alone, so an item that opens a submenu can be compared
// with 0. GetMenuState would mix the submenu's item count into the value.
UINT menu_state(HMENU menu, int at) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu, static_cast<UINT>(at), TRUE, &info);
    return info.fState;
}

TEST(EffectMenuProject, GreyedCategoriesAndCommandsThatAddNothing) {
    std::string error;
    const auto c = aesim::parse_project(R"({
      "aesim_project": 1,
      "host": { "greyed_categories": [ "Perspective" ] },
      "installed_effects": [ { "name": "Drop Shadow", "category": "Perspective" },
                             { "name": "Tint", "category": "Color", "menu_adds_nothing": true },
                             { "name": "Glow", "category": "Stylize", "menu_adds_nothing": false } ]
    })",
                                        error);
    ASSERT_TRUE(c) << error;
    // Greying is kept per category, while menu_adds_nothing belongs to a single effect and is
    // false when the member is left out, as for Drop Shadow.
    EXPECT_EQ(c->greyed_categories, std::set<std::string>{"Perspective"});
    EXPECT_FALSE(c->installed_effects[0].menu_adds_nothing);
    EXPECT_TRUE(c->installed_effects[1].menu_adds_nothing);
    EXPECT_FALSE(c->installed_effects[2].menu_adds_nothing);

    // Each entry is a fragment of a project with one mistake, paired with words its error message
    // has to contain.
    const struct {
        const char* json;
        const char* error_part;
    } bad[] = {
        {R"("host": { "greyed_categories": [ "Blur" ] }, "installed_effects": [ { "name": "A", "category": "B" } ])",
         "names \"Blur\", which no installed effect has"},
        {R"("host": { "greyed_categories": "Blur" })", "array of category names"},
        {R"("host": { "greyed_categories": [ "" ] })", "array of category names"},
        {R"("installed_effects": [ { "name": "A", "menu_adds_nothing": 1 } ])", "true or false"},
        {R"("installed_effects": [ { "name": "A", "menu_adds_nothng": true } ])", "unknown member"},
    };
    for (const auto& b : bad) {
        std::string why;
        // The fragment is set between the format version and a closing brace, so the rest of the
        // project is well formed and the refusal comes from the fragment.
        EXPECT_FALSE(aesim::parse_project(std::string(R"({"aesim_project": 1, )") + b.json + "}", why)) << b.json;
        EXPECT_NE(why.find(b.error_part), std::string::npos) << why;
    }
}

TEST(EffectMenu, TheFifthMenuListsTheCategoriesWithTheirEffects) {
    aesim::host h(effects_project());
    HMENU bar = GetMenu(h.window(aesim::window_role::main));
    // The bar is checked to be attached to the main window, since code that looks for the menu
    // starts from that window.
    ASSERT_EQ(bar, h.menu_bar());
    ASSERT_EQ(GetMenuItemCount(bar), 9);
    EXPECT_EQ(menu_string(bar, 4), L"Effe&ct");
    HMENU effects = GetSubMenu(bar, 4);
    // "Effect Controls", a separator, then the categories in name order: none for effects
    // without one, none for the obsolete ones.
    ASSERT_EQ(GetMenuItemCount(effects), 5);
    EXPECT_EQ(menu_string(effects, 0), L"Effect &Controls");
    EXPECT_EQ(menu_string(effects, 1), L"");
    // A single ampersand in a menu text marks the access key, so the category "Blur & Sharpen" has
    // to be stored with it doubled.
    EXPECT_EQ(menu_string(effects, 2), L"Blur && Sharpen");
    EXPECT_EQ(menu_string(effects, 3), L"Perspective");
    EXPECT_EQ(menu_string(effects, 4), L"Stylize");
    // State 0 means enabled, unchecked and not highlighted. The greyed category is still listed,
    // with its grey bit set.
    EXPECT_EQ(menu_state(effects, 2), 0u);
    EXPECT_NE(menu_state(effects, 3) & MF_GRAYED, 0u);
    HMENU stylize = GetSubMenu(effects, 4);
    ASSERT_EQ(GetMenuItemCount(stylize), 2);
    EXPECT_EQ(menu_string(stylize, 0), L"Glow");
    EXPECT_EQ(menu_string(stylize, 1), L"Tint");
    // Command ids go by the index in the project's list, not by the place in the menu: Glow is
    // item 0 of its submenu but effect 1 of the project.
    EXPECT_EQ(GetMenuItemID(stylize, 0), h.effect_command(1));
    // Wiggle has no category and so no menu item; 0 stands for "no command".
    EXPECT_EQ(h.effect_command(3), 0u);
}

TEST(EffectMenu, ItsCommandsAddTheEffectToTheSelectedLayer) {
    aesim::host h(effects_project());
    HWND main = h.window(aesim::window_role::main);
    // SendMessageW returns after the window has handled the command, so each command sees the
    // selection made just before it and the records keep this order.
    auto command = [&](std::size_t effect) {
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(h.effect_command(effect), 0), 0);
    };
    command(0);
    // An empty name clears the selection.
    ASSERT_TRUE(h.select_layer(""));
    command(1);  // no layer selected
    ASSERT_TRUE(h.select_layer("Cam"));
    command(1);  // a camera takes no effects
    // The camera is still selected for this command and the next, yet the records give the
    // effect's own reason. The checks on the effect therefore come before those on the layer.
    command(5);  // adds nothing, as the project says
    command(4);  // its category is greyed out
    // The layer without a name shows its source's.
    EXPECT_EQ(h.layer_effects(), std::vector<std::string>{"\"Main\": Title: Gaussian Blur; Clip.mov: none; Cam: none"});
    // The log also takes records of other kinds, so the host's own are picked out before the exact
    // comparison.
    std::string records;
    for (const auto& r : h.log()) {
        if (r.kind == "host") records += r.to_string() + "\n";
    }
    EXPECT_EQ(records,
              "host    effect \"Gaussian Blur\" added to \"Title\" by the Effect menu\n"
              "host    menu \"Effect > Stylize > Glow\" -> no layer is selected: nothing done\n"
              "host    menu \"Effect > Stylize > Glow\" -> the selected layer takes no effects: nothing done\n"
              "host    menu \"Effect > Stylize > Tint\" -> adds nothing (as the project says)\n"
              "host    menu \"Effect > Perspective > Drop Shadow\" -> its category is greyed out: nothing done\n");
}

TEST(EffectMenu, EachHostBuildsTheMenuOfItsOwnProject) {
    { aesim::host first(effects_project()); }
    // The first host is already destroyed here. Its categories must not turn up in the second
    // host's menu.
    aesim::host_config other;
    other.installed_effects = {{"Echo", "Time"}};
    aesim::host second(other);
    HMENU effects = GetSubMenu(GetMenu(second.window(aesim::window_role::main)), 4);
    // "Effect Controls", the separator and the one category make three items.
    ASSERT_EQ(GetMenuItemCount(effects), 3);
    EXPECT_EQ(menu_string(effects, 2), L"Time");
}

TEST(WriteStep, WritesTheUsersFileWithItsEscapes) {
    std::string error;
    const auto steps = aesim::parse_steps(
        "write QuorixTests/steps.txt a = b \\# c\\nd \\\\ e   # the comment\n"
        "write QuorixTests/empty.txt   # no text: an empty file\n",
        error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 2u);
    EXPECT_EQ((*steps)[0].argument, "QuorixTests/steps.txt");
    EXPECT_EQ((*steps)[0].target, "a = b # c\nd \\ e");
    EXPECT_EQ((*steps)[0].comment, "the comment");
    EXPECT_EQ((*steps)[1].target, "");
    // Refused are a step without a file, a path that climbs out of the folder, an absolute path
    // and an escape that is not known, here \t.
    for (const char* bad : {"write", "write ../x.txt hi", "write C:/x.txt hi", "write x.txt a\\tb"}) {
        EXPECT_FALSE(aesim::parse_steps(bad, error)) << bad;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }

    aesim::host h(effects_project());
    std::ostringstream transcript;
    // The steps write real files under the user's local application data folder, which is why the
    // test removes QuorixTests at its end.
    aesim::run_steps(h, *steps, transcript);
    PWSTR folder = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)));
    const std::filesystem::path file = std::filesystem::path(folder) / L"QuorixTests" / L"steps.txt";
    // The system allocated the string and the caller has to free it; the path above has already
    // copied it.
    CoTaskMemFree(folder);
    // Binary mode keeps the line break as written, so a carriage return added on the way would
    // show in the comparison.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "a = b # c\nd \\ e");
    // Windows does not delete a file that this stream still holds open, so remove_all below needs
    // it closed.
    in.close();
    // The step without a text leaves an empty file.
    EXPECT_TRUE(std::filesystem::exists(file.parent_path() / L"empty.txt"));
    EXPECT_EQ(std::filesystem::file_size(file.parent_path() / L"empty.txt"), 0u);
    std::filesystem::remove_all(file.parent_path());
}

TEST(Transcript, ShowsTheLayersEffectsAfterEveryStepButComments) {
    std::string error;
    const auto steps = aesim::parse_steps("# only a comment\nselect Cam\nidle 2\n", error);
    ASSERT_TRUE(steps) << error;
    aesim::host h(effects_project());
    // Glow goes onto the first layer, so that the lines below show an effect beside the layers
    // with none.
    h.add_effect(0, 0, 1, "a test");
    std::ostringstream transcript;
    aesim::run_steps(h, *steps, transcript);
    // The effects line follows idle too, although nothing changed since the step before. The
    // comment line gets none.
    EXPECT_EQ(transcript.str(),
              "# only a comment\n"
              "> select Cam\n"
              "  effects \"Main\": Title: Glow; Clip.mov: none; Cam: none\n"
              "> idle 2\n"
              "  effects \"Main\": Title: Glow; Clip.mov: none; Cam: none\n");
}

}  // namespace
