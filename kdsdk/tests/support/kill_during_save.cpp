/*
 * Kills a helper program at random moments while it saves and checks that each target holds either
 * its complete old or its complete new content. Every round starts the helper, waits for its ready
 * file, sleeps a random time, kills it, compares the targets and sweeps away temporary files. The
 * targets are not restored between rounds, so a round begins with whatever the last kill left.
 */
#include "kdsdk/tests/support/kill_during_save.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <thread>

#include "kdsdk/tests/support/child_process.h"

namespace qx_test {

namespace {

using clock_type = std::chrono::steady_clock;

// Removes what killed saves left beside the file (its name, a tag, ".tmp") and answers how
// many there were.
int sweep_temporaries(const std::filesystem::path& file) {
    // The dot belongs to the prefix: for out.qxs, the name out.qxs.a1.tmp matches but out.qxs2.tmp
    // does not.
    const std::string prefix = utf8_of(file.filename()) + ".";
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
        const std::string name = utf8_of(e.path().filename());
        // The size test comes before the subtraction, which would wrap for names shorter than four
        // characters.
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
            std::filesystem::remove(e.path());
            ++n;
        }
    }
    return n;
}

}  // namespace

// Returns void because ASSERT and FAIL leave the function with a plain return. A caller that goes
// on to use out should check for a fatal failure first.
void kill_repeatedly(const kill_loop& loop, kill_outcome& out) {
    std::vector<std::string> args = loop.args;
    args.push_back(utf8_of(loop.ready));
    std::random_device rd;
    const unsigned seed = rd();
    // Puts the seed into failure messages, so the same pauses can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 gen(seed);
    // Long enough for several saves. With a 5 ms save and pause_saves of 3 the pause runs from 0
    // to 17 ms; the added 2 ms keep the range useful when a save takes almost no time.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(loop.one_save * loop.pause_saves) +
                      std::chrono::milliseconds(2);
    std::uniform_int_distribution<long long> pause(0, span.count());

    out = kill_outcome{};
    out.files.resize(loop.files.size());
    std::string log;  // pause in ms and what each file held, per round
    for (int round = 0; round < loop.rounds; ++round) {
        // A ready file from the previous round would end the wait below before the new helper has
        // started saving.
        std::filesystem::remove(loop.ready);
        auto child = child_process::start_sibling(loop.helper, args);
        ASSERT_TRUE(child) << "the helper did not start";
        const auto deadline = clock_type::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(loop.ready) && child->running() && clock_type::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(std::filesystem::exists(loop.ready)) << "the helper never got ready";
        const long long pause_us = pause(gen);
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
        // Waits until the process is gone, so the files no longer change while they are compared.
        child->kill();

        log += ' ';
        log += std::to_string(pause_us / 1000);
        for (std::size_t i = 0; i < loop.files.size(); ++i) {
            const saved_file& f = loop.files[i];
            const bytes now = read_bytes(f.path);
            // The two versions must differ, otherwise each match would count as old content.
            if (now == f.old_bytes) {
                ++out.files[i].old_content;
                log += 'o';
            } else if (now == f.new_bytes) {
                ++out.files[i].new_content;
                log += 'n';
            } else {
                FAIL() << "round " << round << ": " << utf8_of(f.path.filename()) << " holds " << now.size()
                       << " bytes that are neither version";
            }
        }
        // Swept every round, so each leftover is counted once and none pile up.
        for (const saved_file& f : loop.files) out.temporaries_left += sweep_temporaries(f.path);
    }
    std::cout << "kills: " << loop.rounds << ", one save "
              << std::chrono::duration_cast<std::chrono::microseconds>(loop.one_save).count()
              << " us, temporary files left by kills " << out.temporaries_left << "\n";
    for (std::size_t i = 0; i < loop.files.size(); ++i)
        std::cout << "  " << utf8_of(loop.files[i].path.filename()) << ": old content " << out.files[i].old_content
                  << ", new content " << out.files[i].new_content << "\n";
    std::cout << "  pause ms and outcome per file (o old, n new):" << log << "\n";
}

}  // namespace qx_test
