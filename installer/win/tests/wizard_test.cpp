// The wizard in this process over the real install engine: the pages and their texts, the
// summary, the job's progress and result, the retry question with its text, and a retry
// that starts clean. Questions are answered through the wizard's question hook.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/wizard/install_error_text.h"
#include "installer/wizard/installer_ui.h"
#include "kdsdk/kd_exception.h"
#include "kdsdk/shell.h"
#include "kdsdk/tests/support/child_process.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/message_pump.h"
#include "kdsdk/ui/win32/win32_platform.h"

namespace {

namespace fs = std::filesystem;
using qx_test::program_folder;
using qx_test::read_text;
using kdsdk::ui::win32::testing::pump;
using installer::InstallerUI;

// Runs the installer wizard inside the test process against real files in a scratch folder and
// checks its labels, buttons, questions and copied files. A test first fills the wizard's slots,
// either as found versions or through the custom folders, then moves to page 3, which starts the
// install on a worker thread. From there messages are pumped until the wizard is finished or has
// asked something. Questions go to a hook that records them and returns the test's scripted
// answer, so no message box blocks the run. The selection must be complete before page 3, because
// the job works from it.
struct question_asked {
    std::string title, text;
    kdsdk::ui::msg_button_type buttons;
};

// Member order matters here: the platform is built first and destroyed last, and the scratch
// folder exists before the path taken from it. The wizard is destroyed earlier still, in TearDown.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler is set before the wizard is built, so errors raised during construction are
        // collected too. A null exception is kept as "?", which still fails the test in TearDown.
        kdsdk::ui::win32::set_error_handler([this](const std::exception* e) { errors.push_back(e ? e->what() : "?"); });
        wizard = std::make_unique<InstallerUI>();
        // Whatever this machine has installed is not ours to write to.
        wizard->selected.fill(false);
        // The question is stored before the answer is worked out, so a test's answer function
        // already sees it counted. With no answer function the hook returns 0, which means No or
        // Cancel.
        wizard->question = [this](std::string_view title, const std::string& text, kdsdk::ui::msg_button_type b) {
            asked.push_back({std::string(title), text, b});
            return answer ? answer() : 0;
        };
    }
    void TearDown() override {
        // The wizard goes first, while the handler is still set, so errors from its destruction
        // are caught as well. The handler captures this fixture and has to be cleared before the
        // fixture ends.
        wizard.reset();
        kdsdk::ui::win32::set_error_handler(nullptr);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // A found version whose plug-in folder is below the scratch folder.
    fs::path found(int slot, const std::wstring& name) {
        // The scripts land beside this folder, not in it: for "AE 2018" the plug-in goes below "AE
        // 2018\Plug-ins\Keldane" and the script below "AE 2018\Scripts". Only the plug-in folder
        // is made in advance.
        const fs::path plugins = root_ / name / L"Plug-ins";
        fs::create_directories(plugins);
        wizard->plugin_folders[slot] = kdsdk::file_path(plugins.wstring());
        wizard->selected[slot] = true;
        return plugins;
    }
    // Ticks until the job has ended and been taken up (finished, or a question asked).
    void run_job(std::size_t questions_before = 0) {
        // After 60 seconds the wait gives up without failing, so callers check the outcome
        // themselves. Pass the number of questions already asked: with the default 0, a wait after
        // one question would return at once, which is why a retry is awaited with 1.
        const ULONGLONG end = GetTickCount64() + 60000;
        while (!wizard->finished && asked.size() == questions_before && GetTickCount64() < end) pump(50);
    }

    kdsdk::ui::win32::platform platform_;
    qx_test::scratch_folder scratch_;
    const fs::path root_ = scratch_.root();
    std::unique_ptr<InstallerUI> wizard;
    std::vector<question_asked> asked;
    std::function<int()> answer;
    std::vector<std::string> errors;
};

