// A save killed at any moment leaves the target holding the old or the new content, whole.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

#include "kdsdk/kdpacker.h"
#include "kdsdk/tests/child_process.h"
#include "kdsdk/tests/save_child_content.h"
#include "kdsdk/tests/scratch_folder.h"

using namespace qx_test;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr int rounds = 20;

struct outcome {
    int old_content = 0;
    int new_content = 0;
    int temporaries_left = 0;
};

// Removes what killed saves left beside the target and answers how many there were.
int sweep_temporaries(const scratch_folder& dir, const std::string& target_name) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.root())) {
        const std::string name = utf8_of(e.path().filename());
        if (name.rfind(target_name + ".", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0) {
            std::filesystem::remove(e.path());
            ++n;
        }
    }
    return n;
}

// Starts the helper with args, waits until it saves, kills it after a random pause of up to
// two save durations, and compares the target with the two versions each time.
outcome kill_repeatedly(const scratch_folder& dir, std::vector<std::string> args,
                        const std::string& target_name, const bytes& old_bytes,
                        const bytes& new_bytes, clock_type::duration one_save) {
    const auto ready = dir.at("ready");
    args.push_back(utf8_of(ready));
    std::random_device rd;
    const unsigned seed = rd();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 gen(seed);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(one_save * 2) +
                      std::chrono::milliseconds(2);
    std::uniform_int_distribution<long long> pause(0, span.count());

    outcome result;
    std::string log;  // pause in ms and what the target held, per round
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove(ready);
        auto child = child_process::start_sibling("kdsdk_save_child", args);
        if (!child) {
            ADD_FAILURE() << "the helper did not start";
            return result;
        }
        const auto deadline = clock_type::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(ready) && child->running() && clock_type::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!std::filesystem::exists(ready)) {
            ADD_FAILURE() << "the helper never got ready";
            return result;
        }
        const long long pause_us = pause(gen);
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
        child->kill();

        const bytes now = read_bytes(dir.at(target_name));
        log += ' ';
        log += std::to_string(pause_us / 1000);
        if (now == old_bytes) {
            ++result.old_content;
            log += "o";
        } else if (now == new_bytes) {
            ++result.new_content;
            log += "n";
        } else {
            ADD_FAILURE() << "round " << round << ": the target holds " << now.size()
                          << " bytes that are neither version";
            return result;
        }
        result.temporaries_left += sweep_temporaries(dir, target_name);
    }
    std::cout << "kills: " << rounds << ", old content " << result.old_content << ", new content "
              << result.new_content << ", temporary files left by kills " << result.temporaries_left
              << ", one save " << std::chrono::duration_cast<std::chrono::microseconds>(one_save).count()
              << " us\n  pause ms and outcome (o old, n new):" << log << "\n";
    return result;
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

    const outcome r = kill_repeatedly(dir, {"chunk", utf8_of(fs(target))}, "effects_settings",
                                      old_bytes, new_bytes, one_save);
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
            write_bytes(dir.folder(std::string("src_") + side + "/sub" + std::to_string(i % 2)) /
                            ("file" + std::to_string(i)),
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

    const outcome r = kill_repeatedly(dir, {"pack", utf8_of(fs(a)), utf8_of(fs(b)), utf8_of(fs(target))},
                                      "settings.qxs", old_bytes, new_bytes, one_save);
    EXPECT_EQ(r.old_content + r.new_content, rounds);
    EXPECT_GT(r.new_content, 0) << "no kill came late enough for a pack to complete";
}
