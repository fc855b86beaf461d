// Unpacking arbitrary bytes from a package file. Besides the sanitizers and the escape check,
// the answer must be the one the memory variant gives for the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_scratch.h"
#include "kdsdk/kdpacker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto package = qx_fuzz::scratch_root() / "package.qxs";
    qx_fuzz::write_file(package, data, size);
    auto dest = qx_fuzz::fresh_destination();
    const int from_file = static_cast<int>(
        kdsdk::kdpacker::unpack_files(kdsdk::file_path(package.native()), kdsdk::file_path(dest.native())));
    qx_fuzz::check_nothing_escaped("package.qxs");
    dest = qx_fuzz::fresh_destination();
    const int from_memory =
        static_cast<int>(kdsdk::kdpacker::unpack_files(data, size, kdsdk::file_path(dest.native())));
    if (from_file != from_memory) {
        std::fprintf(stderr, "file variant answered %d, memory variant %d\n", from_file, from_memory);
        std::abort();
    }
    return 0;
}
