// The palette's side of the news check on the headless platform, against a real HTTP server on
// the loopback interface: the badge and the count the timer picks up, command 7 while the
// request runs, the news page with the visit recorded, and a destructor that returns when the
// server never answers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/timestamp.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/keyboard.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/tests/loopback_http_server.h"

namespace {

namespace ui = kdsdk::ui;
using namespace std::chrono_literals;
using quorix::EffectsPopupWindow;
using qx_test::loopback_http_server;
using qx_test::reply_plan;
using qx_test::scratch_folder;

// Integer division drops the fraction: 19'999'999 becomes 1. Readings taken before and after an
// action therefore bracket its time only with inclusive bounds, since all three often fall in the
// same second.
std::int64_t now_seconds() { return kdsdk::timer::get_current_microseconds() / 10'000'000; }

// Stands in for the desktop shell so that no browser or dialog appears. Opened targets are kept in
// call order for exact comparison; the dialogs answer as if nothing was chosen.
class recording_shell final : public kdsdk::shell_backend {
public:
    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle, int, std::string_view,
                                              const std::vector<kdsdk::file_filter>&, int, std::string_view) override {
        return {};
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle, std::string_view, const kdsdk::file_path&) override {
        return {};
    }
    void shell_open(std::string_view target) override { opened.emplace_back(target); }
    void shell_reveal(const kdsdk::file_path&) override {}
    std::vector<std::string> opened;
};

