/*
 * Checks the text form of a time stamp against a fixed date and against the current time, and
 * compares the timer's tick count with the system clock.
 */
#include "kdsdk/timestamp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>

namespace {

TEST(Timestamp, FormatsLocalTimeForFileNames) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 has to print as 03.
    t.tm_year = 2018 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(kdsdk::format_timestamp(t), "2018-03-05_07.08.09");
}

TEST(Timestamp, CurrentStampHasTheFixedShape) {
    const std::string s = kdsdk::get_timestamp_string();
    ASSERT_EQ(s.size(), 19u) << s;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Here '0' stands for any digit; the other characters must match exactly at their
        // positions.
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? '_' : i == 13 || i == 16 ? '.' : '0';
        if (expected == '0') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(s[i]))) << s;
        } else {
            EXPECT_EQ(s[i], expected) << s;
        }
    }
}

TEST(Timer, AnswersHundredNanosecondTicksSince1970) {
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t ticks = kdsdk::timer::get_current_microseconds();
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    // Ten million ticks make one second. The second of slack on either side allows for the two
    // clocks being rounded differently.
    EXPECT_GE(ticks / 10'000'000, before - 1);
    EXPECT_LE(ticks / 10'000'000, after + 1);
    EXPECT_LE(ticks, kdsdk::timer::get_current_microseconds());
}

}  // namespace
