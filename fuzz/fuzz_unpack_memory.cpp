// Unpacking arbitrary bytes from memory: nothing may be read outside the block (the
// sanitizers watch) and nothing may be written outside the destination.

#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "kdsdk/kdpacker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dest = qx_fuzz::fresh_destination();
    kdsdk::kdpacker::unpack_files(data, size, kdsdk::file_path(dest.native()));
    qx_fuzz::check_nothing_escaped();
    return 0;
}
