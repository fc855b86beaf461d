#pragma once
// A persistent key-to-bytes store in two memory-mapped files: an index of fixed 200-byte
// slots (the data path + ".header") and a data file holding the values back to back. Values
// read or stored longest ago are evicted when the data would pass the index's byte limit.
// The files are only a cache: an index that does not check out is replaced by an empty one.
// Every public operation holds the cache's one mutex for its whole run.

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // Largest limit taken from an index: the data file must stay below 4 GiB, since the
    // mapped file sees only the low 32 bits of a file's size.
    static constexpr std::uint64_t max_data_limit = 4095ull << 20;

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
        double last_used = 0;
        double stored = 0;
        std::uint64_t slot = 0;
        std::list<entry*>::iterator recency;
    };
    struct key_hash {
        std::size_t operator()(const std::string& key) const {
            return static_cast<std::size_t>(fnv1a_64(key));
        }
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
    std::uint64_t find_place(std::uint64_t size) const;
    std::uint64_t find_free_slot() const;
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
    std::uint64_t data_limit_ = default_data_limit;
};

}  // namespace kdsdk
