// Applying a chosen entry to the active layer through the simulated host: an effect by its
// Effect-menu command or, when the menu cannot take it, by the apply-effect call; a preset by
// one script; nothing for cameras and lights. The pending entry is a copy, cleared whatever
// happens.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/effect_catalogue.h"
#include "tools/aesim/host.h"
#include "tools/aesim/install_layout.h"

using namespace qx_test;
using quorix::EffectEntry;

namespace {

std::string dump(const aesim::host& h) {
    std::string out;
    for (const auto& r : h.log()) out += r.to_string() + "\n";
    return out;
}

aesim::host_config applying_project() {
    aesim::host_config c;
    c.project_name = "Apply.aep";
    c.compositions = {{"Main Comp",
                       {{"Title", "", AEGP_ObjectType_TEXT},
                        {"Camera 1", "", AEGP_ObjectType_CAMERA},
                        {"Light 1", "", AEGP_ObjectType_LIGHT},
                        {"Badge", "", AEGP_ObjectType_VECTOR}}}};
    c.active_item = 0;
    c.selected_layer = 0;
    c.installed_effects = {
        {"Gaussian Blur", "Blur & Sharpen"},
        {"Glow", "Stylize"},
        {"Drop Shadow", "Perspective"},
        {"Tint", "Color Correction", true},  // its menu item adds nothing
        {"Wiggle", ""},                      // no category: no menu item
        {"R&D Look", "Stylize"},
    };
    c.greyed_categories = {"Perspective"};
    return c;
}

// The set-up's folders in a scratch folder, and one host preset laid out beside the host.
class ApplyEntry : public ::testing::Test {
protected:
    void SetUp() override {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, dir_.path("docs"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, dir_.path("local"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, dir_.path("common"));
        const auto exe = dir_.at("programs/Adobe After Effects CC 2018/Support Files/host.exe");
        std::filesystem::create_directories(exe.parent_path());
        quorix::testing_override_host_executable(kd(exe));
        aesim::lay_out_files(exe.parent_path() / "Presets", {"Transitions/My Fade.ffx"});
        presets_folder_ = exe.parent_path() / "Presets";
    }
    void TearDown() override {
        popup_.reset();
        host_.reset();
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
        quorix::testing_override_host_executable({});
    }

    void start(aesim::host_config config = applying_project()) {
        host_ = std::make_unique<aesim::host>(std::move(config));
        popup_ = std::make_unique<quorix::EffectsPopup>(host_->basic_suite(), 7, 0);
        popup_->on_idle();
        ASSERT_TRUE(popup_->set_up()) << dump(*host_);
    }
    const EffectEntry& entry(const std::string& name, bool preset = false) {
        for (const EffectEntry& e : popup_->palette()->effects()) {
            if (e.name == name && e.applies_as_preset() == preset) return e;
        }
        ADD_FAILURE() << "no catalogue entry " << name;
        static const EffectEntry none;
        return none;
    }
    // The effects on the composition's layers, as the host lists them.
    std::string layers() { return host_->layer_effects().at(0); }
    std::size_t calls(const char* function) { return host_->count("call", function); }
    std::string last_trace() {
        const auto t = host_->traces();
        return t.empty() ? std::string() : t.back();
    }

    scratch_folder dir_;
    std::filesystem::path presets_folder_;
    std::unique_ptr<aesim::host> host_;
    std::unique_ptr<quorix::EffectsPopup> popup_;
};

TEST_F(ApplyEntry, AnEffectGoesThroughItsEffectMenuCommand) {
    start();
    // The category is "Blur & Sharpen", which the menu writes "Blur && Sharpen".
    popup_->apply_entry(entry("Gaussian Blur"));
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur; Camera 1: none; Light 1: none; Badge: none")
        << dump(*host_);
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 0u);
    EXPECT_EQ(last_trace(), "Quorix: apply \"Gaussian Blur\": Effect menu command sent");
    // A name with an ampersand of its own, on a shape layer.
    ASSERT_TRUE(host_->select_layer("Badge"));
    popup_->apply_entry(entry("R&D Look"));
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Gaussian Blur; Camera 1: none; Light 1: none; Badge: R&D Look");
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 0u);
    EXPECT_EQ(host_->count("host", "effect"), 2u);
}

TEST_F(ApplyEntry, WhatTheMenuCannotTakeIsAppliedDirectly) {
    start();
    const struct {
        const char* name;
        const char* trace;
    } cases[] = {
        // A greyed category sends no command at all.
        {"Drop Shadow", "the category is not enabled in the Effect menu"},
        // A command that runs but adds nothing: the effect count tells.
        {"Tint", "the Effect menu command added no effect"},
        // No category, so no menu item: the host's apply-effect call.
        {"Wiggle", "the category is not in the Effect menu"},
    };
    std::string expected;
    for (const auto& c : cases) {
        const std::size_t menu_records = host_->count("host", "menu");
        const std::size_t traces = host_->traces().size();
        popup_->apply_entry(entry(c.name));
        expected += (expected.empty() ? "" : ", ") + std::string(c.name);
        EXPECT_EQ(layers(), "\"Main Comp\": Title: " + expected + "; Camera 1: none; Light 1: none; Badge: none")
            << dump(*host_);
        const auto t = host_->traces();
        ASSERT_EQ(t.size(), traces + 2) << c.name;
        EXPECT_EQ(t[traces], "Quorix: apply \"" + std::string(c.name) + "\": " + c.trace);
        EXPECT_EQ(t[traces + 1], "Quorix: apply \"" + std::string(c.name) + "\": applied through AEGP_ApplyEffect");
        EXPECT_EQ(host_->count("host", "menu") - menu_records, std::string(c.name) == "Tint" ? 1u : 0u) << c.name;
    }
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 3u);
    // Every reference the apply-effect call handed out went back.
    EXPECT_EQ(calls("AEGP_DisposeEffect"), 3u);
    EXPECT_EQ(host_->outstanding_effect_refs(), 0);
}