TEST_F(Wizard, PagesButtonsAndTheSummary) {
    // Slot 10 is the one the wizard names CC2018, and slot 9 is CC2017. The folder names on disk
    // play no part in the titles.
    const fs::path plugins = found(10, L"AE 2018");
    // The two custom folders are treated differently: "Keldane" is appended to the plug-in folder,
    // while the script folder appears in the summary as given.
    wizard->custom_plugin_folder = kdsdk::file_path((root_ / L"Mine").wstring());
    wizard->custom_script_folder = kdsdk::file_path((root_ / L"My Scripts").wstring());
    wizard->selected[installer::custom_slot] = true;

    EXPECT_EQ(wizard->current_page, 0);
    EXPECT_FALSE(wizard->back_button.is_enabled());
    EXPECT_TRUE(wizard->next_button.is_enabled());
    EXPECT_EQ(wizard->intro_label.text(),
              "This will install Quorix 1.0.4 on your computer.\n\nIt is recommended that you close all other "
              "applications before continuing.\n\nClick Next to continue, or Cancel to exit the installer.");
    EXPECT_EQ(wizard->get_client_rect().w, 500);
    EXPECT_EQ(wizard->get_client_rect().h, 360);

    wizard->set_page(1);
    EXPECT_TRUE(wizard->back_button.is_enabled());
    wizard->set_page(2);
    // The labels hold narrow text, so the expected root takes the same conversion through
    // file_path as the folders did.
    const std::string root8 = kdsdk::file_path(root_.wstring()).to_string();
    EXPECT_EQ(wizard->summary_label.text(),
              "Installing Quorix on:\n\n"
              "CC2018:\n[Plugin] " +
                  root8 + "\\AE 2018\\Plug-ins\\Keldane\n[Script] " + root8 +
                  "\\AE 2018\\Scripts\n\n"
                  "Custom:\n[Plugin] " +
                  root8 + "\\Mine\\Keldane\n[Script] " + root8 + "\\My Scripts\n\n");
    // The summary label takes its text's height, which the bar scrolls.
    EXPECT_LT(wizard->summary_label.rect().h, 800);
    EXPECT_GT(wizard->summary_label.rect().h, 40);

    // Back and Next again: the summary follows the selection.
    wizard->set_page(1);
    wizard->selected[installer::custom_slot] = false;
    wizard->set_page(2);
    EXPECT_EQ(wizard->summary_label.text().find("Custom:"), std::string::npos);
    EXPECT_NE(wizard->summary_label.text().find("CC2018:"), std::string::npos);
}

using WizardOnDesktop = Wizard;

TEST_F(WizardOnDesktop, OnlyTheCustomBoxWhenNothingIsFound) {
    // A fresh wizard over a machine without the host (the registry tests take turns with this
    // one, and the other tests leave no version keys behind).
    int created = 0;
    // The custom box exists on any machine, so a count of 1 means no host version was found.
    // Clearing the selection in SetUp does not change which boxes were created.
    for (auto& box : wizard->version_boxes) created += box.is_created() ? 1 : 0;
    if (created != 1) GTEST_SKIP() << "this machine has host versions installed";
    // The layout follows the number of boxes: the custom box spans y 55 to 80, and its folder
    // buttons sit 5 pixels below it at 85.
    EXPECT_EQ(wizard->version_boxes[installer::custom_slot].rect(), (kdsdk::ivec4{20, 55, 290, 25}));
    EXPECT_EQ(wizard->plugin_path_button.rect().y, 85);
    EXPECT_EQ(wizard->script_path_button.rect(), (kdsdk::ivec4{120, 85, 90, 15}));
    EXPECT_FALSE(wizard->plugin_path_button.is_visible(false));
    // Ticking Custom shows its folder buttons and labels; unticking hides them.
    wizard->set_page(1);
    auto& custom = wizard->version_boxes[installer::custom_slot];
    // Firing the mouse release runs the box's own click handling, so the selection and the
    // visibility of the folder controls change together, as they would for a user.
    kdsdk::ui::fire(&custom, kdsdk::ui::event_type::mouse_up, 1);
    EXPECT_TRUE(wizard->selected[installer::custom_slot]);
    EXPECT_TRUE(wizard->plugin_path_button.is_visible(false));
    EXPECT_TRUE(wizard->custom_script_label.is_visible(false));
    kdsdk::ui::fire(&custom, kdsdk::ui::event_type::mouse_up, 1);
    EXPECT_FALSE(wizard->selected[installer::custom_slot]);
    EXPECT_FALSE(wizard->script_path_button.is_visible(false));
}

