// A save killed at any moment leaves the target holding the old or the new content, whole.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "kdsdk/kdpacker.h"
#include "kdsdk/tests/save_child_content.h"
#include "kdsdk/tests/support/kill_during_save.h"
#include "kdsdk/tests/support/scratch_folder.h"

using namespace qx_test;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr int rounds = 20;

// Starts the helper with args, waits until it saves, kills it after a random pause of up to
// two save durations, and compares the target with the two versions each time.
kill_counts kill_the_helper(const scratch_folder& dir, std::vector<std::string> args, const std::string& target_name,
                            const bytes& old_bytes, const bytes& new_bytes, clock_type::duration one_save) {
    kill_loop loop;
    loop.helper = "kdsdk_save_child";
    loop.args = std::move(args);
    loop.ready = dir.at("ready");
    loop.files = {{dir.at(target_name), old_bytes, new_bytes}};
    loop.one_save = one_save;
    loop.pause_saves = 2;
    loop.rounds = rounds;
    kill_outcome outcome;
    kill_repeatedly(loop, outcome);
    return outcome.files.empty() ? kill_counts{} : outcome.files[0];
}

clock_type::duration time_of(const std::function<void()>& save) {
    save();  // warm the file cache and the allocator first
    const auto start = clock_type::now();
    save();
    return clock_type::now() - start;
}

}  // namespace

TEST(KillDuringSave, ChunkFileIsAlwaysTheOldOrTheNewVersion) {
    scratch_folder dir;
    const kdsdk::file_path target = dir.path("effects_settings");
    const kdsdk::file_path reference = dir.path("reference");
    ASSERT_TRUE(save_chunk_version(reference, 1));
    const bytes new_bytes = read_bytes(fs(reference));
    const auto one_save = time_of([&] { save_chunk_version(target, 0); });
    const bytes old_bytes = read_bytes(fs(target));
    ASSERT_NE(old_bytes, new_bytes);

    const kill_counts r =
        kill_the_helper(dir, {"chunk", utf8_of(fs(target))}, "effects_settings", old_bytes, new_bytes, one_save);
    EXPECT_EQ(r.old_content + r.new_content, rounds);
    EXPECT_GT(r.new_content, 0) << "no kill came late enough for a save to complete";
}

TEST(KillDuringSave, PackageIsAlwaysTheOldOrTheNewPackage) {
    scratch_folder dir;
    std::mt19937 gen(5);
    for (const char* side : {"a", "b"}) {
        for (int i = 0; i < 4; ++i) {
            bytes content(40000 + 9000 * i);
            for (auto& c : content) c = static_cast<std::uint8_t>(gen() % (side[0] == 'a' ? 7 : 256));
            write_bytes(
                dir.folder(std::string("src_") + side + "/sub" + std::to_string(i % 2)) / ("file" + std::to_string(i)),
                content);
        }
    }
    const kdsdk::file_path a = dir.path("src_a"), b = dir.path("src_b");
    const kdsdk::file_path target = dir.path("settings.qxs");
    ASSERT_EQ(kdsdk::kdpacker::pack_files(b, dir.path("reference.qxs")), kdsdk::kdpacker::result::success);
    const bytes new_bytes = read_bytes(dir.at("reference.qxs"));
    const auto one_save = time_of([&] { kdsdk::kdpacker::pack_files(a, target); });
    const bytes old_bytes = read_bytes(fs(target));
    ASSERT_NE(old_bytes, new_bytes);

    const kill_counts r = kill_the_helper(dir, {"pack", utf8_of(fs(a)), utf8_of(fs(b)), utf8_of(fs(target))},
                                          "settings.qxs", old_bytes, new_bytes, one_save);
    EXPECT_EQ(r.old_content + r.new_content, rounds);
    EXPECT_GT(r.new_content, 0) << "no kill came late enough for a pack to complete";
}
