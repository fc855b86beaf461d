// The wizard in this process on the Cocoa backend over the macOS engine, with stand-ins for
// the system below a scratch root (scratch_services.h): hosts found through the application
// finder and the paths preference file, installed page by page with real clicks, and the
// refused right answered in the real question popup. Screenshots land in "screenshots/".

#include <sys/stat.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <atomic>
#include <thread>

#include "cocoa_fixture.h"
#include "installer/mac/tests/scratch_services.h"
#include "installer/mac/tests/x_screen.h"
#include "installer/wizard/install_error_text.h"
#include "installer/wizard/installer_ui.h"
#include "kdsdk/tests/support/scratch_folder.h"

namespace {

using namespace installer;
using namespace installer::testing;
using kdsdk::ui::cocoa::testing::cocoa_test;
using kdsdk::ui::cocoa::testing::view_pixels;
using kdsdk::ui::cocoa::testing::rgba;
using kdsdk::ivec4;
using kdsdk::_vec2;

const std::string cc_app = "/Applications/Adobe After Effects CC/Adobe After Effects CC.app";
const std::string cc_plugins = "/Applications/Adobe After Effects CC/Plug-ins";
const std::string v2017_plugins = "/Applications/Adobe After Effects CC 2017/Plug-ins";
const std::string paths_file = "/Library/Preferences/com.Adobe.After Effects.paths.plist";

class MacWizard : public cocoa_test {
protected:
    MacWizard() {
        root_ = base_ / "root";
        user_tmp_ = base_ / "user-tmp";
        fs::create_directories(root_ / "Library/Application Support");
        fs::create_directories(user_tmp_);
        fs::permissions(user_tmp_, fs::perms::owner_all);
        fs::create_directories(below_root(cc_plugins));
        fs::create_directories(below_root(v2017_plugins));
        write_text(below_root(cc_app) / "Contents/Info.plist",
                   plist_xml({{"CFBundleSignature", "FXTC"}, {"CFBundleVersion", "12.2.1"}}));
        finder_.applications = {kdsdk::file_path(cc_app)};
        write_text(
            below_root(paths_file),
            plist_xml({{"14.0", "<dict><key>PluginInstallPath</key><string>" + v2017_plugins + "</string></dict>"}}));

        bundle_ = detail::make_bundle_resources(kdsdk::file_path(QX_APP_BUNDLE));
        plists_ = std::make_unique<rooted_property_lists>(root_);
        runner_ = std::make_unique<scratch_runner>(root_, std::vector<fs::path>{QX_APP_BUNDLE, user_tmp_});
        services_ = scratch_services(*bundle_, finder_, *plists_, *runner_, paths_file, user_tmp_);
        set_services(&services_);
        [[NSFileManager defaultManager] createDirectoryAtPath:@"screenshots"
                                  withIntermediateDirectories:YES
                                                   attributes:nil
                                                        error:NULL];
    }
    ~MacWizard() override {
        wizard.reset();
        set_services(nullptr);
    }

    fs::path below_root(const std::string& path) const { return root_ / path.substr(1); }

    void open_wizard() {
        wizard = std::make_unique<InstallerUI>();
        show(*wizard);
        pump(0.3);
    }
    NSView* view() { return [native(*wizard).ns_window() contentView]; }
    // A real click at a point of the wizard.
    void click_at(_vec2<int> p) {
        point_at(*wizard, p);
        click();
        pump(0.2);
    }
    void next() { click_at({wizard_width - 210 + 42, wizard_height - 40 + 15}); }
    void screenshot(const std::string& name) {
        wizard->root().update();
        pump(0.2);
        view_pixels(view()).save(name);
    }

