/*
 * Reads, writes or measures a file of tagged records, as the mode given at construction decides.
 * All three modes go through a lazy header check before their first record. Reading walks the
 * mapping with read_next, and value picks records by tag through an index that a single read_next
 * walk fills. Writing maps the temporary file again for each record, one record longer, and commit
 * and the destructor share finish_write, which moves the result into place or discards it.
 * Measuring only adds up sizes.
 */
#include "kdsdk/chunk_file.h"

#include <cstring>
#include <limits>
#include <optional>

#include "kdsdk/atomic_file.h"

namespace kdsdk {

namespace {

constexpr std::uint8_t written_header[8] = {'K', 'D', 'C', 'H', 'F', 0, 0, 1};
// Files written by early versions of the SDK carry the letters in this order.
constexpr std::uint8_t legacy_header[8] = {'K', 'D', 'C', 'F', 'H', 0, 0, 1};

// Records are packed without alignment: every field goes through memcpy.
std::uint32_t load_u32(const std::uint8_t* at) {
    // Building the number from single bytes gives the same result on any host byte order: bytes 4,
    // 3, 2, 1 make 0x01020304.
    std::uint8_t b[4];
    std::memcpy(b, at, 4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

void store_u32(std::uint8_t* at, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    std::memcpy(at, b, 4);
}

}  // namespace

chunk_file::chunk_file(const file_path& path, int mode) : path_(path), mode_(mode) {
    if (mode_ == read_mode) {
        file_ = mapped_file(path_, false);
        base_ = file_.base();
        size_ = base_ ? file_.size() : 0;
    } else if (mode_ == write_mode) {
        output_ = std::make_unique<atomic_file>(path_);
        file_ = mapped_file(output_->temporary(), true, header_size, false, true);
        base_ = file_.base();
        if (base_ && file_.size() >= header_size) {
            // The size already counts the header, though its bytes are written later by
            // check_header, which the first write_chunk or finish_write calls.
            size_ = header_size;
        } else {
            base_ = nullptr;
            write_failed_ = true;
        }
    }
    // Measure mode leaves the disk alone.
}

chunk_file::~chunk_file() {
    if (mode_ == write_mode) finish_write();
    file_.close();
}

bool chunk_file::commit() { return mode_ == write_mode && finish_write(); }

void chunk_file::check_header() {
    // Set before any test, so a header that fails is not looked at again and header_valid_ stays
    // false.
    header_checked_ = true;
    current_ = record{};
    if (mode_ == measure_mode) {
        size_ = header_size;
        base_ = nullptr;
        header_valid_ = true;
        return;
    }
    if (!base_ || size_ < header_size) return;
    if (mode_ == write_mode) {
        std::memcpy(base_, written_header, sizeof written_header);
        header_valid_ = true;
    } else {
        header_valid_ = std::memcmp(base_, written_header, sizeof written_header) == 0 ||
                        std::memcmp(base_, legacy_header, sizeof legacy_header) == 0;
    }
}

std::uint32_t chunk_file::read_next() {
    if (mode_ != read_mode) return 0;
    if (!header_checked_) check_header();
    // Clearing keeps the position, so calls after the end keep answering 0.
    const std::uint64_t at = current_.next;
    current_ = record{};
    current_.next = at;
    if (!header_valid_ || !base_) return 0;
    // Every test subtracts from the size instead of adding to the offset: a forged length
    // near 4 GiB cannot wrap past the end.
    if (at >= size_ || size_ - at < 8) return 0;
    const std::uint32_t tag = load_u32(base_ + at);
    const std::uint32_t length = load_u32(base_ + at + 4);
    if (tag == 0 || size_ - at - 8 < length) return 0;
    // The next offset skips the 8 bytes of tag and length as well as the data: a 4-byte record at
    // offset 8 has its data at 16 and its successor at 20.
    current_ = record{base_ + at + 8, length, tag, at + 8 + length};
    return tag;
}

bool chunk_file::write_chunk(std::uint32_t tag, const void* bytes, std::size_t length) {
    if (mode_ == read_mode) return false;
    if (!header_checked_) check_header();
    if (length > std::numeric_limits<std::uint32_t>::max()) return false;
    if (mode_ == measure_mode) {
        size_ += std::uint64_t{length} + 8;
        return true;
    }
    // Tag 0 would read back as the end of the file and hide every later record.
    if (tag == 0 || (bytes == nullptr && length != 0)) return false;
    if (write_failed_ || !header_valid_ || finished_) return false;

    // The new record starts at the old end: with only the header present, a 4-byte value goes to
    // offset 8 and the file grows to 20 bytes.
    const std::uint64_t at = size_;
    const std::uint64_t grown = at + 8 + length;
    file_.close();
    // Pointers into the closed mapping are dead. Clearing base_ here means a failed remapping
    // leaves null behind, not a stale address.
    base_ = nullptr;
    file_ = mapped_file(output_->temporary(), true, grown);
    if (!file_.base() || file_.size() < grown) {
        // The file is now incomplete: it must never replace the target.
        file_.close();
        write_failed_ = true;
        return false;
    }
    base_ = file_.base();
    store_u32(base_ + at, tag);
    store_u32(base_ + at + 4, static_cast<std::uint32_t>(length));
    if (length != 0) std::memcpy(base_ + at + 8, bytes, length);
    // The size moves on only once tag, length and bytes are all in the mapping.
    size_ = grown;
    current_ = record{};
    current_.next = grown;
    return true;
}

std::optional<chunk_file::record> chunk_file::take(std::uint32_t tag) {
    // Records are pushed in file order, so the back of each list is the last one in the file: with
    // tag 7 at offsets 8 and 20, the first take answers 20 and the second 8. A used-up tag keeps
    // its empty list, so the index stays non-empty and is not built twice.
    if (index_.empty()) {
        while (const std::uint32_t t = read_next()) index_[t].push_back(current_);
    }
    auto it = index_.find(tag);
    if (it == index_.end() || it->second.empty()) return std::nullopt;
    const record taken = it->second.back();
    it->second.pop_back();
    return taken;
}

void chunk_file::make_current(const record& taken) {
    // read_next looks only at the next offset of the current record, so this step lands on the
    // record after the taken one, or leaves an empty record at the end.
    current_ = taken;
    read_next();
}

bool chunk_file::value(std::uint32_t tag, int& number) {
    if (mode_ != read_mode) {
        std::uint8_t bytes[4];
        store_u32(bytes, static_cast<std::uint32_t>(number));
        return write_chunk(tag, bytes, sizeof bytes);
    }
    const std::optional<record> taken = take(tag);
    // A record shorter than 4 bytes is refused but stays taken; a longer one gives its first 4
    // bytes.
    if (!taken || taken->length < 4) return false;
    number = static_cast<int>(load_u32(taken->data));
    make_current(*taken);
    return true;
}

bool chunk_file::value(std::uint32_t tag, std::string& text) {
    if (mode_ != read_mode) return write_chunk(tag, text.data(), text.size());
    const std::optional<record> taken = take(tag);
    if (!taken) return false;
    text.assign(reinterpret_cast<const char*>(taken->data), taken->length);
    make_current(*taken);
    return true;
}

bool chunk_file::finish_write() {
    // The destructor calls this again after a commit; the remembered answer keeps the file from
    // being moved or discarded twice.
    if (finished_) return committed_;
    finished_ = true;
    // A writer that wrote no record still leaves a valid, empty file.
    if (!header_checked_) check_header();
    // The mapping must go before the temporary file is moved or deleted, since Windows can refuse
    // both while a file is mapped.
    file_.close();
    base_ = nullptr;
    current_ = record{};
    if (!output_) return false;
    if (!write_failed_ && header_valid_)
        committed_ = output_->commit();
    else
        output_->discard();
    return committed_;
}

}  // namespace kdsdk
