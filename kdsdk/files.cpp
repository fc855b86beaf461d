#include "kdsdk/files.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "kdsdk/atomic_file.h"
#include "kdsdk/detail/files_platform.h"
#include "kdsdk/directory.h"

namespace kdsdk {

namespace {

std::array<file_path, 3>& folder_overrides() {
    static std::array<file_path, 3> overrides;
    return overrides;
}

file_path known_or_override(known_folder which, file_path (*system_query)()) {
    const file_path& forced = folder_overrides()[static_cast<std::size_t>(which)];
    return forced.empty() ? system_query() : forced;
}

bool is_dot_name(const file_path& name) {
    const path_string& n = name.native();
    return n == path_string(1, path_char('.')) || n == path_string(2, path_char('.'));
}

}  // namespace

bool make_dir(const file_path& path) {
    if (path.empty()) return false;
    // Parents are pushed above their child, made first, and the child is tried again.
    std::vector<file_path> pending{path};
    while (!pending.empty()) {
        const file_path& top = pending.back();
        switch (detail::make_one_dir(top)) {
        case detail::make_result::created: pending.pop_back(); break;
        case detail::make_result::exists:
            // An existing file in the way would otherwise be taken for a made parent, and
            // the child would fail with "missing parent" forever.
            if (!detail::is_folder(top)) return false;
            pending.pop_back();
            break;
        case detail::make_result::missing_parent: {
            file_path parent = top.stem();
            if (parent.empty() || pending.size() > 4096) return false;
            pending.push_back(std::move(parent));
            break;
        }
        case detail::make_result::failed: return false;
        }
    }
    return true;
}

bool remove_dir(const file_path& path) {
    if (path.empty()) return false;
    // A link or junction given as the folder is removed as a link: what it points at is not
    // ours to delete.
    if (detail::is_link(path)) return detail::remove_link(path);

    for (const directory_entry& entry : directory{path, 0}) {
        if (is_dot_name(entry.path)) continue;
        const file_path full = path.append(entry.path);
        if (entry.link) {
            detail::remove_link(full);
        } else if (entry.kind == 1) {
            remove_dir(full);
        } else {
            remove_file(full);
        }
    }
    if (!detail::remove_empty_dir(path)) return false;
    // Windows may keep a deleted folder visible while another process still holds a handle.
    for (int attempt = 0; attempt < 10 && get_file_info(path).exists; ++attempt) detail::sleep_ms(500);
    return true;
}

bool remove_file(const file_path& path) {
    if (path.empty()) return false;
    return detail::remove_link(path);
}

file_path make_fresh_dir(const file_path& parent, std::string_view prefix) {
    // Two calls in one process, even on two threads, never try the same name; a name left
    // by an earlier process with the same id is passed over, since only "created" counts.
    static std::atomic<unsigned long> next_serial{0};
    if (parent.empty() || !make_dir(parent)) return {};
    const std::string process = std::to_string(atomic_file_platform::process_id());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name(prefix);
        name += process;
        name += '-';
        name += std::to_string(next_serial.fetch_add(1, std::memory_order_relaxed));
        const file_path candidate = parent.append(file_path(name));
        switch (detail::make_one_dir(candidate)) {
        case detail::make_result::created: return candidate;
        case detail::make_result::exists: continue;
        default: return {};
        }
    }
    return {};
}

bool copy_file(const file_path& source, const file_path& target) {
    detail::unique_file in = detail::open_file(source, "rb");
    if (!in) return false;
    // Opening the target truncates it: copying a file onto itself would empty it.
    if (detail::same_file(source, target)) return true;
    detail::unique_file out = detail::open_file(target, "wb");
    if (!out) return false;

    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (got > 0 && std::fwrite(buffer.data(), 1, got, out.get()) != got) return false;
        if (got < buffer.size()) break;
    }
    if (std::ferror(in.get()) != 0) return false;
    if (std::fflush(out.get()) != 0 || std::ferror(out.get()) != 0) return false;
    // Closing can still report a write the system deferred.
    return std::fclose(out.release()) == 0;
}

void testing_override_known_folder(known_folder which, const file_path& path) {
    folder_overrides()[static_cast<std::size_t>(which)] = path;
}

file_path get_common_data_path() {
    return known_or_override(known_folder::common_data, detail::system_common_data_path);
}

file_path get_local_data_path() { return known_or_override(known_folder::local_data, detail::system_local_data_path); }

file_path get_documents_path() { return known_or_override(known_folder::documents, detail::system_documents_path); }

file_path get_registry_path(std::string_view value_name, std::string_view variable_name) {
    file_path found;
    if (detail::read_maker_registry_value(value_name, found) && !found.empty()) return found;
    if (detail::read_environment(variable_name, found) && !found.empty()) return found;
    return get_documents_path();
}

}  // namespace kdsdk