    qx_test::scratch_folder scratch_;
    const fs::path base_ = scratch_.root();
    fs::path root_, user_tmp_;
    std::unique_ptr<bundle_resources> bundle_;
    std::unique_ptr<rooted_property_lists> plists_;
    std::unique_ptr<scratch_runner> runner_;
    listed_finder finder_;
    mac_services services_;
    std::unique_ptr<InstallerUI> wizard;
};

TEST_F(MacWizard, FoundHostsInstallPageByPage) {
    open_wizard();
    ASSERT_EQ(wizard->current_page, 0);
    next();
    ASSERT_EQ(wizard->current_page, 1);
    // CC through the application finder, CC 2017 through the preference file, and Custom.
    EXPECT_EQ(wizard->plugin_folders[5].to_string(), cc_plugins);
    EXPECT_EQ(wizard->plugin_folders[9].to_string(), v2017_plugins);
    EXPECT_TRUE(wizard->selected[5] && wizard->selected[9] && !wizard->selected[12]);
    EXPECT_EQ(wizard->version_boxes[5].rect(), (ivec4{20, 55, 290, 25}));
    EXPECT_EQ(wizard->version_boxes[9].rect(), (ivec4{20, 80, 290, 25}));
    EXPECT_EQ(wizard->version_boxes[12].rect(), (ivec4{20, 105, 290, 25}));
    screenshot("mac_wizard_versions");
    const view_pixels versions(view());
    // Each box's label is drawn in its row; the row below the last box is empty.
    const rgba back{45, 45, 45, 255};
    for (int row : {0, 1, 2})
        EXPECT_GT(versions.ink_box({190 + 20, 105 + 25 * row, 270, 25}, back).w, 10) << "row " << row;
    EXPECT_EQ(versions.ink_box({190, 105 + 75, 290, 25}, back).w, 0);

    next();
    ASSERT_EQ(wizard->current_page, 2);
    EXPECT_EQ(wizard->summary_label.text(), "Installing Quorix on:\n\nCC:\n[Plugin] " + cc_plugins +
                                                "/Keldane\n[Script] /Applications/Adobe After Effects "
                                                "CC/Scripts\n\nCC2017:\n[Plugin] " +
                                                v2017_plugins +
                                                "/Keldane\n[Script] /Applications/Adobe After Effects CC "
                                                "2017/Scripts\n\n");
    screenshot("mac_wizard_summary");

    next();
    ASSERT_TRUE(pump_until([&] { return wizard->finished; }, 30));
    EXPECT_EQ(wizard->installing_header.text(), "Quorix for After Effects was successfully installed.");
    EXPECT_EQ(
        wizard->status_label.text(),
        "Quorix for After Effects CC installed.\nQuorix for After Effects CC2017 installed.\n\n\n\nClick Finish to "
        "close the installer.");
    EXPECT_EQ(wizard->cancel_button.text(), "Finish");
    screenshot("mac_wizard_result");

    const auto bundle = tree_listing(fs::path(QX_APP_BUNDLE) / "Contents/Resources/Quorix.plugin");
    const std::string panel = read_text(QX_PANEL_SCRIPT);
    for (const std::string& plugins : {cc_plugins, v2017_plugins}) {
        SCOPED_TRACE(plugins);
        EXPECT_EQ(tree_listing(below_root(plugins) / "Keldane/Quorix.plugin"), bundle);
        EXPECT_EQ(read_text(below_root(plugins).parent_path() / "Scripts/ScriptUI Panels/Quorix.jsx"), panel);
    }
    EXPECT_TRUE(fs::is_directory(below_root("/Library/Application Support/Keldane")));
}

TEST_F(MacWizard, ARefusedRightIsAskedAgainOnYesAndEndsOnNo) {
    refusing_runner refusing;
    services_.runner = &refusing;
    open_wizard();
    next();
    next();
    // The questions are the real popups over the wizard: a hand of its own answers them while
    // this thread is inside their modal runs.
    std::atomic<int> answered{0};
    std::thread hand([&] {
        // GNUstep logs the X errors of windows that go away while they are looked at.
        kdsdk::cocoa::autorelease_scope pool;
        x_screen screen;
        kdsdk::ui::cocoa::testing::x_input keys;
        for (unsigned long key : {XK_Return, XK_Escape}) {
            const auto popup = screen.wait_for_window("Failed to install", 360, 0, 20);
            if (!popup) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            screen.grab(*popup).save_png(answered == 0 ? "screenshots/mac_wizard_refused_question.png"
                                                       : "screenshots/mac_wizard_refused_again.png");
            keys.move_to(popup->x + 20, popup->y + 20);
            keys.click();
            keys.sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            keys.tap(key);
            keys.sync();
            ++answered;
            // Until the popup has gone, it must not be taken for the next one.
            for (int i = 0; i < 100 && screen.find_window("Failed to install", 360, 0); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    next();
    const bool finished = pump_until([&] { return wizard->finished; }, 60);
    hand.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(answered.load(), 2);
    EXPECT_EQ(refusing.asked, 2) << "YES asks for the right again";
    EXPECT_EQ(wizard->installing_header.text(),
              "Some components of Quorix for After Effects were not correctly installed.");
    EXPECT_EQ(
        wizard->status_label.text(),
        "Quorix for After Effects CC failed to install!\nQuorix for After Effects CC2017 failed to install!\n\n\n\n"
        "Click Finish to close the installer.");
    EXPECT_EQ(wizard->system.status[5].load(), 400);
    EXPECT_EQ(wizard->system.status[9].load(), 400);
    EXPECT_EQ(retry_question_text("CC2017", 400).find("Authorization request was denied (Error code: 400)."),
              std::string("The installation of Quorix for After Effects CC2017 failed!\n\n").size());
    screenshot("mac_wizard_refused_result");
    EXPECT_FALSE(fs::exists(below_root(cc_plugins) / "Keldane"));
}

}  // namespace
