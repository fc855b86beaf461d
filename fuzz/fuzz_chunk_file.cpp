// The chunk-file reader on arbitrary bytes. Besides the sanitizers' checks: every record
// read_next hands out must be exactly the bytes at its place in the input, and writing the
// records back must reproduce the input's readable prefix.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "kdsdk/chunk_file.h"

namespace {

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "chunk file: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = qx_fuzz::scratch_root() / "input";
    const auto copy = qx_fuzz::scratch_root() / "copy";
    qx_fuzz::write_file(input, data, size);
    const kdsdk::file_path input_path(input.native()), copy_path(copy.native());

    std::size_t offset = 8;
    {
        kdsdk::chunk_file reader(input_path, kdsdk::chunk_file::read_mode);
        kdsdk::chunk_file writer(copy_path, kdsdk::chunk_file::write_mode);
        while (const std::uint32_t tag = reader.read_next()) {
            require(size >= offset + 8, "record header outside the input");
            require(tag == le32(data + offset), "tag differs from the input");
            require(reader.length() == le32(data + offset + 4), "length differs from the input");
            require(size - offset - 8 >= reader.length(), "record outside the input");
            require(reader.length() == 0 || std::memcmp(reader.data(), data + offset + 8, reader.length()) == 0,
                    "value differs from the input");
            require(writer.write_chunk(tag, reader.data(), reader.length()), "rewrite failed");
            offset += 8 + reader.length();
        }
    }
    const bool readable =
        size >= 8 && (std::memcmp(data, "KDCHF\0\0\1", 8) == 0 || std::memcmp(data, "KDCFH\0\0\1", 8) == 0);
    require(readable || offset == 8, "records read behind a foreign header");
    {
        std::ifstream in(copy, std::ios::binary);
        const std::vector<char> rewritten((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        require(rewritten.size() == offset, "the rewritten file has another size");
        require(std::memcmp(rewritten.data(), "KDCHF\0\0\1", 8) == 0, "rewritten header");
        require(std::memcmp(rewritten.data() + 8, data + 8, offset - 8) == 0,
                "the rewritten records differ from the input");
    }

    // Look-ups by tag over the same bytes: the first few tags, as int and as text.
    kdsdk::chunk_file lookups(input_path, kdsdk::chunk_file::read_mode);
    for (std::uint32_t tag = 1; tag <= 12; ++tag) {
        int number = 0;
        std::string text;
        while (lookups.value(tag, number)) {
        }
        lookups.value(tag, text);
    }
    return 0;
}
