/*
 * Keeps byte values under string keys in two memory-mapped files: an index with a header and
 * fixed-size slots, and a data file with the values' bytes. Opening only records the paths; the
 * first get or put maps the files and loads the index, or starts an empty cache when the index
 * does not hold up. In memory the entries, their order by offset, their recency list, the used
 * space and the free slots mirror the index and have to change together, which add_entry and
 * remove_entry see to. A put evicts the least recently used entries until its value fits under the
 * data limit. The calls from outside take the mutex and the helpers rely on it being held.
 */
#include "kdsdk/blob_cache.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "kdsdk/files.h"

namespace kdsdk {

namespace {

constexpr char magic[8] = {'K', 'D', 'M', 'P', 'C', 0, 0, 0};
constexpr std::size_t limit_at = 8;
constexpr std::size_t count_at = 16;

// Entry fields.
constexpr std::size_t offset_at = 152;
constexpr std::size_t size_at = 160;
constexpr std::size_t last_used_at = 168;
constexpr std::size_t stored_at = 176;
constexpr std::size_t slot_at_field = 184;
constexpr std::size_t in_use_at = 192;
// A stored key of the greatest length ends in the first reserved byte after the key field.
constexpr std::size_t key_scan = blob_cache::key_field_size + 1;

// A stored key is at most 148 bytes long: this tail plus the up to 20 decimal digits of a 64-bit
// hash.
constexpr std::size_t stored_key_tail = 128;

// Assembles the number lowest byte first, so the files do not depend on the machine's byte order
// or on alignment: the bytes 1, 2 and six zeros give 1 + 2 x 256 = 513.
std::uint64_t read64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

std::uint32_t read32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void write64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void write32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

double read_double(const std::uint8_t* p) { return std::bit_cast<double>(read64(p)); }
void write_double(std::uint8_t* p, double v) { write64(p, std::bit_cast<std::uint64_t>(v)); }

// Wall-clock time, so it stays comparable between runs. Present-day values lie far below 2^53,
// hence a double holds them to the microsecond.
double now_microseconds() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

bool exists_with_content(const file_path& path) {
    const file_info info = get_file_info(path);
    return info.exists && info.size > 0;
}

}  // namespace

std::uint64_t fnv1a_64(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // The cast keeps bytes of 128 and above from being sign-extended where char is signed. The
        // hash becomes part of the keys on disk, so another result here would leave existing
        // entries unfindable.
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string blob_cache::stored_key(std::string_view key) {
    // Keeps the last 128 bytes and adds the hash of the whole key, so long keys that differ only
    // near their start still get different names. Of a 200-byte key, bytes 72 to 199 are kept.
    std::string out(key.size() > stored_key_tail ? key.substr(key.size() - stored_key_tail) : key);
    out += std::to_string(fnv1a_64(key));
    return out;
}

blob_cache::~blob_cache() { release(); }

void blob_cache::open(const file_path& data_path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second open is ignored, even with another path, until close or clear has run. That holds
    // after a failure too.
    if (state_ != closed) {
        return;
    }
    data_path_ = data_path;
    path_string index = data_path.native();
    for (const char c : std::string_view(".header")) {
        index.push_back(static_cast<path_char>(c));
    }
    // Taken as it is: the data path's own separators are already the system's.
    index_path_ = file_path::from_native(std::move(index));
    state_ = opened;
}

blob_cache::state_type blob_cache::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

void blob_cache::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == closed) {
        return;
    }
    // The files stay on disk, so a later open finds the same entries. Closing is also the way out
    // of the failed and cannot_open states.
    release();
    state_ = closed;
}

void blob_cache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == closed) {
        return;
    }
    // The mappings go before the files are removed, since Windows refuses to delete a file that is
    // still mapped.
    release();
    state_ = closed;
    remove_file(index_path_);
    remove_file(data_path_);
}

