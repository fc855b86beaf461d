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
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/atomic_file.h"
#include "kdsdk/detail/files_platform.h"
#include "kdsdk/directory.h"
#include "kdsdk/files.h"
#include "kdsdk/mapped_file.h"
#include "kdsdk/text.h"

namespace kdsdk::kdpacker {

using enum result;

namespace {

constexpr std::uint32_t magic = 0x1A5E646B;  // "kd^\x1a"
constexpr std::size_t slice = 16384;
constexpr std::uint64_t limit32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t file_record_fixed = 32;  // every field of a file record but its name
constexpr int level = 9;

std::filesystem::path fs_path(const file_path& p) { return std::filesystem::path(p.native()); }

// ---- little-endian fields ---------------------------------------------------------------

std::uint32_t load_u32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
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
std::u16string utf16_key(const std::string& utf8) { return utf8_to_utf16(utf8); }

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
        (equals_ascii_nocase(base.substr(0, 3), "com") || equals_ascii_nocase(base.substr(0, 3), "lpt")))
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
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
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

// The components of a package name that was found safe; empty ones (doubled or trailing
// separators) name nothing and are left out.
std::vector<std::string_view> components(std::string_view name) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        if (end > start) out.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// What one unpack has made so far, undone unless the whole package checked out. Files are
// written under temporary names beside their targets and moved into place only by commit;
// the folders the unpack had to make are remembered so that a failure can remove them again.
// Nothing is written through a link or junction found inside the destination: a user's
// folder may hold one that points anywhere.
class staged_unpack {
public:
    explicit staged_unpack(const file_path& destination) : destination_(destination) {}
    staged_unpack(const staged_unpack&) = delete;
    staged_unpack& operator=(const staged_unpack&) = delete;
    ~staged_unpack() {
        if (!committed_) roll_back();
    }

    // Makes the named folder and its missing parents; false when the name is refused or a
    // folder cannot be made.
    bool make_folder(std::string_view name) {
        if (!safe_name(name) || !make_destination()) return false;
        file_path at = destination_;
        for (std::string_view part : components(name)) {
            at = at.append(file_path(part));
            if (known_folders_.count(at.native())) continue;
            if (detail::is_link(at)) return false;
            switch (detail::make_one_dir(at)) {
            case detail::make_result::created: made_folders_.push_back(at); break;
            case detail::make_result::exists:
                if (!detail::is_folder(at)) return false;
                break;
            default: return false;
            }
            known_folders_.insert(at.native());
        }
        return true;
    }

    // The temporary file to write the named file into; null when the name is refused, passes
    // through a link, or names a folder or a link.
    const file_path* stage_file(std::string_view name) {
        if (!safe_name(name)) return nullptr;
        file_path at = destination_;
        const std::vector<std::string_view> parts = components(name);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            at = at.append(file_path(parts[i]));
            if (i + 1 == parts.size() || known_folders_.count(at.native())) continue;
            // A folder that is missing or a file fails later, when the temporary cannot be made.
            const detail::entry_kind kind = detail::kind_of(at);
            if (kind == detail::entry_kind::link) return nullptr;
            if (kind == detail::entry_kind::folder) known_folders_.insert(at.native());
        }
        const detail::entry_kind kind = detail::kind_of(at);
        if (kind == detail::entry_kind::link || kind == detail::entry_kind::folder) return nullptr;
        pending_file f;
        f.existed = kind == detail::entry_kind::file;
        f.output = std::make_unique<atomic_file>(at);
        files_.push_back(std::move(f));
        return &files_.back().output->temporary();
    }

    // Moves every staged file into place, in table order (so the last of two records with one
    // name wins); false when one of the moves failed, and the destructor undoes what it can.
    // No file is forced to the disk: the old unpack never was, and a flush per file would
    // cost several times the unpack itself.
    bool commit() {
        for (pending_file& f : files_) {
            if (!f.output->commit(atomic_file::durability::system_cached)) return false;
        }
        committed_ = true;
        return true;
    }

private:
    struct pending_file {
        std::unique_ptr<atomic_file> output;
        bool existed = false;  // a file of that name was there before the unpack
    };

    // The destination itself may be a link (the user's choice); only what is inside it is
    // checked. Missing, it is made with its missing parents, and those count as made here.
    bool make_destination() {
        if (destination_checked_) return true;
        std::vector<file_path> missing;
        for (file_path at = destination_; !at.empty() && !get_file_info(at).exists; at = at.stem())
            missing.push_back(at);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            const detail::make_result made = detail::make_one_dir(*it);
            if (made == detail::make_result::created)
                made_folders_.push_back(*it);
            else if (made != detail::make_result::exists || !detail::is_folder(*it))
                return false;
        }
        if (!detail::is_folder(destination_)) return false;
        destination_checked_ = true;
        return true;
    }

    void roll_back() {
        for (pending_file& f : files_) {
            if (f.output->committed()) {
                // Moved into place before a later move failed: a file the unpack created goes
                // again; one it replaced cannot be brought back and keeps the new bytes.
                if (!f.existed) remove_file(f.output->target());
            } else {
                f.output->discard();
            }
        }
        // Children were made after their parents; only folders left empty are removed, so
        // nothing another program put there meanwhile is lost.
        for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) detail::remove_empty_dir(*it);
    }

    file_path destination_;
    bool destination_checked_ = false;
    // Folders inside the destination found to be folders and not links, or made here: the
    // files of a package mostly share a few, which need not be looked at again for each.
    std::set<path_string> known_folders_;
    std::vector<file_path> made_folders_;
    std::vector<pending_file> files_;
    bool committed_ = false;
};

