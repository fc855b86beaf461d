/*
 * Checks that kd_exception can be caught as a std::exception and that its message survives changes
 * to the source string.
 */
#include "kdsdk/kd_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(KdException, CaughtAsStandardExceptionAnswersItsMessage) {
    try {
        throw kd_exception("unable to create a d2d render target");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "unable to create a d2d render target");
    }
}

TEST(KdException, CopyKeepsItsOwnMessage) {
    std::string text = "first";
    kd_exception a(text);
    text = "changed";
    // Copied after text has changed, so a message held by reference would show here.
    kd_exception b(a);
    EXPECT_STREQ(b.what(), "first");
}
