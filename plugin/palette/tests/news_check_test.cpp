// The news check against a real HTTP server on the loopback interface: what it sends, how it
// reads the reply, and that a refused, silent or cut-off server ends in 0 within the time-out.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plugin/palette/news_check.h"
#include "plugin/palette/tests/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using quorix::NewsCheck;
using qx_test::loopback_http_server;
using qx_test::reply_plan;

// Far above the check's own time-out, far below the server's lifetime: a check without
// time-outs would only end when the server gives up.
constexpr auto generous = 30s;

using fields = std::vector<std::pair<std::string, std::string>>;

struct reply_case {
    const char* name;
    int status;
    std::string body;
    int count;
};

void PrintTo(const reply_case& c, std::ostream* os) { *os << c.name; }

class NewsReply : public ::testing::TestWithParam<reply_case> {};

TEST_P(NewsReply, GivesTheCountOfAWholeShortReplyAndZeroOtherwise) {
    const reply_case& c = GetParam();
    loopback_http_server server({c.status, c.body});
    ASSERT_FALSE(server.base_url().empty());
    NewsCheck check(server.base_url());
    EXPECT_EQ(check.check(1'700'000'000), c.count);
    EXPECT_EQ(check.result.load(), c.count);

    const auto seen = server.wait_for_request(5s);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->fault, "");
    EXPECT_EQ(seen->method, "POST");
    EXPECT_EQ(seen->path, "/scripts/kd_quorix/");
    EXPECT_EQ(seen->fields, (fields{{"updates", "1"}, {"time", "1700000000"}}));
}

INSTANTIATE_TEST_SUITE_P(Replies, NewsReply,
                         ::testing::Values(reply_case{"Three", 200, "3", 3}, reply_case{"Twelve", 200, "12", 12},
                                           reply_case{"NinetyNine", 200, "99", 99}, reply_case{"Zero", 200, "0", 0},
                                           reply_case{"Empty", 200, "", 0}, reply_case{"MinusOne", 200, "-1", -1},
                                           // Two bytes read as the runtime's atoi reads them.
                                           reply_case{"LeadingBlank", 200, " 7", 7},
                                           reply_case{"DigitThenLetter", 200, "4x", 4},
                                           reply_case{"Letter", 200, "x", 0}, reply_case{"ThreeBytes", 200, "123", 0},
                                           reply_case{"SixtyTwoBytes", 200, std::string(62, '1'), 0},
                                           reply_case{"SixtyThreeBytes", 200, std::string(63, '1'), 0},
                                           reply_case{"LongPage", 200, std::string(5000, '7'), 0},
                                           // An error page is no count, even one that looks like it.
                                           reply_case{"ServerError", 500, "3", 0}),
                         [](const ::testing::TestParamInfo<reply_case>& i) { return std::string(i.param.name); });

TEST(NewsCheck, SendsTheTimeAsSignedDecimalText) {
    for (const std::int64_t time : {std::int64_t{-42}, std::int64_t{0}, std::int64_t{9'000'000'000}}) {
        loopback_http_server server({200, "1"});
        NewsCheck check(server.base_url());
        EXPECT_EQ(check.check(time), 1);
        const auto seen = server.wait_for_request(5s);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->fields, (fields{{"updates", "1"}, {"time", std::to_string(time)}}));
    }
}

TEST(NewsCheck, WriteCallbackKeepsSixtyTwoBytesAndMarksALongerReply) {
    NewsCheck check("http://127.0.0.1:1");
    std::string bytes(70, 'a');
    EXPECT_EQ(quorix::news_write_callback(bytes.data(), 1, 60, &check), 60u);
    EXPECT_EQ(quorix::news_write_callback(bytes.data(), 2, 1, &check), 2u);
    EXPECT_EQ(check.length, 62u);
    EXPECT_EQ(std::string(check.reply, 62), std::string(62, 'a'));
    EXPECT_EQ(check.reply[62], '\0');
    // One more byte would make 63: the reply is marked and the byte dropped, but still taken.
    EXPECT_EQ(quorix::news_write_callback(bytes.data(), 1, 1, &check), 1u);
    EXPECT_EQ(check.length, 64u);
    EXPECT_EQ(quorix::news_write_callback(bytes.data(), 1, 0, &check), 0u);
    EXPECT_EQ(check.length, 64u);
}

TEST(NewsCheck, ARefusedConnectionCountsZero) {
    qx_test::refusing_port port;
    ASSERT_FALSE(port.base_url().empty());
    NewsCheck check(port.base_url());
    EXPECT_EQ(check.check(1), 0);
    EXPECT_EQ(check.result.load(), 0);
}

TEST(NewsCheck, AServerThatNeverAnswersCountsZeroWithinTheTimeOut) {
    loopback_http_server server({200, "3", reply_plan::never_answer});
    NewsCheck check(server.base_url());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check.check(1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, generous);
    ASSERT_TRUE(server.wait_for_request(0ms).has_value());
    EXPECT_TRUE(server.wait_for_client_gone(5s)) << "the check hangs up when it gives up";
}

TEST(NewsCheck, AReplyCutOffByTheTimeOutCountsZero) {
    // "3" arrives, the rest it announces never does.
    loopback_http_server server({200, "3", reply_plan::cut_off});
    NewsCheck check(server.base_url());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check.check(1), 0);
    EXPECT_EQ(check.length, 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, generous);
}

}  // namespace