// Each test picks its server first and then builds the palette through palette(), because the news
// request starts with the palette's construction. Settings a test wants to change must be changed
// before that call.
class PaletteNews : public ::testing::Test {
protected:
    // The members exist by the time this body runs, so the data folders already point into the
    // scratch folder. The key source reports every key as up, which keeps the real keyboard out,
    // and the parent gets a made-up non-null window handle.
    PaletteNews() {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        settings = std::make_unique<quorix::EffectsSettings>();
        settings->capture_folder = qx_test::utf8_of(dir.at("capture"));
        ui::keyboard::set_key_source([](int) { return false; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
        kdsdk::set_shell_backend(&shell);
    }
    // The palette goes first, while the parent, the settings and the shell it works with still
    // exist. Both hooks are global and are reset so that the next test does not reach a destroyed
    // recorder.
    ~PaletteNews() override {
        palette_.reset();
        kdsdk::set_shell_backend(nullptr);
        ui::keyboard::set_key_source(nullptr);
    }

    // The palette receives the raw settings pointer, so the record must outlive it and must not be
    // swapped afterwards.
    EffectsPopupWindow& palette(const std::string& server) {
        palette_ = std::make_unique<EffectsPopupWindow>(parent, settings.get(), server);
        return *palette_;
    }
    int command(int code) { return palette_->run_command("Demo", "Comp 1", "Solid 1", code); }
    // Lets the one-second poll run until it has a count (real time passes for the thread).
    int wait_for_count() {
        // Two clocks are at work: advance_time fires the palette's timers, while the sleep gives
        // the request real time to finish. The deadline is in real time. A result of -1 means that
        // no count came, so a test expecting -1 needs its own loop.
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < give_up) {
            host.advance_time(1000);
            if (palette_->news_count() != -1) return palette_->news_count();
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    // Counts every timer of the palette's window, so it speaks for the poll only while no other
    // timer runs there.
    bool polling() { return palette_->native().timer_count() == 1; }

    // Declaration order matters: the scratch folder is built first and destroyed last, and
    // data_folders, made from it, comes after everything else.
    scratch_folder dir;
    ui::headless::platform host;
    ui::window parent;
    recording_shell shell;
    std::unique_ptr<quorix::EffectsSettings> settings;
    std::unique_ptr<EffectsPopupWindow> palette_;
    qx_test::scratch_data_folders data_folders{dir};
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must differ from case to case.
struct badge_case {
    const char* name;
    std::string reply;
    int count;
    bool badge;
};

// GoogleTest finds this by argument type and prints the short name in failures instead of the
// bytes of the struct.
void PrintTo(const badge_case& c, std::ostream* os) { *os << c.name; }

class PaletteNewsReply : public PaletteNews, public ::testing::WithParamInterface<badge_case> {};

TEST_P(PaletteNewsReply, TimerPicksUpTheCountAndShowsTheBadgeForAPositiveOne) {
    const badge_case& c = GetParam();
    loopback_http_server server({200, c.reply});
    EffectsPopupWindow& p = palette(server.base_url());
    // Still -1 however fast the server replied, because the headless clock has not moved and the
    // poll has not fired yet.
    EXPECT_EQ(command(quorix::palette_news_count), -1);
    EXPECT_TRUE(polling());
    const int count = wait_for_count();
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(command(quorix::palette_news_count), c.count);
    EXPECT_EQ(p.news_badge.is_visible(false), c.badge);
    EXPECT_FALSE(polling()) << "the poll stops once the count is known";
    // A failed connection counts zero too, so the zero cases prove something only if the server
    // really saw a well-formed request.
    ASSERT_TRUE(server.wait_for_request(0ms).has_value());
    EXPECT_EQ(server.wait_for_request(0ms)->fault, "");
    EXPECT_TRUE(shell.opened.empty());
}

// One and two digits are taken as the count. From three bytes on the result is zero, even for
// "100", and an empty reply is zero as well.
INSTANTIATE_TEST_SUITE_P(Replies, PaletteNewsReply,
                         ::testing::Values(badge_case{"Three", "3", 3, true}, badge_case{"Twelve", "12", 12, true},
                                           badge_case{"Zero", "0", 0, false}, badge_case{"Empty", "", 0, false},
                                           badge_case{"ThreeBytes", "100", 0, false},
                                           badge_case{"SixtyTwoBytes", std::string(62, '5'), 0, false},
                                           badge_case{"SixtyThreeBytes", std::string(63, '5'), 0, false}),
                         [](const ::testing::TestParamInfo<badge_case>& i) { return std::string(i.param.name); });

TEST_F(PaletteNews, AReplyOfMinusOneKeepsThePollGoingWithoutABadge) {
    loopback_http_server server({200, "-1"});
    EffectsPopupWindow& p = palette(server.base_url());
    // The check has its answer and has hung up.
    ASSERT_TRUE(server.wait_for_client_gone(20s));
    // The client may hang up shortly before its result reaches the palette, so ten polls are
    // spread over half a second of real time. Since -1 also stands for "not known yet", none of
    // them may end the polling.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(50ms);
        host.advance_time(1000);
    }
    EXPECT_EQ(command(quorix::palette_news_count), -1);
    EXPECT_TRUE(polling());
    EXPECT_FALSE(p.news_badge.is_visible(false));
}

TEST_F(PaletteNews, CommandSevenAnswersMinusOneWhileTheRequestRuns) {
    loopback_http_server server({200, "5", reply_plan::hold});
    EffectsPopupWindow& p = palette(server.base_url());
    ASSERT_TRUE(server.wait_for_request(20s).has_value());
    // Three poll periods pass with the reply held back; none may invent a count or stop the timer.
    host.advance_time(3000);
    EXPECT_EQ(command(quorix::palette_news_count), -1);
    EXPECT_TRUE(polling());
    EXPECT_FALSE(p.news_badge.is_visible(false));

    server.release();
    EXPECT_EQ(wait_for_count(), 5);
    EXPECT_EQ(command(quorix::palette_news_count), 5);
    EXPECT_TRUE(p.news_badge.is_visible(false));
}

TEST_F(PaletteNews, WithNoSettingsFileTheRequestCarriesTheCurrentTime) {
    // The record as the core leaves it when no settings file exists anywhere.
    const std::int64_t before = now_seconds();
    // Swapped before the palette exists, as it keeps the pointer. The last visit is left at the
    // record's default.
    settings = std::make_unique<quorix::EffectsSettings>();
    settings->capture_folder = qx_test::utf8_of(dir.at("capture"));
    loopback_http_server server({200, "0"});
    palette(server.base_url());
    // Taken right after construction, so the upper bound also demands that the time was fixed by
    // then and not later on the request's way.
    const std::int64_t after = now_seconds();
    const auto seen = server.wait_for_request(20s);
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(seen->fields.size(), 2u);
    const std::int64_t sent = std::stoll(seen->fields[1].second);
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, after);
}

TEST_F(PaletteNews, OpeningTheNewsPageStoresTheTimeAndSavesEvenWithoutNews) {
    // A value far from the present, so the old time and the newly stored one cannot be confused.
    settings->last_news_time = 1'000;
    loopback_http_server server({200, "0"});
    EffectsPopupWindow& p = palette(server.base_url());
    const auto seen = server.wait_for_request(20s);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->fields[1].second, "1000") << "the time of the last visit as loaded";
    EXPECT_EQ(wait_for_count(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.at("local/Keldane/effects_search.txt")));

    const std::int64_t before = now_seconds();
    EXPECT_EQ(command(quorix::palette_news_page), -1);
    const std::int64_t after = now_seconds();
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"https://www.keldane.com/products/recent/"}));
    EXPECT_GE(settings->last_news_time, before);
    EXPECT_LE(settings->last_news_time, after);
    quorix::EffectsSettings back;
    // Cleared so that a time missing from the file shows up as a mismatch.
    back.last_news_time = 0;
    quorix::read_settings_file(qx_test::kd(dir.at("local/Keldane/effects_settings")), back, false);
    EXPECT_EQ(back.last_news_time, settings->last_news_time);
    EXPECT_TRUE(std::filesystem::exists(dir.at("local/Keldane/effects_search.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.at("local/Keldane/effects_shortcuts.txt")));
    EXPECT_FALSE(p.news_badge.is_visible(false));
}

TEST_F(PaletteNews, BadgeAndLogoClicksOpenTheNewsPageAndTheCountStays) {
    loopback_http_server server({200, "3"});
    EffectsPopupWindow& p = palette(server.base_url());
    ASSERT_EQ(wait_for_count(), 3);
    EXPECT_EQ(command(quorix::palette_show), -1);
    host.post_event(p, ui::event_type::focus_gained);
    host.dispatch_all();
    ASSERT_TRUE(p.news_badge.is_visible(false));

    // Read only after the window is shown and its events are dispatched, so the click lands where
    // the badge really is.
    const kdsdk::ivec4 badge = p.news_badge.rect();
    host.post_mouse_down(p, {badge.x + 9, badge.y + 9});
    host.post_mouse_up(p, {badge.x + 9, badge.y + 9});
    host.dispatch_all();
    EXPECT_EQ(shell.opened.size(), 1u);
    EXPECT_FALSE(p.news_badge.is_visible(false));
    EXPECT_EQ(command(quorix::palette_news_count), 3) << "the panel script still reads the count reported";

    // The logo's lower half, clear of where the badge sits.
    const kdsdk::ivec4 logo = p.logo_button.rect();
    host.post_mouse_down(p, {logo.x + 10, logo.y + 22});
    host.post_mouse_up(p, {logo.x + 10, logo.y + 22});
    host.dispatch_all();
    EXPECT_EQ(shell.opened, (std::vector<std::string>(2, "https://www.keldane.com/products/recent/")));

    // Neither the other toolbar buttons nor the timer bring the badge back.
    host.advance_time(3000);
    EXPECT_FALSE(p.news_badge.is_visible(false));
}

// A failed check ends like "no news": the count becomes 0, not -1, so the poll does not go on
// forever.
TEST_F(PaletteNews, ARefusedConnectionCountsZero) {
    qx_test::refusing_port port;
    EffectsPopupWindow& p = palette(port.base_url());
    EXPECT_EQ(wait_for_count(), 0);
    EXPECT_FALSE(p.news_badge.is_visible(false));
}

TEST_F(PaletteNews, DestructorReturnsWhenTheServerNeverAnswers) {
    loopback_http_server server({200, "3", reply_plan::never_answer});
    palette(server.base_url());
    // The request must have arrived first, otherwise the destructor might be timed with nothing in
    // flight.
    ASSERT_TRUE(server.wait_for_request(20s).has_value());
    const auto start = std::chrono::steady_clock::now();
    palette_.reset();
    // Well above the check's time-out, well below the server's own lifetime.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

}  // namespace
