#include "kdsdk/kdpacker.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/atomic_file.h"
#include "kdsdk/directory.h"
#include "kdsdk/files.h"
#include "kdsdk/text.h"

namespace kdsdk::kdpacker {

namespace {

constexpr std::uint32_t magic = 0x1A5E646B;  // "kd^\x1a"
constexpr std::size_t slice = 16384;
constexpr std::uint64_t limit32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t file_record_fixed = 32;  // every field of a file record but its name
constexpr int level = 9;

std::filesystem::path fs_path(const file_path& p) { return std::filesystem::path(p.native()); }

// ---- little-endian fields ---------------------------------------------------------------

std::uint32_t load_u32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

std::int64_t load_i64(const std::uint8_t* at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | at[i];
    return static_cast<std::int64_t>(v);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_i64(std::vector<std::uint8_t>& out, std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_name(std::vector<std::uint8_t>& out, const std::string& name) {
    put_u32(out, static_cast<std::uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

// ---- names ------------------------------------------------------------------------------

// Folder order is that of the UTF-16 code units of the names on every platform, so a
// package made on POSIX lists its folders as one made on Windows does.
std::u16string utf16_key(const std::string& utf8) {
    const std::wstring wide = utf8_to_wstring(utf8);
    std::u16string key;
    key.reserve(wide.size());
    for (wchar_t wc : wide) {
        const auto c = static_cast<std::uint32_t>(wc);
        if constexpr (sizeof(wchar_t) > 2) {
            if (c > 0xFFFF) {
                key.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                key.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                continue;
            }
        }
        key.push_back(static_cast<char16_t>(c));
    }
    return key;
}

std::string package_name(const file_path& relative) {
    std::string name = relative.to_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Windows opens a device, not a file, for these names whatever the folder and extension.
bool is_device_name(std::string_view component) {
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    static constexpr std::string_view fixed[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (std::string_view d : fixed)
        if (equals_ascii_nocase(base, d)) return true;
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
        (equals_ascii_nocase(base.substr(0, 3), "com") ||
         equals_ascii_nocase(base.substr(0, 3), "lpt")))
        return true;
    return false;
}

// Windows drops trailing dots and spaces, so ". ." or "..." can act as the parent folder.
bool is_parent_reference(std::string_view component) {
    if (component.find_first_not_of(". ") != std::string_view::npos) return false;
    return std::count(component.begin(), component.end(), '.') >= 2;
}

// A package name may only name something inside the destination: relative, no drive, stream
// or device, no way up. '/' counts as a separator too, as it does on both systems.
bool safe_name(std::string_view name) {
    if (name.empty()) return false;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return false;
    if (name.front() == '\\' || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view component = name.substr(start, end - start);
        if (is_parent_reference(component) || is_device_name(component)) return false;
        start = end + 1;
    }
    return true;
}

file_path destination_path(const file_path& destination, const std::string& name) {
    return destination.append(file_path(std::string_view(name)));
}

// ---- input of the unpacker ----------------------------------------------------------------

class package_source {
public:
    virtual ~package_source() = default;
    std::uint64_t size() const { return size_; }
    // Copies exactly count bytes from offset; the caller has checked the range.
    virtual bool read(std::uint64_t offset, void* out, std::size_t count) = 0;

protected:
    std::uint64_t size_ = 0;
};

class memory_source final : public package_source {
public:
    memory_source(const void* bytes, std::size_t count) : bytes_(static_cast<const std::uint8_t*>(bytes)) {
        size_ = bytes_ ? count : 0;
    }
    bool read(std::uint64_t offset, void* out, std::size_t count) override {
        if (offset > size_ || size_ - offset < count) return false;
        if (count) std::memcpy(out, bytes_ + offset, count);
        return true;
    }

private:
    const std::uint8_t* bytes_;
};

class file_source final : public package_source {
public:
    explicit file_source(const file_path& path) : in_(fs_path(path), std::ios::binary) {
        if (!in_) return;
        in_.seekg(0, std::ios::end);
        const std::streamoff end = in_.tellg();
        if (!in_ || end < 0) {
            in_.setstate(std::ios::failbit);
            return;
        }
        size_ = static_cast<std::uint64_t>(end);
        opened_ = true;
    }
    bool opened() const { return opened_; }
    bool read(std::uint64_t offset, void* out, std::size_t count) override {
        if (offset > size_ || size_ - offset < count) return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
        return in_ && static_cast<std::size_t>(in_.gcount()) == count;
    }

private:
    std::ifstream in_;
    bool opened_ = false;
};

// Walks the table. Each read checks the bytes left first, so a forged count or length fails
// at the record it claims instead of allocating or reading past the input.
class table_reader {
public:
    explicit table_reader(package_source& source) : source_(source) {}
    std::uint64_t left() const { return source_.size() - position_; }
    bool u32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!bytes(b, 4)) return false;
        v = load_u32(b);
        return true;
    }
    bool bytes(void* out, std::size_t count) {
        if (left() < count || !source_.read(position_, out, count)) return false;
        position_ += count;
        return true;
    }
    bool name(std::string& out) {
        std::uint32_t length = 0;
        if (!u32(length) || length > left()) return false;
        out.resize(length);
        return bytes(out.data(), length);
    }

private:
    package_source& source_;
    std::uint64_t position_ = 0;
};

struct file_record {
    std::string name;
    std::uint32_t size = 0;
    std::uint32_t packed_size = 0;
    std::uint32_t data_offset = 0;
    std::int64_t creation_time = 0;
    std::int64_t modification_time = 0;
};

bool read_file_record(table_reader& table, file_record& r) {
    std::uint32_t length = 0;
    if (!table.u32(length) || table.left() < std::uint64_t{length} + file_record_fixed - 4)
        return false;
    r.name.resize(length);
    std::uint8_t fixed[28];
    if (!table.bytes(r.name.data(), length) || !table.bytes(fixed, sizeof fixed)) return false;
    r.size = load_u32(fixed);
    r.packed_size = load_u32(fixed + 4);
    r.data_offset = load_u32(fixed + 8);
    r.creation_time = load_i64(fixed + 12);
    r.modification_time = load_i64(fixed + 20);
    return true;
}

struct inflater {
    z_stream z{};
    bool live = false;
    ~inflater() {
        if (live) inflateEnd(&z);
    }
};

int inflate_file(package_source& source, const file_record& r, std::ofstream& out) {
    inflater inf;
    if (inflateInit(&inf.z) != Z_OK) return zlib_init_failed;
    inf.live = true;
    std::vector<std::uint8_t> in(slice), buffer(slice);
    std::uint64_t position = r.data_offset;
    std::uint64_t remaining = r.packed_size;
    std::uint64_t written = 0;
    bool ended = false;
    while (!ended) {
        if (remaining == 0) return stream_truncated;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, slice));
        if (!source.read(position, in.data(), count)) return data_unreadable;
        position += count;
        remaining -= count;
        inf.z.next_in = in.data();
        inf.z.avail_in = static_cast<uInt>(count);
        do {
            inf.z.next_out = buffer.data();
            inf.z.avail_out = static_cast<uInt>(slice);
            const int rc = inflate(&inf.z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return stream_error;
            const std::size_t produced = slice - inf.z.avail_out;
            // The recorded size bounds the output: a forged stream cannot fill the disk.
            if (produced > r.size - written) return stream_error;
            written += produced;
            if (produced &&
                !out.write(reinterpret_cast<const char*>(buffer.data()),
                           static_cast<std::streamsize>(produced)))
                return output_write_failed;
            if (rc == Z_STREAM_END) ended = true;
        } while (inf.z.avail_out == 0 && !ended);
    }
    return written == r.size ? success : stream_truncated;
}

int unpack(package_source& source, const file_path& destination) {
    table_reader table(source);
    std::uint32_t value = 0;
    if (!table.u32(value) || value != magic) return bad_magic;

    std::uint32_t folder_count = 0;
    if (!table.u32(folder_count)) return bad_folder_record;
    std::string name;
    for (std::uint32_t i = 0; i < folder_count; ++i) {
        if (!table.name(name)) return bad_folder_record;
        if (!safe_name(name) || !make_dir(destination_path(destination, name)))
            return folder_unavailable;
    }

    std::uint32_t file_count = 0;
    if (!table.u32(file_count)) return bad_file_record;
    file_record r;
    for (std::uint32_t i = 0; i < file_count; ++i) {
        if (!read_file_record(table, r)) return bad_file_record;
        if (!safe_name(r.name)) return file_unavailable;
        const file_path target = destination_path(destination, r.name);
        if (r.packed_size != 0 && (r.data_offset > source.size() ||
                                   source.size() - r.data_offset < r.packed_size))
            return data_unreadable;
        std::ofstream out(fs_path(target), std::ios::binary | std::ios::trunc);
        if (!out) return file_unavailable;
        if (r.packed_size == 0) continue;  // an empty file, with the time of the unpack
        if (const int rc = inflate_file(source, r, out); rc != success) return rc;
        out.close();
        if (!out) return output_write_failed;
        set_file_dates(target, r.creation_time, r.modification_time);
    }
    return success;
}

// ---- packing ------------------------------------------------------------------------------

struct packed_file {
    file_path path;
    std::string name;
    std::int64_t creation_time = 0;
    std::int64_t modification_time = 0;
    std::uint64_t size = 0;
    std::uint64_t packed_size = 0;
    std::uint64_t data_offset = 0;
};

struct deflater {
    z_stream z{};
    bool live = false;
    ~deflater() {
        if (live) deflateEnd(&z);
    }
};

int deflate_file(packed_file& f, std::ofstream& out) {
    std::ifstream in(fs_path(f.path), std::ios::binary);
    if (!in) return file_unavailable;
    deflater def;
    if (deflateInit(&def.z, level) != Z_OK) return zlib_init_failed;
    def.live = true;
    std::vector<char> input(slice);
    std::vector<std::uint8_t> buffer(slice);
    for (;;) {
        in.read(input.data(), static_cast<std::streamsize>(slice));
        if (in.bad()) return data_unreadable;
        const auto got = static_cast<std::size_t>(in.gcount());
        const bool last = in.eof();
        f.size += got;
        if (f.size > limit32) return stream_error;
        def.z.next_in = reinterpret_cast<Bytef*>(input.data());
        def.z.avail_in = static_cast<uInt>(got);
        do {
            def.z.next_out = buffer.data();
            def.z.avail_out = static_cast<uInt>(slice);
            deflate(&def.z, last ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t produced = slice - def.z.avail_out;
            f.packed_size += produced;
            if (!out.write(reinterpret_cast<const char*>(buffer.data()),
                           static_cast<std::streamsize>(produced)))
                return stream_error;
        } while (def.z.avail_out == 0);
        if (last) break;
    }
    return f.packed_size > limit32 ? stream_error : success;
}

}  // namespace

int pack_files(const file_path& folder, const file_path& package) {
    // The walk comes first so that the package's own temporary file is never part of it.
    std::map<std::u16string, std::string> folders;
    std::vector<packed_file> files;
    for (const directory_entry& e : directory{folder, 1}) {
        const file_path parent = e.path.stem();
        if (!parent.empty()) {
            std::string name = package_name(parent);
            folders.emplace(utf16_key(name), std::move(name));
        }
        if (e.kind != 0) continue;
        packed_file f;
        f.path = folder.append(e.path);
        f.name = package_name(e.path);
        const file_info info = get_file_info(f.path);
        f.creation_time = info.creation_time;
        f.modification_time = info.modification_time;
        files.push_back(std::move(f));
    }

    std::uint64_t header_length = 12;
    for (const auto& [key, name] : folders) header_length += 4 + name.size();
    for (const packed_file& f : files) header_length += file_record_fixed + f.name.size();
    if (header_length > limit32) return stream_error;

    atomic_file output(package);
    std::ofstream out(fs_path(output.temporary()), std::ios::binary | std::ios::trunc);
    if (!out) return package_unavailable;
    // The header goes in last, when the sizes and offsets are known.
    const std::vector<char> room(static_cast<std::size_t>(header_length), 0);
    if (!out.write(room.data(), static_cast<std::streamsize>(room.size()))) return stream_error;

    std::uint64_t position = header_length;
    for (packed_file& f : files) {
        if (position > limit32) return stream_error;
        f.data_offset = position;
        if (const int rc = deflate_file(f, out); rc != success) return rc;
        position += f.packed_size;
    }

    std::vector<std::uint8_t> header;
    header.reserve(static_cast<std::size_t>(header_length));
    put_u32(header, magic);
    put_u32(header, static_cast<std::uint32_t>(folders.size()));
    for (const auto& [key, name] : folders) put_name(header, name);
    put_u32(header, static_cast<std::uint32_t>(files.size()));
    for (const packed_file& f : files) {
        put_name(header, f.name);
        put_u32(header, static_cast<std::uint32_t>(f.size));
        put_u32(header, static_cast<std::uint32_t>(f.packed_size));
        put_u32(header, static_cast<std::uint32_t>(f.data_offset));
        put_i64(header, f.creation_time);
        put_i64(header, f.modification_time);
    }
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.close();
    if (!out) return stream_error;
    return output.commit() ? success : package_unavailable;
}

int unpack_files(const file_path& package, const file_path& destination) {
    file_source source(package);
    if (!source.opened()) return package_unavailable;
    return unpack(source, destination);
}

int unpack_files(const void* bytes, std::size_t byte_count, const file_path& destination) {
    memory_source source(bytes, byte_count);
    return unpack(source, destination);
}

}  // namespace kdsdk::kdpacker
