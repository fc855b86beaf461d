// A settings save killed at any moment leaves each of its three files holding the old or the
// new version, whole, never neither.

#include <gtest/gtest.h>

#include <chrono>

#include "kdsdk/tests/support/kill_during_save.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "plugin/palette/tests/settings_save_content.h"

using namespace qx_test;
using clock_type = std::chrono::steady_clock;

namespace {

const char* const file_names[] = {"effects_settings", "effects_search.txt", "effects_shortcuts.txt"};

struct version_bytes {
    bytes files[3];
};

version_bytes saved(const scratch_folder& dir, const std::string& sub, const std::string& capture, int version) {
    dir.folder(sub);
    qx_palette::save_version(dir.path(sub), capture, version);
    version_bytes v;
    for (int i = 0; i < 3; ++i) v.files[i] = read_bytes(dir.at(sub + "/" + file_names[i]));
    return v;
}

}  // namespace

TEST(KillDuringSettingsSave, EveryFileIsTheOldOrTheNewVersion) {
    scratch_folder dir;
    const std::string capture = dir.path("capture").to_string();
    const version_bytes v0 = saved(dir, "v0", capture, 0);
    const version_bytes v1 = saved(dir, "v1", capture, 1);
    for (int i = 0; i < 3; ++i) ASSERT_NE(v0.files[i], v1.files[i]) << file_names[i];

    const auto target = dir.folder("target");
    const auto start = clock_type::now();
    saved(dir, "target", capture, 0);
    const auto one_save = clock_type::now() - start;

    kill_loop loop;
    loop.helper = "quorix_settings_save_child";
    loop.args = {utf8_of(target), capture};
    loop.ready = dir.at("ready");
    for (int i = 0; i < 3; ++i) loop.files.push_back({target / file_names[i], v0.files[i], v1.files[i]});
    loop.one_save = one_save;
    loop.pause_saves = 3;
    loop.rounds = 20;
    kill_outcome r;
    // Killed saves leave their temporary files behind (never touching the target); the loop
    // removes them after each round.
    ASSERT_NO_FATAL_FAILURE(kill_repeatedly(loop, r));
    EXPECT_GT(r.files[0].new_content, 0) << "no kill came late enough for a save to complete";
}