std::vector<std::uint8_t> blob_cache::get(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A zero byte is refused because load_index takes the first zero in a slot as the end of its
    // key. Bad keys are turned away before ensure_ready, so they do not touch the disk.
    if (key.empty() || key.find('\0') != std::string_view::npos || !ensure_ready()) {
        return {};
    }
    const auto it = entries_.find(stored_key(key));
    if (it == entries_.end()) {
        return {};
    }
    entry& e = it->second;
    // Loading and storing keep every value inside the mapped file.
    const std::uint8_t* value = data_.base() + e.offset;
    // Copied while the lock is held: a later put may evict the value or remap the file, and a
    // pointer into it would then be stale. An empty result can only mean a miss, as put refuses
    // values of size 0.
    std::vector<std::uint8_t> out(value, value + e.size);
    e.last_used = ++last_use_;
    write_last_used(e);
    // Splicing relinks the existing node, so the iterator kept in the entry stays valid.
    recency_.splice(recency_.begin(), recency_, e.recency);
    return out;
}

bool blob_cache::put(std::string_view key, const void* bytes, std::uint64_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (key.empty() || key.find('\0') != std::string_view::npos || bytes == nullptr || size == 0 || !ensure_ready()) {
        return false;
    }
    std::string skey = stored_key(key);
    if (const auto it = entries_.find(skey); it != entries_.end()) {
        // The old value goes first, so its space and slot can serve the new one. From here on, a
        // false result means the key has no value at all.
        remove_entry(it->second);
    }
    // Checked before any eviction: a value that can never fit would otherwise empty the
    // cache and still find no place.
    if (size > data_limit_) {
        return false;
    }

    // With no slot free this is slot_count_, one past the last. The choice outlives the evictions
    // below, because they only add free slots.
    const std::uint64_t slot = find_free_slot();
    std::uint64_t place = space_.first_fit(size);
    // With a limit of 100 and a size of 30, a place of 80 would end at 110, so the oldest entry
    // goes and the search runs again. An empty recency list ends the loop.
    while (place + size > data_limit_ && !recency_.empty()) {
        remove_entry(*recency_.back());
        place = space_.first_fit(size);
    }

    // Growing closes and reopens a mapping, so base pointers taken earlier are stale afterwards.
    // After a failed growth a mapping may be gone, which is why the whole cache is released.
    if ((slot >= slot_capacity() && !grow_index()) || (place + size > data_.size() && !grow_data(place + size))) {
        release();
        state_ = failed;
        return false;
    }
    // Has to come before write_slot: it zeroes the slots it takes in, the chosen one possibly
    // among them.
    take_in_new_slots();

    // The bytes first, the slot last: until the slot is written no entry names the bytes,
    // and every slot that named them before was cleared above.
    std::memcpy(data_.base() + place, bytes, static_cast<std::size_t>(size));
    entry e;
    e.key = std::move(skey);
    e.offset = place;
    e.size = size;
    e.last_used = ++last_use_;
    e.stored = now_microseconds();
    e.slot = slot;
    write_slot(e);
    space_.take(place, size);
    add_entry(std::move(e), true);
    return true;
}

// Does its work only in the opened state; after failed or cannot_open it answers false at once,
// without trying the files again. An index that maps but does not load costs both files, while
// cannot_open leaves them alone.
bool blob_cache::ensure_ready() {
    switch (state_) {
    case ready: return true;
    case opened: break;
    default: return false;
    }
    if (map_files() && load_index()) {
        state_ = ready;
        return true;
    }
    if (state_ == cannot_open) {
        return false;
    }
    if (start_over()) {
        state_ = ready;
        return true;
    }
    release();
    state_ = failed;
    return false;
}

bool blob_cache::map_files() {
    index_ = mapped_file::open_writable(index_path_);
    data_ = mapped_file::open_writable(data_path_);
    const bool index_ok = index_.base() != nullptr;
    const bool data_ok = data_.base() != nullptr;
    if (index_ok && data_ok) {
        return true;
    }
    release();
    // A missing or empty file (the writable open has just created it) is replaced by a fresh
    // cache. One that holds bytes yet cannot be mapped is locked by another process or out of
    // reach: it is left alone.
    if ((!index_ok && exists_with_content(index_path_)) || (!data_ok && exists_with_content(data_path_))) {
        state_ = cannot_open;
    }
    return false;
}

