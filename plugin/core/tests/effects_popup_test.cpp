// EffectsPopup driven directly (not through the library's exports), with the simulated host.

#include <gtest/gtest.h>

#include "plugin/core/context_queries.h"
#include "plugin/core/effects_popup.h"
#include "tools/aesim/host.h"

namespace {

// Walks one popup through the order of calls it expects: construction registers the hooks, the
// first on_idle performs the set-up, and on_death ends it. Before the set-up and after the
// shut-down, perform_action has nothing to act on and answers -1.
TEST(EffectsPopupLifecycle, NothingIsBuiltAgainAfterShutDown) {
    aesim::host h(aesim::host_config{});
    {
        // The inner block destroys the popup while the host is still alive, so the two checks
        // after it also cover what the destructor leaves behind.
        quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
        EXPECT_TRUE(popup.hooks_registered());
        EXPECT_EQ(popup.perform_action(0), -1);  // no palette before the set-up
        popup.on_idle();
        EXPECT_TRUE(popup.set_up());
        popup.on_death();
        EXPECT_FALSE(popup.set_up());
        // The count is taken after shut-down, so only the late on_idle can change it. set_up()
        // staying false would not by itself rule out an attempt that began and then gave up.
        const std::size_t main_window_calls = h.count("call", "AEGP_GetMainHWND");
        popup.on_idle();  // a host calling on after shut-down
        EXPECT_FALSE(popup.set_up());
        EXPECT_EQ(h.count("call", "AEGP_GetMainHWND"), main_window_calls);
        EXPECT_EQ(popup.perform_action(7), -1);
    }
    EXPECT_TRUE(h.boxes().empty());
    EXPECT_TRUE(h.unreleased().empty());
}

TEST(EffectsPopupLifecycle, SuppressedInterfaceLeavesTheObjectWithoutHooks) {
    aesim::host_config config;
    config.suppress_interactive_ui = true;
    aesim::host h(config);
    quorix::EffectsPopup popup(h.basic_suite(), 3, 2);
    EXPECT_FALSE(popup.hooks_registered());
    // The index passed in is kept even when no hooks are registered; 2 rather than 0 tells it
    // apart from a default.
    EXPECT_EQ(popup.version_index(), 2);
    EXPECT_EQ(h.idle_hook_count(), 0);
}

}  // namespace

namespace {

// Only an ending of exactly ".aep", in either case, is cut: "Clip.Final.aep" keeps its inner dot
// and "Intro.aepx" stays whole. "Unknown" replaces an empty host name, not an empty result, so
// ".aep" gives "".
TEST(ProjectDisplayName, EmptyNamesAndTheProjectExtension) {
    const struct {
        const char* host;
        const char* shown;
    } cases[] = {
        {"", "Unknown"},
        {"Intro.aep", "Intro"},
        {"Intro.AEP", "Intro"},
        {"Clip.Final.aep", "Clip.Final"},
        {"Intro.aep.bak", "Intro.aep.bak"},
        {"Intro", "Intro"},
        {".aep", ""},
        {"Intro.aepx", "Intro.aepx"},
    };
    for (const auto& c : cases) EXPECT_EQ(quorix::project_display_name(c.host), c.shown) << '"' << c.host << '"';
}

// The host's project: a composition with a layer of each kind and an unnamed layer of a clip,
// another composition, and a clip.
aesim::host_config context_project() {
    aesim::host_config c;
    c.project_name = "Intro.aep";
    c.footage = {"Clip.mov", ""};
    // The cases below pick items and layers by position, so inserting one here shifts their
    // numbers. With two compositions, item 2 is the first footage, Clip.mov.
    c.compositions = {
        {"Main Comp",
         {{"Title", "", AEGP_ObjectType_TEXT},
          {"", "Clip.mov", AEGP_ObjectType_AV},
          {"Shape 1", "", AEGP_ObjectType_VECTOR},
          {"Camera 1", "", AEGP_ObjectType_CAMERA},
          {"Light 1", "", AEGP_ObjectType_LIGHT},
          {"", "", AEGP_ObjectType_AV},
          {"Générique", "", AEGP_ObjectType_TEXT}}},
        {"", {}},
    };
    return c;
}

TEST(ContextQueries, NamesOfTheLayerCompositionAndProject) {
    struct expected {
        const char* what;
        int item;   // the active item: compositions first, then footage; -1 none
        int layer;  // the selected layer of the active composition; -1 none
        const char* layer_name;
        const char* comp_name;
    };
    const expected cases[] = {
        {"a text layer", 0, 0, "Title", "Main Comp"},
        {"an unnamed layer takes its source's name", 0, 1, "Clip.mov", "Main Comp"},
        {"a shape layer", 0, 2, "Shape 1", "Main Comp"},
        {"a camera is no layer for effects: the active composition remains", 0, 3, "", "Main Comp"},
        {"nor is a light", 0, 4, "", "Main Comp"},
        {"a layer with neither name nor source", 0, 5, "Unknown", "Main Comp"},
        {"a name in the host's code page comes out as UTF-8", 0, 6, "Générique", "Main Comp"},
        {"a composition without a name", 1, -1, "", "Unknown"},
        {"footage is no composition", 2, -1, "", ""},
        {"nothing active", -1, -1, "", ""},
    };
    for (const expected& c : cases) {
        // The selection is part of the configuration and must be set before the host is built, so
        // each case gets its own host and popup.
        aesim::host_config config = context_project();
        config.active_item = c.item;
        config.selected_layer = c.layer;
        aesim::host h(config);
        quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
        // The two empty-looking answers differ: "" means there is no usable layer or composition,
        // "Unknown" means there is one but it has no name.
        EXPECT_EQ(popup.get_layer_name(popup.get_active_layer()), c.layer_name) << c.what;
        EXPECT_EQ(popup.get_comp_name(popup.get_active_comp()), c.comp_name) << c.what;
        // Checked while the popup still exists, so the queries must have given back what they took
        // without waiting for the destructor.
        EXPECT_TRUE(h.unreleased().empty()) << c.what;
    }
}

TEST(ContextQueries, AHostAnsweringErrorsOffersNoContext) {
    aesim::host_config config = context_project();
    // A valid selection, the layer "Title" in "Main Comp", so the null answers below can only come
    // from the failing calls.
    config.active_item = 0;
    config.selected_layer = 0;
    config.failing_calls["AEGP_GetActiveLayer"] = std::nullopt;
    config.failing_calls["AEGP_GetActiveItem"] = std::nullopt;
    config.failing_calls["AEGP_GetProjectName"] = std::nullopt;
    aesim::host h(config);
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    EXPECT_EQ(popup.get_active_layer(), nullptr);
    EXPECT_EQ(popup.get_active_comp(), nullptr);
    // The project does have a name, Intro.aep; a failed call yields "" and not the "Unknown" that
    // project_display_name gives for an empty name.
    EXPECT_EQ(popup.get_project_name(nullptr), "");
    EXPECT_TRUE(h.boxes().empty());
    EXPECT_TRUE(h.unreleased().empty());
}

}  // namespace
