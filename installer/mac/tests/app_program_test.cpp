// kdinstaller_mac itself, started from its application bundle on the test display and driven
// by real pointer and key input. On GNUstep no host is found (there is no Launch Services and
// no paths preference file), so the wizard offers only the Custom box; the installs and the
// refused right are driven in-process (wizard_cocoa_test.mm). Screenshots land in "screens/".

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "installer/mac/tests/x_screen.h"
#include "x_input.h"

namespace {

namespace fs = std::filesystem;
using namespace installer::testing;
using kdsdk::ui::cocoa::testing::x_input;

const std::string wizard_title = "Quorix for After Effects Installer";
constexpr int W = 500, H = 360;
const pixel back{45, 45, 45};     // the wizard's background
const pixel band{70, 70, 70};     // the button band
const pixel summary{30, 30, 30};  // the summary's frame

void sleep_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Windows come and go while the test looks at them (the program's own short-lived ones among
// them): an X error about one must not end the test, which Xlib's default handler would do.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The program, ended with the test process whatever becomes of it, its output in a file of its
// own (a child holding the test's output open would keep the test from ending).
pid_t start_program(const std::string& executable, const std::string& log) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

class AppProgram : public ::testing::Test {
protected:
    void SetUp() override {
        XSetErrorHandler(&ignore_x_error);
        ASSERT_TRUE(screen.available() && input.available()) << "no X display";
        fs::create_directories("screens");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        child = start_program(QX_APP_EXECUTABLE, std::string("screens/") + info->name() + ".log");
        ASSERT_GT(child, 0);
        const auto found = screen.wait_for_window(wizard_title, W, H, 30);
        ASSERT_TRUE(found) << "the wizard did not show";
        wizard = *found;
        sleep_for(0.5);
    }
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    // The program's exit code once it has ended by itself; -1 when it is still running.
    int wait_for_exit(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            sleep_for(0.05);
        }
        return -1;
    }

    // A click as a hand makes it, at a point of a window.
    void click(const screen_rect& window, int x, int y) {
        input.move_to(window.x + x, window.y + y);
        input.sync();
        sleep_for(0.1);
        input.button(1, true);
        input.sync();
        sleep_for(0.06);
        input.button(1, false);
        input.sync();
        sleep_for(0.4);
    }
    void click_next() { click(wizard, W - 210 + 42, H - 40 + 15); }
    void click_cancel() { click(wizard, W - 95 + 42, H - 40 + 15); }

    screen_image shot(const std::string& name) {
        const screen_image image = screen.grab(wizard);
        image.save_png("screens/" + name + ".png");
        return image;
    }
    // The question popup over the wizard, focused by a click on its text.
    std::optional<screen_rect> question(const std::string& title, const std::string& name) {
        const auto popup = screen.wait_for_window(title, 360, 0, 15);
        if (!popup) return popup;
        sleep_for(0.5);
        screen.grab(*popup).save_png("screens/" + name + ".png");
        const int left = std::min(wizard.x, popup->x), top = std::min(wizard.y, popup->y);
        const screen_rect both{left, top, std::max(wizard.x + W, popup->x + popup->w) - left,
                               std::max(wizard.y + H, popup->y + popup->h) - top};
        screen.grab(both).save_png("screens/" + name + "_over_wizard.png");
        click(*popup, 20, 20);
        return popup;
    }
    void answer(unsigned long key) {
        input.tap(key);
        input.sync();
        sleep_for(0.5);
    }

    x_screen screen;
    x_input input;
    pid_t child = 0;
    screen_rect wizard;
};

TEST_F(AppProgram, PageByPageToFinishThenTheApplicationEnds) {
    const screen_image intro = shot("intro");
    EXPECT_GT(intro.count_ink({0, 0, 160, 310}, back), 160 * 310 / 2) << "the banner is not painted";
    EXPECT_GT(intro.count_near({0, H - 49, W, 49}, band), W * 49 / 3) << "no button band";
    EXPECT_GT(intro.count_ink({180, 70, 300, 60}, back), 100) << "no introduction text";

    click_next();
    const screen_image versions = shot("versions");
    // Only the Custom box: nothing is found here.
    EXPECT_GT(versions.count_ink({190, 105, 120, 25}, back), 30) << "no Custom box";
    EXPECT_EQ(versions.count_ink({190, 132, 290, 22}, back), 0) << "a second box";
    // Ticking it shows the two folder buttons below it.
    click(wizard, 200, 117);
    const screen_image custom = shot("versions_custom");
    EXPECT_GT(custom.count_ink({190, 135, 90, 15}, back), 100) << "no Plugin Path button";
    EXPECT_GT(custom.count_ink({290, 135, 90, 15}, back), 100) << "no Script Path button";
    click(wizard, 200, 117);
    EXPECT_EQ(shot("versions").count_ink({190, 135, 290, 15}, back), 0) << "the folder buttons stayed";

    click_next();
    const screen_image summary_page = shot("summary");
    EXPECT_GT(summary_page.count_near({175, 115, 300, 180}, summary), 300 * 180 / 2) << "no summary frame";

    // Nothing chosen: the job has nothing to do and ends with the success text.
    click_next();
    sleep_for(1.0);
    const screen_image result = shot("result");
    EXPECT_GT(result.count_ink({170, 50, 320, 25}, back), 50) << "no result header";
    EXPECT_FALSE(screen.find_window("Failed to install", 360, 0));

    click_cancel();  // now Finish
    EXPECT_EQ(wait_for_exit(15), 0) << "the application did not end after Finish";
}

TEST_F(AppProgram, CancelOnTheFirstPageConfirmedEndsTheApplication) {
    click_cancel();
    ASSERT_TRUE(question("Exit Installer", "exit_question"));
    answer(XK_Escape);  // CANCEL: the wizard stays
    EXPECT_EQ(wait_for_exit(1), -1);
    EXPECT_TRUE(screen.find_window(wizard_title, W, H));
    click_cancel();
    ASSERT_TRUE(question("Exit Installer", "exit_question"));
    answer(XK_Return);  // OK
    EXPECT_EQ(wait_for_exit(15), 0) << "the application did not end after the confirmed Cancel";
}

}  // namespace