bool blob_cache::start_over() {
    release();
    remove_file(index_path_);
    remove_file(data_path_);
    index_ = mapped_file::create_zeroed(index_path_, initial_index_size);
    if (index_.base() == nullptr || index_.size() < initial_index_size) {
        return false;
    }
    data_ = mapped_file::create_zeroed(data_path_, initial_data_size);
    if (data_.base() == nullptr || data_.size() < initial_data_size) {
        return false;
    }
    std::uint8_t* base = index_.base();
    std::memset(base, 0, static_cast<std::size_t>(initial_index_size));
    std::memcpy(base, magic, sizeof magic);
    write64(base + limit_at, default_data_limit);
    write64(base + count_at, initial_slots);
    // Loading the header just written fills the in-memory state the same way as for an existing
    // cache, with all slots free.
    return load_index();
}

// Collects entries and free slots in locals and checks them first. One bad slot rejects the whole
// index, and the caller decides what follows.
bool blob_cache::load_index() {
    const std::uint8_t* base = index_.base();
    const std::uint64_t size = index_.size();
    if (base == nullptr || size < header_size || std::memcmp(base, magic, sizeof magic) != 0) {
        return false;
    }
    const std::uint64_t limit = read64(base + limit_at);
    const std::uint64_t count = read64(base + count_at);
    // Compared by division: count x 200 may not fit in 64 bits.
    if (limit == 0 || limit > max_data_limit || count > (size - header_size) / slot_size) {
        return false;
    }
    const std::uint64_t data_size = data_.size();

    std::vector<entry> loaded;
    std::set<std::uint64_t> free_slots;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* s = slot_at(i);
        if (read32(s + in_use_at) == 0) {
            // The indices come in ascending order, so the hint at the end makes each insertion
            // constant time.
            free_slots.insert(free_slots.end(), i);
            continue;
        }
        const void* end = std::memchr(s, 0, key_scan);
        entry e;
        e.offset = read64(s + offset_at);
        e.size = read64(s + size_at);
        e.last_used = read_double(s + last_used_at);
        e.stored = read_double(s + stored_at);
        e.slot = i;
        // The end is checked by subtraction, since offset + size could wrap: with 1000 bytes of
        // data, offset 900 and size 200 fail as 200 > 100. Non-finite use counts are refused
        // because a NaN would break the ordering the sort below needs.
        if (end == nullptr || end == s || e.size == 0 || e.offset > data_size || e.size > data_size - e.offset ||
            read64(s + slot_at_field) != i || !std::isfinite(e.last_used) || e.last_used >= max_use_count ||
            !std::isfinite(e.stored)) {
            return false;
        }
        e.key.assign(reinterpret_cast<const char*>(s),
                     static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - s));
        loaded.push_back(std::move(e));
    }

    // Newest first, because add_entry then appends each one and the list ends with the first to
    // evict. Equal counts keep their slot order.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const entry& a, const entry& b) { return a.last_used > b.last_used; });
    const auto reject = [this] {
        entries_.clear();
        by_offset_.clear();
        recency_.clear();
        space_.clear();
        return false;
    };
    for (entry& e : loaded) {
        // Two slots under one key, or two values sharing bytes, would let one store
        // overwrite another's value: such an index is not trusted.
        if (entries_.count(e.key) != 0 || by_offset_.count(e.offset) != 0) {
            return reject();
        }
        add_entry(std::move(e), false);
    }
    std::uint64_t previous_end = 0;
    for (const auto& [offset, e] : by_offset_) {
        // Walks the values by ascending offset, so comparing neighbours finds any overlap: one at
        // 0 of size 50 followed by one at 40 is rejected, as 40 < 50.
        if (offset < previous_end) {
            return reject();
        }
        previous_end = offset + e->size;
        space_.take(offset, e->size);
    }
    // Sorted newest first: the front holds the largest value in use.
    last_use_ = recency_.empty() ? 0 : std::max(0.0, recency_.front()->last_used);
    free_slots_ = std::move(free_slots);
    slot_count_ = count;
    data_limit_ = limit;
    return true;
}

// Drops the mappings and everything derived from them, and can be called again with nothing
// mapped. It leaves state_ to the caller.
void blob_cache::release() {
    data_.close();
    index_.close();
    entries_.clear();
    by_offset_.clear();
    recency_.clear();
    space_.clear();
    free_slots_.clear();
    slot_count_ = 0;
    last_use_ = 0;
    data_limit_ = default_data_limit;
}