// ---- input of the unpacker ----------------------------------------------------------------

// The whole package as bytes: the caller's memory, or the package file mapped whole, so the
// table is read and the streams are inflated in place instead of through many small reads.
struct package_bytes {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
};

// Walks the table. Each read checks the bytes left first, so a forged count or length fails
// at the record it claims instead of allocating or reading past the input.
class table_reader {
public:
    explicit table_reader(package_bytes source) : source_(source) {}
    std::uint64_t left() const { return source_.size - position_; }
    bool u32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!bytes(b, 4)) return false;
        v = load_u32(b);
        return true;
    }
    bool bytes(void* out, std::size_t count) {
        if (left() < count) return false;
        if (count) std::memcpy(out, source_.data + position_, count);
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
    package_bytes source_;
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
    if (!table.u32(length) || table.left() < std::uint64_t{length} + file_record_fixed - 4) return false;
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

// Output goes to the file in pieces this large: a few writes for the largest files of a
// settings package instead of one per 16 KiB.
constexpr std::size_t output_piece = 256 * 1024;

// Inflates one stream whose range the caller has checked into out; buffer holds
// output_piece bytes.
result inflate_file(const std::uint8_t* stream, const file_record& r, std::FILE* out, std::uint8_t* buffer) {
    inflater inf;
    if (inflateInit(&inf.z) != Z_OK) return zlib_init_failed;
    inf.live = true;
    inf.z.next_in = const_cast<Bytef*>(stream);
    inf.z.avail_in = static_cast<uInt>(r.packed_size);
    std::uint64_t written = 0;
    for (;;) {
        inf.z.next_out = buffer;
        inf.z.avail_out = static_cast<uInt>(output_piece);
        const int rc = inflate(&inf.z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return stream_error;
        const std::size_t produced = output_piece - inf.z.avail_out;
        // The recorded size bounds the output: a forged stream cannot fill the disk.
        if (produced > r.size - written) return stream_error;
        written += produced;
        if (produced && std::fwrite(buffer, 1, produced, out) != produced) return output_write_failed;
        if (rc == Z_STREAM_END) break;
        // Room left over means the input ran out before the stream's end.
        if (inf.z.avail_out != 0) return stream_truncated;
    }
    return written == r.size ? success : stream_truncated;
}

result unpack(package_bytes source, const file_path& destination) {
    table_reader table(source);
    std::uint32_t value = 0;
    if (!table.u32(value) || value != magic) return bad_magic;

    staged_unpack staged(destination);
    std::uint32_t folder_count = 0;
    if (!table.u32(folder_count)) return bad_folder_record;
    std::string name;
    for (std::uint32_t i = 0; i < folder_count; ++i) {
        if (!table.name(name)) return bad_folder_record;
        if (!staged.make_folder(name)) return folder_unavailable;
    }

    std::uint32_t file_count = 0;
    if (!table.u32(file_count)) return bad_file_record;
    file_record r;
    std::unique_ptr<std::uint8_t[]> buffer;
    for (std::uint32_t i = 0; i < file_count; ++i) {
        if (!read_file_record(table, r)) return bad_file_record;
        const file_path* temporary = staged.stage_file(r.name);
        if (!temporary) return file_unavailable;
        if (r.packed_size != 0 && (r.data_offset > source.size || source.size - r.data_offset < r.packed_size))
            return data_unreadable;
        detail::unique_file out = detail::open_file(*temporary, "wb");
        if (!out) return file_unavailable;
        if (r.packed_size == 0) continue;  // an empty file, with the time of the unpack
        // Whole pieces go straight to the file; a buffer of the C library's own would only
        // copy them once more.
        std::setvbuf(out.get(), nullptr, _IONBF, 0);
        if (!buffer) buffer.reset(new std::uint8_t[output_piece]);
        if (const result rc = inflate_file(source.data + r.data_offset, r, out.get(), buffer.get()); rc != success)
            return rc;
        if (std::fclose(out.release()) != 0) return output_write_failed;
        // Moving the file into place keeps its times.
        set_file_dates(*temporary, r.creation_time, r.modification_time);
    }
    return staged.commit() ? success : output_write_failed;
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

result deflate_file(packed_file& f, std::ofstream& out) {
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
            if (!out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(produced)))
                return stream_error;
        } while (def.z.avail_out == 0);
        if (last) break;
    }
    return f.packed_size > limit32 ? stream_error : success;
}

}  // namespace

result pack_files(const file_path& folder, const file_path& package) {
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
        if (const result rc = deflate_file(f, out); rc != success) return rc;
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

result unpack_files(const file_path& package, const file_path& destination) {
    const mapped_file mapping = mapped_file::open_read_only(package);
    if (mapping.base() != nullptr) return unpack({mapping.base(), mapping.size()}, destination);
    // An empty file cannot be mapped; it is simply not a package.
    if (detail::kind_of(package) == detail::entry_kind::file && get_file_info(package).size == 0)
        return unpack({}, destination);
    return package_unavailable;
}

result unpack_files(const void* bytes, std::size_t byte_count, const file_path& destination) {
    if (bytes == nullptr) byte_count = 0;
    return unpack({static_cast<const std::uint8_t*>(bytes), byte_count}, destination);
}

}  // namespace kdsdk::kdpacker
