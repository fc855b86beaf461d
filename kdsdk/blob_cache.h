#pragma once
// A persistent key-to-bytes store in two memory-mapped files: an index of fixed 200-byte
// slots (the data path + ".header") and a data file holding the values back to back. Values
// read or stored longest ago are evicted when the data would pass the index's byte limit.
// The files are only a cache: an index that does not check out is replaced by an empty one.
// Every public operation holds the cache's one mutex for its whole run.
//
// The data file stays mapped whole (mapped again when it grows), so a read is one copy.
// A store writes the value's bytes first and its slot last: the slot is the commit record,
// and a store cut off half-way leaves no slot over bytes that were never written.
// Recency is a use counter kept in each slot's last-used field. It continues from the
// largest value found in the index, so files that hold wall-clock times there (microseconds
// since 1970) keep their order, and no clock step can reorder the cache.

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kdsdk/detail/free_space.h"
#include "kdsdk/file_path.h"
#include "kdsdk/mapped_file.h"

namespace kdsdk {

// FNV-1a, 64 bits (offset basis 14695981039346656037, prime 1099511628211).
std::uint64_t fnv1a_64(std::string_view bytes);

class blob_cache {
public:
    enum state_type : int { failed = 0, cannot_open = 1, closed = 2, opened = 3, ready = 5 };

    // Index file layout, little-endian.
    static constexpr std::uint64_t header_size = 24;
    static constexpr std::uint64_t slot_size = 200;
    static constexpr std::uint64_t key_field_size = 148;
    static constexpr std::uint64_t initial_slots = 50;
    static constexpr std::uint64_t initial_index_size = header_size + initial_slots * slot_size;
    static constexpr std::uint64_t index_growth = 10 * slot_size;
    static constexpr std::uint64_t initial_data_size = 5ull << 20;
    static constexpr std::uint64_t data_growth = 10ull << 20;
    static constexpr std::uint64_t default_data_limit = 500ull << 20;
    // Largest limit taken from an index; a header asking for more is taken as damaged. It
    // keeps the data file below 4 GiB, where a file's size as get_file_info reports it (the
    // low 32 bits only) is still its whole size. The mapped file itself takes 64-bit sizes.
    static constexpr std::uint64_t max_data_limit = 4095ull << 20;
    // An index whose last-used values reach this is taken as damaged: past 2^53 a double no
    // longer holds every whole number, and the use counter could not count on.
    static constexpr double max_use_count = 9007199254740992.0;

    blob_cache() = default;
    blob_cache(const blob_cache&) = delete;
    blob_cache& operator=(const blob_cache&) = delete;
    // Releases both files without deleting them.
    ~blob_cache();

    // Only when closed: remembers the data path (the index is the data path + ".header").
    // The files are mapped on the first get or put.
    void open(const file_path& data_path);

    // A copy of the value stored under the key; empty when the key is empty, absent, or the
    // cache cannot be made ready. The bytes are copied under the lock: no view of the data
    // file outlives the call.
    std::vector<std::uint8_t> get(std::string_view key);
    // Stores the bytes under the key, replacing an older value. False, with nothing stored,
    // for an empty key, no bytes, a value larger than the data limit, or a cache that cannot
    // be made ready. Keys holding a zero byte are refused: the index keeps keys as
    // zero-terminated text.
    bool put(std::string_view key, const void* bytes, std::uint64_t size);

    // Unless closed: releases both files and the tables and becomes closed.
    void close();
    // Unless closed: closes, then deletes the index file and the data file.
    void clear();

    state_type state() const;

    // The key as kept in the index: its last 128 bytes followed by the decimal FNV-1a 64 of
    // the whole key (at most 148 bytes).
    static std::string stored_key(std::string_view key);

private:
    struct entry {
        std::string key;  // stored key
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        double last_used = 0;  // use counter
        double stored = 0;     // wall-clock time of the store, microseconds since 1970
        std::uint64_t slot = 0;
        std::list<entry*>::iterator recency;
    };
    struct key_hash {
        std::size_t operator()(const std::string& key) const { return static_cast<std::size_t>(fnv1a_64(key)); }
    };

    bool ensure_ready();
    bool map_files();
    bool start_over();
    bool load_index();
    void release();

    std::uint64_t slot_capacity() const;
    std::uint8_t* slot_at(std::uint64_t slot) const;
    void write_slot(const entry& e);
    void write_last_used(const entry& e);
    void add_entry(entry&& e, bool most_recent);
    void remove_entry(entry& e);
    std::uint64_t find_free_slot() const;
    void take_in_new_slots();
    bool grow_index();
    bool grow_data(std::uint64_t end);

    mutable std::mutex mutex_;
    state_type state_ = closed;
    file_path data_path_;
    file_path index_path_;
    mapped_file data_;
    mapped_file index_;
    std::unordered_map<std::string, entry, key_hash> entries_;
    std::map<std::uint64_t, entry*> by_offset_;  // live entries in ascending data offset
    std::list<entry*> recency_;                  // live entries, most recently used first
    free_space space_;                           // gaps between the live values
    std::set<std::uint64_t> free_slots_;         // free slots below slot_count_
    std::uint64_t slot_count_ = 0;               // as the index header holds it
    double last_use_ = 0;                        // the use counter's latest value
    std::uint64_t data_limit_ = default_data_limit;
};

}  // namespace kdsdk