std::uint64_t blob_cache::slot_capacity() const {
    return index_.size() < header_size ? 0 : (index_.size() - header_size) / slot_size;
}

// Does no range check: the slot has to be below slot_capacity(), and the pointer lasts only until
// the index is remapped or closed.
std::uint8_t* blob_cache::slot_at(std::uint64_t slot) const { return index_.base() + header_size + slot * slot_size; }

void blob_cache::write_slot(const entry& e) {
    std::uint8_t* s = slot_at(e.slot);
    // Zeroing first clears the in-use mark and gives a shorter key its terminating zero.
    std::memset(s, 0, slot_size);
    std::memcpy(s, e.key.data(), std::min<std::size_t>(e.key.size(), key_field_size));
    write64(s + offset_at, e.offset);
    write64(s + size_at, e.size);
    write_double(s + last_used_at, e.last_used);
    write_double(s + stored_at, e.stored);
    write64(s + slot_at_field, e.slot);
    // Marked in use last, once the rest of the slot is whole.
    write32(s + in_use_at, 1);
}

void blob_cache::write_last_used(const entry& e) { write_double(slot_at(e.slot) + last_used_at, e.last_used); }

void blob_cache::add_entry(entry&& e, bool most_recent) {
    // The key must not be present yet, which put and load_index make sure of. The other containers
    // point at the element inside entries_, so they are filled from there and not from the
    // argument.
    const auto [it, inserted] = entries_.emplace(e.key, std::move(e));
    entry* p = &it->second;
    by_offset_[p->offset] = p;
    free_slots_.erase(p->slot);
    if (most_recent) {
        recency_.push_front(p);
        p->recency = recency_.begin();
    } else {
        recency_.push_back(p);
        p->recency = std::prev(recency_.end());
    }
}

void blob_cache::remove_entry(entry& e) {
    // Clearing the slot comes first, so the index no longer names the bytes once their space is
    // given back.
    if (e.slot < slot_capacity()) {
        std::memset(slot_at(e.slot), 0, slot_size);
    }
    if (e.slot < slot_count_) {
        free_slots_.insert(e.slot);
    }
    space_.give_back(e.offset, e.size);
    by_offset_.erase(e.offset);
    recency_.erase(e.recency);
    // Last, because e lives inside this element and its fields are needed by the steps above.
    entries_.erase(entries_.find(e.key));
}

// The set is ordered, so the lowest free slot is reused before the index has to grow.
std::uint64_t blob_cache::find_free_slot() const { return free_slots_.empty() ? slot_count_ : *free_slots_.begin(); }

// The header's count covers every slot the index file holds. Slots it takes in may hold
// leftovers never loaded as entries: they are cleared first.
void blob_cache::take_in_new_slots() {
    const std::uint64_t new_count = slot_capacity();
    if (new_count <= slot_count_) {
        return;
    }
    std::memset(slot_at(slot_count_), 0, static_cast<std::size_t>((new_count - slot_count_) * slot_size));
    for (std::uint64_t i = slot_count_; i < new_count; ++i) {
        free_slots_.insert(free_slots_.end(), i);
    }
    slot_count_ = new_count;
    // Written after the clearing, so the header does not count slots that still hold leftovers.
    // Going from 10 slots to 15, slots 10 to 14 are zeroed first.
    write64(index_.base() + count_at, new_count);
}

bool blob_cache::grow_index() {
    const std::uint64_t size = index_.size() + index_growth;
    // The file is opened shared for reading only: the old handle must go before the new.
    index_.close();
    index_ = mapped_file::open_writable(index_path_, size);
    return index_.base() != nullptr && index_.size() >= size;
}

bool blob_cache::grow_data(std::uint64_t end) {
    const std::uint64_t size = data_.size();
    // Rounds up to whole growth steps and needs end > size, or the unsigned difference would wrap.
    // With steps of 100, a size of 1000 and an end of 1150, (150 + 99) / 100 gives 2 steps and a
    // target of 1200.
    const std::uint64_t steps = (end - size + data_growth - 1) / data_growth;
    const std::uint64_t target = size + steps * data_growth;
    data_.close();
    data_ = mapped_file::open_writable(data_path_, target);
    return data_.base() != nullptr && data_.size() >= target;
}

}  // namespace kdsdk
