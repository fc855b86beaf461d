// A settings save killed at any moment leaves each of its three files holding the old or the
// new version, whole, never neither.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "kdsdk/tests/child_process.h"
#include "kdsdk/tests/scratch_folder.h"
#include "plugin/palette/tests/settings_save_content.h"

using namespace qx_test;
using clock_type = std::chrono::steady_clock;

namespace {

const char* const file_names[] = {"effects_settings", "effects_search.txt", "effects_shortcuts.txt"};

struct version_bytes {
    bytes files[3];
};

version_bytes saved(const scratch_folder& dir, const std::string& sub, const std::string& capture, int version)
{
    dir.folder(sub);
    qx_palette::save_version(dir.path(sub), capture, version);
    version_bytes v;
    for (int i = 0; i < 3; ++i)
        v.files[i] = read_bytes(dir.at(sub + "/" + file_names[i]));
    return v;
}

}  // namespace

TEST(KillDuringSettingsSave, EveryFileIsTheOldOrTheNewVersion)
{
    scratch_folder dir;
    const std::string capture = dir.path("capture").to_string();
    const version_bytes v0 = saved(dir, "v0", capture, 0);
    const version_bytes v1 = saved(dir, "v1", capture, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(v0.files[i], v1.files[i]) << file_names[i];

    const auto target = dir.folder("target");
    const auto ready = dir.at("ready");
    const auto start = clock_type::now();
    saved(dir, "target", capture, 0);
    const auto one_save = clock_type::now() - start;

    std::random_device rd;
    const unsigned seed = rd();
    SCOPED_TRACE(std::string("seed ") + std::to_string(seed));
    std::mt19937 gen(seed);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(one_save * 3) + std::chrono::milliseconds(2);
    std::uniform_int_distribution<long long> pause(0, span.count());

    constexpr int rounds = 20;
    int counts[3][2] = {};
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove(ready);
        auto child = child_process::start_sibling("quorix_settings_save_child",
                                                  {utf8_of(target), capture, utf8_of(ready)});
        ASSERT_TRUE(child) << "the helper did not start";
        const auto deadline = clock_type::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(ready) && child->running() && clock_type::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(std::filesystem::exists(ready)) << "the helper never got ready";
        std::this_thread::sleep_for(std::chrono::microseconds(pause(gen)));
        child->kill();

        for (int i = 0; i < 3; ++i) {
            const bytes now = read_bytes(target / file_names[i]);
            if (now == v0.files[i])
                ++counts[i][0];
            else if (now == v1.files[i])
                ++counts[i][1];
            else
                FAIL() << "round " << round << ": " << file_names[i] << " holds " << now.size()
                       << " bytes that are neither version";
        }
        // Temporary files of killed saves stay behind (the target is never touched by them).
        for (const auto& e : std::filesystem::directory_iterator(target)) {
            if (e.path().extension() == ".tmp")
                std::filesystem::remove(e.path());
        }
    }
    for (int i = 0; i < 3; ++i)
        std::cout << file_names[i] << ": old " << counts[i][0] << ", new " << counts[i][1] << "\n";
    EXPECT_GT(counts[0][1], 0) << "no kill came late enough for a save to complete";
}