TEST_F(Wizard, InstallsTwoVersionsAndFinishes) {
    const fs::path a = found(9, L"AE 2017"), b = found(10, L"AE 2018");
    wizard->set_page(1);
    wizard->set_page(2);
    // No messages are pumped between this call and run_job, so the button checks see the page as
    // the job starts.
    wizard->set_page(3);
    EXPECT_FALSE(wizard->back_button.is_enabled());
    EXPECT_FALSE(wizard->next_button.is_enabled());
    EXPECT_TRUE(wizard->cancel_button.is_enabled());
    run_job();
    ASSERT_TRUE(wizard->finished);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(wizard->installing_header.text(), "Quorix for After Effects was successfully installed.");
    EXPECT_EQ(wizard->cancel_button.text(), "Finish");
    // Lines come in slot order, not in order of selection. Each ends with a line break, one more
    // closes the list, and the closing sentence brings two of its own, which makes four breaks
    // before "Click".
    EXPECT_EQ(wizard->status_label.text(),
              "Quorix for After Effects CC2017 installed.\nQuorix for After Effects CC2018 installed.\n\n"
              "\n\nClick Finish to close the installer.");
    // A thread that is no longer joinable has been joined, so the copied files can be read below
    // without racing the worker.
    EXPECT_FALSE(wizard->install_thread.joinable());
    const std::string plugin = read_text(program_folder() / L"built\\Quorix.aex");
    // Without this check an empty plug-in file would make the comparisons below pass over empty
    // copies.
    ASSERT_FALSE(plugin.empty());
    EXPECT_EQ(read_text(a / L"Keldane\\Quorix.aex"), plugin);
    EXPECT_EQ(read_text(b / L"Keldane\\Quorix.aex"), plugin);
    EXPECT_EQ(read_text(b.parent_path() / L"Scripts\\ScriptUI Panels\\Quorix.jsx"),
              read_text(program_folder() / L"built\\Quorix.jsx"));
}

