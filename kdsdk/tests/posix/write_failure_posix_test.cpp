// Saves that fail half-way, made to fail by a file-size limit: the failure is reported and
// the target keeps its old content.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "kdsdk/chunk_file.h"
#include "kdsdk/kdpacker.h"
#include "kdsdk/tests/support/scratch_folder.h"

using namespace qx_test;

namespace {

// While alive, files of this process cannot grow past limit bytes: growing one fails with
// EFBIG instead of raising SIGXFSZ.
class file_size_limit {
public:
    // The signal is ignored before the limit drops, so there is no moment at which a growing file
    // would end the process. Only the soft limit is lowered; the hard one stays, which lets the
    // destructor raise it again without privileges.
    explicit file_size_limit(rlim_t limit) {
        previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Reverse order of the constructor: the limit goes back first, while the signal is still
    // ignored.
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_signal_);
    }

private:
    rlimit previous_{};
    void (*previous_signal_)(int) = nullptr;
};

}  // namespace

TEST(WriteFailure, ChunkFileReportsTheFailedRecordAndKeepsTheOldFile) {
    scratch_folder dir;
    {
        // commit() is not called here, yet the file is expected below, so the save is completed
        // when f goes out of scope.
        kdsdk::chunk_file f(dir.path("effects_settings"), kdsdk::chunk_file::write_mode);
        int v = 1;
        ASSERT_TRUE(f.value(1, v));
    }
    const bytes old = read_bytes(dir.at("effects_settings"));
    ASSERT_EQ(old.size(), 20u);
    {
        kdsdk::chunk_file f(dir.path("effects_settings"), kdsdk::chunk_file::write_mode);
        // Declared after f and so destroyed before it: f's own destructor runs with the limit
        // lifted and must still not replace the old file. Four records of 1000 bytes fit below
        // 4096, a fifth cannot.
        file_size_limit limit(4096);
        const bytes value(1000, 7);
        int written = 0;
        while (written < 10 && f.write_chunk(2, value.data(), value.size())) ++written;
        EXPECT_EQ(written, 4) << "the fifth record passes 4096 bytes";
        int v = 3;
        EXPECT_FALSE(f.value(3, v)) << "after a failure no later record is written";
        EXPECT_FALSE(f.commit()) << "the failed save is not reported as a success";
    }
    EXPECT_EQ(read_bytes(dir.at("effects_settings")), old);
    // The target is the sole entry, so the failed save left no temporary file behind.
    EXPECT_EQ(tree(dir.root()), std::vector<std::string>{"effects_settings"});
}

TEST(WriteFailure, PackThatCannotWriteAnswers22AndKeepsTheOldPackage) {
    scratch_folder dir;
    bytes noise(300000);
    std::uint32_t x = 12345;
    // A fixed starting value gives the same noise each run. The top byte is taken because the low
    // bits of such a generator repeat quickly; noise hardly compresses, so the package far exceeds
    // the 65536 bytes allowed below.
    for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
    write_bytes(dir.folder("src") / "noise.bin", noise);
    write_bytes(dir.at("out.qxs"), text_bytes("the old package"));
    {
        file_size_limit limit(65536);
        EXPECT_EQ(kdsdk::kdpacker::pack_files(dir.path("src"), dir.path("out.qxs")),
                  kdsdk::kdpacker::result::stream_error);
    }
    EXPECT_EQ(read_bytes(dir.at("out.qxs")), text_bytes("the old package"));
    EXPECT_EQ(tree(dir.root()), (std::vector<std::string>{"out.qxs", "src/", "src/noise.bin"}));
}

TEST(WriteFailure, UnpackThatCannotWriteAnswers23AndLeavesTheDestinationAsItWas) {
    scratch_folder dir;
    bytes noise(300000);
    std::uint32_t x = 54321;
    for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
    write_bytes(dir.folder("src/sub") / "noise.bin", noise);
    write_bytes(dir.at("src/small"), text_bytes("small"));
    // Packing has to come before the limit, which holds for the whole process and would stop this
    // step too.
    ASSERT_EQ(kdsdk::kdpacker::pack_files(dir.path("src"), dir.path("out.qxs")), kdsdk::kdpacker::result::success);
    // Shares its name with a packed file, so an unpack that replaced files one by one before
    // failing would show up here.
    write_bytes(dir.folder("dest") / "small", text_bytes("the user's"));
    {
        file_size_limit limit(65536);
        EXPECT_EQ(kdsdk::kdpacker::unpack_files(dir.path("out.qxs"), dir.path("dest")),
                  kdsdk::kdpacker::result::output_write_failed);
    }
    EXPECT_EQ(tree(dir.at("dest")), std::vector<std::string>{"small"});
    EXPECT_EQ(read_bytes(dir.at("dest/small")), text_bytes("the user's"));
}