TEST_F(ApplyEntry, APresetRunsOneScriptNamingItsFile) {
    start();
    popup_->apply_entry(entry("My Fade", true));
    ASSERT_EQ(host_->scripts().size(), 1u) << dump(*host_);
    std::string path = utf8_of(presets_folder_ / "Transitions" / "My Fade.ffx");
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(host_->scripts()[0], "app.project.activeItem.applyPreset(new File(\"" + path + "\"));");
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 0u);
    EXPECT_EQ(host_->count("host", "menu"), 0u);
    EXPECT_EQ(last_trace(), "Quorix: apply \"My Fade\": preset script run");
    // A preset key with no path behind it applies nothing.
    EffectEntry stray = entry("My Fade", true);
    stray.key = -50;
    popup_->apply_entry(stray);
    EXPECT_EQ(host_->scripts().size(), 1u);
}

using ApplyEntryOnDesktop = ApplyEntry;

TEST_F(ApplyEntryOnDesktop, CamerasLightsAndNoLayerGetNothingAndThePendingEntryIsCleared) {
    start();
    for (const char* layer : {"Camera 1", "Light 1", ""}) {
        ASSERT_TRUE(host_->select_layer(layer));
        kdsdk::ui::fire(popup_->palette(), kdsdk::ui::event_type::clicked,
                        reinterpret_cast<std::uintptr_t>(&entry("Glow")));
        ASSERT_TRUE(popup_->pending()) << layer;
        popup_->on_idle();
        EXPECT_FALSE(popup_->pending()) << layer;
        EXPECT_EQ(last_trace(), "Quorix: apply \"Glow\": no selected layer takes effects, nothing applied");
    }
    EXPECT_EQ(layers(), "\"Main Comp\": Title: none; Camera 1: none; Light 1: none; Badge: none");
    EXPECT_EQ(host_->count("host", "menu"), 0u);
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 0u);
    // Cleared also when the apply fails half-way: the host has lost the suite of the
    // apply-effect call, which the idle call reports.
    ASSERT_TRUE(host_->select_layer("Title"));
    host_->set_failing("AEGP Effect Suite 3", std::nullopt);
    kdsdk::ui::fire(popup_->palette(), kdsdk::ui::event_type::clicked,
                    reinterpret_cast<std::uintptr_t>(&entry("Wiggle")));
    popup_->on_idle();
    EXPECT_FALSE(popup_->pending());
    EXPECT_EQ(host_->count("box", "\"Quorix exception\""), 1u) << dump(*host_);
    host_->clear_failing("AEGP Effect Suite 3");
    popup_->on_idle();
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 0u);
}

TEST_F(ApplyEntry, TheChosenEntryOutlivesACatalogueRebuildBeforeTheNextIdleCall) {
    start();
    // Chosen from the palette's catalogue, which is then replaced (as a capture request or
    // the preferences rebuild it) before the idle call that applies it.
    kdsdk::ui::fire(popup_->palette(), kdsdk::ui::event_type::clicked,
                    reinterpret_cast<std::uintptr_t>(&entry("Glow")));
    std::vector<EffectEntry> rebuilt(popup_->palette()->effects().size());
    for (EffectEntry& e : rebuilt) e.name = std::string(64, 'x');
    popup_->palette()->set_effects(rebuilt);
    popup_->on_idle();
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Glow; Camera 1: none; Light 1: none; Badge: none") << dump(*host_);
}

TEST_F(ApplyEntry, AHostThatAnswersErrorsGetsNoSecondEffectAndNoCrash) {
    start();
    // The menu command went out, but the host cannot count the effects: the command is
    // trusted, so the effect is not applied a second time. Likewise without the suite.
    host_->set_failing("AEGP_GetLayerNumEffects", std::nullopt);
    popup_->apply_entry(entry("Glow"));
    EXPECT_EQ(layers(), "\"Main Comp\": Title: Glow; Camera 1: none; Light 1: none; Badge: none") << dump(*host_);
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 0u);
    host_->clear_failing("AEGP_GetLayerNumEffects");
    host_->set_failing("AEGP Effect Suite 2", std::nullopt);
    popup_->apply_entry(entry("Gaussian Blur"));
    EXPECT_EQ(calls("AEGP_ApplyEffect"), 0u);
    host_->clear_failing("AEGP Effect Suite 2");
    // The apply-effect call and the script refused: said in the trace, nothing thrown.
    host_->set_failing("AEGP_ApplyEffect", std::nullopt);
    popup_->apply_entry(entry("Wiggle"));
    EXPECT_EQ(last_trace(), "Quorix: apply \"Wiggle\": the host refused AEGP_ApplyEffect");
    EXPECT_EQ(calls("AEGP_DisposeEffect"), 0u);
    host_->clear_failing("AEGP_ApplyEffect");
    host_->set_failing("AEGP_ExecuteScript", std::nullopt);
    popup_->apply_entry(entry("My Fade", true));
    EXPECT_EQ(last_trace(), "Quorix: apply \"My Fade\": the host refused the preset script");
    // Without a main window the menu is skipped and the effect still applied.
    host_->set_failing("AEGP_GetMainHWND", std::nullopt);
    popup_->apply_entry(entry("R&D Look"));
    EXPECT_EQ(layers(),
              "\"Main Comp\": Title: Glow, Gaussian Blur, R&D Look; Camera 1: none; Light 1: none; Badge: none");
    EXPECT_TRUE(host_->boxes().empty());
}

}  // namespace
