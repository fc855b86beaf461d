#include <gtest/gtest.h>

#include "tools/aesim/tests/road_support.h"

namespace {

// Every test here that loads the plug-in lets it write the user's folder (its settings file at
// the set-up, its lists at the end), and the demo shares that folder: the program's end leaves
// it as a fresh user's.
class user_files_cleanup : public ::testing::Environment {
public:
    void TearDown() override { road::clear_user_files(); }
};

[[maybe_unused]] ::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new user_files_cleanup);

}  // namespace