// The second of two versions is held open by the host: the question names it with the error
// text; after the host lets go, YES installs only that version.
TEST_F(Wizard, ALockedTargetAsksToRetryAndTheRetryInstallsOnlyWhatFailed) {
    const fs::path a = found(9, L"AE 2017"), b = found(10, L"AE 2018");
    fs::create_directories(b / L"Keldane");
    const fs::path held = b / L"Keldane\\Quorix.aex";
    std::ofstream(held, std::ios::binary) << "loaded by the host";
    // Sharing is limited to reading, so the file can be neither overwritten nor deleted while this
    // handle is open. The test can still read it.
    HANDLE host = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(host, INVALID_HANDLE_VALUE);

    std::string status_when_asked;
    // This runs while the question is pending. The status text is copied now because the retry
    // rewrites it, and the file is released before 1 (Yes) is returned so that the retry can
    // replace it. The handle is then marked invalid, which keeps the cleanup further down from
    // closing it twice.
    answer = [&] {
        status_when_asked = wizard->status_label.text();
        CloseHandle(host);
        host = INVALID_HANDLE_VALUE;
        return 1;
    };
    wizard->set_page(3);
    run_job();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Failed to install");
    EXPECT_EQ(asked[0].buttons, kdsdk::ui::msg_buttons_yes_no);
    // A target that cannot be replaced is reported with code 40.
    EXPECT_EQ(asked[0].text,
              "The installation of Quorix for After Effects CC2018 failed!\n\n" + installer::install_error_text(40) +
                  "\n\nPlease contact support if you continue to have trouble.\n\nDo you want to retry?");
    // One failure neither stops nor undoes the other version: CC2017 is listed as installed next
    // to the failed CC2018.
    EXPECT_EQ(status_when_asked,
              "Quorix for After Effects CC2017 installed.\nQuorix for After Effects CC2018 failed to install!\n\n"
              "\n\nClick Finish to close the installer.");
    // The installed version's box is cleared, so the retry leaves it alone.
    EXPECT_FALSE(wizard->selected[9]);
    EXPECT_TRUE(wizard->selected[10]);
    // Removing the first version's plug-in makes an unwanted second install visible: if the retry
    // touched slot 9, the file would be back at the last check.
    fs::remove(a / L"Keldane\\Quorix.aex");

    run_job(1);
    if (host != INVALID_HANDLE_VALUE) CloseHandle(host);
    ASSERT_TRUE(wizard->finished);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(wizard->installing_header.text(), "Quorix for After Effects was successfully installed.");
    // The retry's status lists only what that job installed, so CC2017 is gone from the text
    // although it succeeded earlier.
    EXPECT_EQ(wizard->status_label.text(),
              "Quorix for After Effects CC2018 installed.\n\n\n\nClick Finish to close the installer.");
    EXPECT_EQ(read_text(held), read_text(program_folder() / L"built\\Quorix.aex"));
    EXPECT_FALSE(fs::exists(a / L"Keldane\\Quorix.aex"));
}

TEST_F(Wizard, DecliningTheRetryFinishesWithTheFailureHeader) {
    wizard->selected[installer::custom_slot] = true;
    // A relative plug-in folder is refused by the engine with code 40.
    wizard->custom_plugin_folder = kdsdk::file_path(L"Plug-ins");
    answer = [] { return 0; };
    wizard->set_page(3);
    run_job();
    // Answering No ends the job at once: one question, then finished, with the failure shown in
    // the header and not in another message.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(wizard->finished);
    EXPECT_EQ(wizard->installing_header.text(),
              "Some components of Quorix for After Effects were not correctly installed.");
    EXPECT_EQ(wizard->cancel_button.text(), "Finish");
    EXPECT_EQ(wizard->status_label.text(),
              "Quorix for After Effects Custom failed to install!\n\n\n\nClick Finish to close the installer.");
}

// A retry starts from a clean slate: the last job's end and codes are gone before the new job
// runs, so the first tick after a retry can never report the old failure as the new result.
TEST_F(Wizard, ARetryNeverSeesTheLastJobsEnd) {
    const fs::path a = found(10, L"AE 2018");
    // The worker's timing differs from run to run, so one pass could miss a stale value. Twenty
    // rounds give the race more chances to show.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // What a failed job leaves.
        wizard->system.status[10].store(40);
        wizard->system.done.store(true);
        wizard->current_page = 3;
        wizard->start_install();
        // The worker may already be running, so 0, 1 and 2 are all acceptable here. The 40 planted
        // above is not.
        const int code = wizard->system.status[10].load();
        EXPECT_TRUE(code == 0 || code == 1 || code == 2) << code;
        // One tick is made by hand, before any messages are pumped. Had the old end flag survived,
        // this call would ask the retry question.
        wizard->poll_install();
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(wizard->status_label.text().find("failed"), std::string::npos) << wizard->status_label.text();
        run_job();
        ASSERT_TRUE(wizard->finished);
        EXPECT_TRUE(asked.empty());
        // A successful install clears the version's box and leaves the wizard finished, so both
        // are set back or the next round would have nothing to install.
        wizard->finished = false;
        wizard->selected[10] = true;
    }
}

