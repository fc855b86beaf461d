// The fatal-error box through the simulated host, which reads and answers it.

#include <stdexcept>

#include <gtest/gtest.h>

#include "kdsdk/kd_exception.h"
#include "plugin/core/fatal_error.h"
#include "tools/aesim/host.h"

namespace {

TEST(FatalErrorOnDesktop, StandardExceptionShowsItsMessageOverTheMainWindow) {
    aesim::host h(aesim::host_config{});
    try {
        // The bytes c3 a9 are one UTF-8 character; the box must show them unchanged, which a
        // detour through the ANSI code page would not do.
        throw kd_exception("unable to read \xc3\xa9 settings");
    } catch (const std::exception& e) {
        // Reported inside the catch block because the pointer is good only while the exception
        // object lives.
        quorix::report_fatal_error(&e, h.basic_suite());
    }
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_EQ(h.boxes()[0].title, "Quorix exception");
    EXPECT_EQ(h.boxes()[0].text, "unable to read \xc3\xa9 settings");
    EXPECT_EQ(h.boxes()[0].owner, h.window(aesim::window_role::main));
    EXPECT_TRUE(h.unreleased().empty());
}

TEST(FatalErrorOnDesktop, OtherExceptionShowsTheGeneralText) {
    aesim::host h(aesim::host_config{});
    try {
        throw 42;
    } catch (...) {
        // A catch-all has no object to pass on, so a null pointer selects the general text.
        quorix::report_fatal_error(nullptr, h.basic_suite());
    }
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_EQ(h.boxes()[0].title, "Quorix exception");
    EXPECT_EQ(h.boxes()[0].text, "Quorix has encountered an unrecoverable error.");
    EXPECT_EQ(h.boxes()[0].owner, h.window(aesim::window_role::main));
}

TEST(FatalErrorOnDesktop, WithoutAHostTheBoxHasNoOwner) {
    aesim::host h(aesim::host_config{});
    const std::runtime_error error("plain failure");
    // A null suite leaves no way to ask for the main window: the box appears without an owner, and
    // the zero count below shows that the utility suite was not acquired.
    quorix::report_fatal_error(&error, nullptr);
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_EQ(h.boxes()[0].text, "plain failure");
    EXPECT_EQ(h.boxes()[0].owner, nullptr);
    EXPECT_EQ(h.count("acquire", "AEGP Utility Suite 11"), 0u);
}

TEST(FatalErrorOnDesktop, AHostThatCannotNameItsWindowStillGetsTheBox) {
    aesim::host_config config;
    config.failing_calls["AEGP_GetMainHWND"] = std::nullopt;
    aesim::host h(config);
    quorix::report_fatal_error(nullptr, h.basic_suite());
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_EQ(h.boxes()[0].owner, nullptr);
    // The failed window call must not skip the release of what was acquired to make it.
    EXPECT_TRUE(h.unreleased().empty());
}

}  // namespace
