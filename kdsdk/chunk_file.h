#pragma once
// The SDK's tagged-record file: an eight-byte header ("KDCHF", 0, 0, version 1) followed by
// records of a 32-bit tag (never 0), a 32-bit length and that many bytes, all little-endian,
// without padding. Records are read in place from a read-only mapping.
//
// Write mode builds the new file under a temporary name beside the target and moves it over
// the target on commit(), and only when every record was written: the file under the target
// name is always the complete old one or the complete new one. A writer destroyed without a
// commit commits then, with no one to hear the answer.
//
// Nothing throws out of this class; a file that is missing, short, has a foreign header or a
// record running past its end simply holds no (further) records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/mapped_file.h"

namespace kdsdk {

class atomic_file;

class chunk_file {
public:
    enum : int { read_mode = 0, write_mode = 1, measure_mode = 2 };

    chunk_file(const file_path& path, int mode);
    chunk_file(const chunk_file&) = delete;
    chunk_file& operator=(const chunk_file&) = delete;
    ~chunk_file();

    // Read mode: makes the next record current and answers its tag; 0 at the end, on a bad
    // header, on a record that does not fit in the file, and in the other modes.
    std::uint32_t read_next();

    // Write mode appends one record; measure mode adds its size. False when the record was
    // not written. A record the format cannot hold (tag 0, a length past 32 bits, a length
    // without bytes) is refused on its own; a write that fails on the disk also stops every
    // later record and leaves the target as it was. Read mode does nothing and answers false.
    bool write_chunk(std::uint32_t tag, const void* bytes, std::size_t length);

    // Write mode: writes the value as a record (an int as 4 little-endian bytes, a text as its
    // bytes) and answers whether it was written. Read mode: takes the last record of the tag
    // not yet taken and answers whether there was one that holds the value; afterwards the
    // current record is the one after the record taken.
    bool value(std::uint32_t tag, int& number);
    bool value(std::uint32_t tag, std::string& text);

    // Write mode: ends the writing and answers whether the new file now stands under the
    // target name. False, with the old file left as it was, when a record failed or the file
    // could not be moved into place. Records written after the commit are refused; a second
    // commit answers as the first did. The other modes answer false.
    bool commit();

    // The current record, valid until the next record operation.
    const std::uint8_t* data() const { return current_.data; }
    std::uint32_t length() const { return current_.length; }
    std::uint32_t tag() const { return current_.tag; }

    int mode() const { return mode_; }
    // Bytes of the file so far (in measure mode, of the file the writes would make).
    std::uint64_t size() const { return size_; }

private:
    static constexpr std::uint64_t header_size = 8;
    struct record {
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        std::uint32_t tag = 0;
        std::uint64_t next = header_size;  // where the record after this one starts
    };

    void check_header();
    std::optional<record> take(std::uint32_t tag);
    void make_current(const record& taken);
    bool finish_write();

    file_path path_;
    int mode_ = read_mode;
    bool header_valid_ = false;
    bool header_checked_ = false;
    std::uint8_t* base_ = nullptr;
    std::uint64_t size_ = 0;
    record current_;
    std::unordered_map<std::uint32_t, std::vector<record>> index_;
    mapped_file file_;
    std::unique_ptr<atomic_file> output_;  // write mode: the temporary file and its target
    bool write_failed_ = false;
    bool finished_ = false;  // write mode: committed or given up, no more records
    bool committed_ = false;
};

}  // namespace kdsdk