TEST_F(Wizard, RunningLinesCountTheirDots) {
    // No job is started: the running state is planted and the ticks are called directly, so no
    // worker changes the text in between. The end flag stays unset, which is why the wizard is not
    // finished afterwards.
    wizard->system.status[5].store(1);
    // The dot counter lives outside the wizard and may carry a value over from earlier tests, so
    // the expectation starts from its current value. From 3 the six ticks show 3, 0, 1, 2, 3 and 0
    // dots.
    const int start = installer::progress_dots;
    for (int tick = 0; tick < 6; ++tick) {
        wizard->poll_install();
        const int dots = (start + tick) % 4;
        EXPECT_EQ(wizard->status_label.text(),
                  "Installing Quorix for After Effects CC" + std::string(dots, '.') + "\n\n")
            << tick;
    }
    EXPECT_FALSE(wizard->finished);
}

TEST(WizardTexts, RetryQuestionAndProductTitle) {
    EXPECT_EQ(installer::product_version_title("CC2015.3"), "Quorix for After Effects CC2015.3");
    EXPECT_EQ(installer::retry_question_text("Custom", 111),
              "The installation of Quorix for After Effects Custom failed!\n\nCould not load the script file from the "
              "installer (Error code: 111).\n - The installer file may be corrupt.\n\nPlease contact support if you "
              "continue to have trouble.\n\nDo you want to retry?");
}

}  // namespace

namespace {

// The folder dialog as the user answers it.
class scripted_dialogs : public kdsdk::shell_backend {
public:
    // Only the folder dialog is scripted; the other calls do nothing.
    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle, int, std::string_view,
                                              const std::vector<kdsdk::file_filter>&, int, std::string_view) override {
        return {};
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle parent, std::string_view title,
                                          const kdsdk::file_path& start) override {
        // The arguments are recorded before the possible throw, so a failing dialog still counts
        // as a call.
        parents.push_back(parent);
        titles.emplace_back(title);
        starts.push_back(start);
        if (fail) throw kd_exception("unable to display the folder \"select\" dialog box");
        return answer;
    }
    void shell_open(std::string_view) override {}
    void shell_reveal(const kdsdk::file_path&) override {}

    // An empty path stands for a cancelled dialog.
    kdsdk::file_path answer;
    bool fail = false;
    std::vector<kdsdk::os_window_handle> parents;
    std::vector<std::string> titles;
    std::vector<kdsdk::file_path> starts;
};

class WizardCustomFolders : public Wizard {
protected:
    void SetUp() override {
        Wizard::SetUp();
        // The backend is a pointer to a member of this fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        kdsdk::set_shell_backend(&dialogs);
    }
    void TearDown() override {
        kdsdk::set_shell_backend(nullptr);
        Wizard::TearDown();
    }
    // The click is handled before this returns, so the dialog's answer must be set beforehand, and
    // an exception from the dialog reaches the caller.
    void press(installer::InstallerButton& button) { kdsdk::ui::fire(&button, kdsdk::ui::event_type::mouse_up, 1); }
    scripted_dialogs dialogs;
};

