/*
 * Runs one table of host versions through both functions, handing the index that the first returns
 * to the second, so a wrong index can show up in either check.
 */
#include <gtest/gtest.h>

#include "plugin/core/version_gate.h"

namespace {

TEST(VersionGate, MapsEveryKnownRelease) {
    const struct {
        int major, minor, index;
        bool inert;
    } cases[] = {
        {115, 0, 0, false}, {115, 9, 0, false}, {114, 0, 1, false}, {113, 4, 3, false}, {113, 0, 3, false},
        {113, 5, 2, false}, {113, 6, 2, false}, {112, 1, 4, false}, {111, 0, 5, true},  {17, 0, 6, true},
        {116, 0, 7, false}, {16, 0, 7, false},  {0, 0, 7, false},   {-1, -1, 7, false},
    };
    // Majors with no entry of their own, newer (116), older (16) or negative, must give 7 and must
    // not count as inert.
    for (const auto& c : cases) {
        const int index = quorix::host_version_index(c.major, c.minor);
        EXPECT_EQ(index, c.index) << c.major << "." << c.minor;
        EXPECT_EQ(quorix::is_inert_version_index(index), c.inert) << c.major << "." << c.minor;
    }
}

}  // namespace