TEST_F(WizardCustomFolders, ChosenFoldersAreShownAndInstalledInto) {
    const fs::path mine = root_ / L"My Plug-ins", scripts = root_ / L"My Scripts";
    wizard->selected[installer::custom_slot] = true;
    dialogs.answer = kdsdk::file_path(mine.wstring());
    press(wizard->plugin_path_button);
    dialogs.answer = kdsdk::file_path(scripts.wstring());
    press(wizard->script_path_button);
    ASSERT_EQ(dialogs.titles.size(), 2u);
    EXPECT_EQ(dialogs.titles[0], "Custom Folder");
    // Nothing had been chosen yet, so the first dialog gets no starting folder.
    EXPECT_TRUE(dialogs.starts[0].empty());
    EXPECT_EQ(dialogs.parents[0], wizard->native().native_handle());
    EXPECT_NE(dialogs.parents[0], nullptr);
    const std::string mine8 = kdsdk::file_path(mine.wstring()).to_string();
    EXPECT_EQ(wizard->custom_plugin_label.text(), "Custom Plugin Path: " + mine8);
    EXPECT_EQ(wizard->custom_script_label.text(),
              "Custom Script Path: " + kdsdk::file_path(scripts.wstring()).to_string());

    // Cancelled or failed dialogs change nothing.
    dialogs.answer = kdsdk::file_path();
    press(wizard->plugin_path_button);
    // A dialog that cannot be shown is reported by its exception and changes nothing either.
    dialogs.fail = true;
    EXPECT_THROW(press(wizard->script_path_button), kd_exception);
    EXPECT_EQ(wizard->custom_plugin_folder, kdsdk::file_path(mine.wstring()));
    EXPECT_EQ(wizard->custom_script_folder, kdsdk::file_path(scripts.wstring()));
    EXPECT_EQ(wizard->custom_plugin_label.text(), "Custom Plugin Path: " + mine8);

    wizard->set_page(2);
    EXPECT_NE(wizard->summary_label.text().find("Custom:\n[Plugin] " + mine8 + "\\Keldane\n[Script] " +
                                                kdsdk::file_path(scripts.wstring()).to_string() + "\n"),
              std::string::npos)
        << wizard->summary_label.text();
    // Only the plug-in folder is created. The script folder does not exist yet, and the install
    // has to make it.
    fs::create_directories(mine);
    wizard->set_page(3);
    run_job();
    ASSERT_TRUE(wizard->finished);
    EXPECT_EQ(read_text(mine / L"Keldane\\Quorix.aex"), read_text(program_folder() / L"built\\Quorix.aex"));
    EXPECT_EQ(read_text(scripts / L"ScriptUI Panels\\Quorix.jsx"), read_text(program_folder() / L"built\\Quorix.jsx"));
}

// Cancel asks first; OK ends the wizard even while a job runs, and the wizard's end waits for
// the job, so nothing is left half-written.
TEST_F(Wizard, CancelAsksAndTheEndWaitsForTheJob) {
    const fs::path a = found(9, L"AE 2017");
    int result = 0;
    // The answer reads the variable by reference, so the same function says Cancel on the first
    // press and OK on the second.
    answer = [&] { return result; };
    kdsdk::ui::fire(&wizard->cancel_button, kdsdk::ui::event_type::mouse_up, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Exit Installer");
    EXPECT_EQ(asked[0].text, "Are you sure you want to cancel Quorix for After Effects installation?");
    EXPECT_EQ(asked[0].buttons, kdsdk::ui::msg_buttons_ok_cancel);
    // A modal result of 0 means the wizard stays open, so declining to exit leaves it usable for
    // the install that follows.
    EXPECT_EQ(wizard->modal_result(), 0);

    wizard->set_page(3);
    result = 1;
    // No messages have been pumped since the job began, so its end has not been taken up and the
    // button still asks as Cancel. Once finished, it would be the Finish button.
    kdsdk::ui::fire(&wizard->cancel_button, kdsdk::ui::event_type::mouse_up, 1);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(wizard->modal_result(), 1);
    // Destroying the wizard blocks until the worker is done, so both files can be compared right
    // after it without a wait. TearDown's own reset then finds an empty pointer and does nothing.
    wizard.reset();
    EXPECT_EQ(read_text(a / L"Keldane\\Quorix.aex"), read_text(program_folder() / L"built\\Quorix.aex"));
    EXPECT_EQ(read_text(a.parent_path() / L"Scripts\\ScriptUI Panels\\Quorix.jsx"),
              read_text(program_folder() / L"built\\Quorix.jsx"));
}

}  // namespace
