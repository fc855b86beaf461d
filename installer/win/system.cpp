/*
 * Finds installed host versions in the registry and installs the plug-in and scripts carried as
 * resources into the folders chosen for them. Everything is indexed by slot: find_installations
 * returns one folder per slot, and install takes lists in the same order and reports through
 * status, stopping at the first slot that fails. Within a slot the plug-in is written before the
 * scripts. The labels belong to the object, and a search may change one of them.
 */
#include "installer/win/system.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwctype>
#include <utility>

#include "installer/win/plugin_write.h"
#include "kdsdk/files.h"
#include "kdsdk/kdpacker.h"
#include "kdsdk/text.h"

namespace installer {

namespace {

// The position is the slot index, so Other and Custom must stay at 11 and 12 (other_slot,
// custom_slot), and the order must agree with the slots in known_versions.
const char* const slot_labels[slot_count] = {
    "CS3", "CS4", "CS5", "CS55", "CS6", "CC", "CC2014", "CC2015", "CC2015.3", "CC2017", "CC2018", "Other", "Custom",
};

// Version keys of hosts the plug-in does not run in.
const wchar_t* const skipped_versions[] = {L"8.0", L"9.0", L"10.0", L"10.5", L"11"};

struct known_version {
    const wchar_t* key;
    int slot;
};
const known_version known_versions[] = {
    {L"12", 5}, {L"13", 6}, {L"13.5", 7}, {L"13.8", 8}, {L"14.0", 9}, {L"15.0", 10},
};

struct registry_key {
    HKEY handle = nullptr;
    registry_key() = default;
    registry_key(const registry_key&) = delete;
    registry_key& operator=(const registry_key&) = delete;
    ~registry_key() {
        if (handle) RegCloseKey(handle);
    }
};

// The slot a version key selects; -1 for versions that are left out.
int slot_for_version(const std::wstring& name) {
    // Names are compared whole: 13 gives slot 6, but 13.0 is in neither table and falls to Other,
    // as 16.0 does.
    for (const wchar_t* skipped : skipped_versions)
        if (name == skipped) return -1;
    for (const auto& known : known_versions)
        if (name == known.key) return known.slot;
    return other_slot;
}

// Adds to what an earlier call found: a slot is overwritten only by a key whose path could be
// read. Several unknown versions share the Other slot, where the last one enumerated supplies both
// folder and label.
void find_in_view(REGSAM access, std::vector<std::wstring>& folders, std::string& other_label) {
    registry_key versions;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Adobe\\After Effects", 0, access, &versions.handle) !=
        ERROR_SUCCESS)
        return;
    DWORD count = 0;
    if (RegQueryInfoKeyW(versions.handle, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0; index < count; ++index) {
        wchar_t name[256] = {};
        // Both input and output: the call replaces the capacity with the name's length, so it is
        // set afresh for each key.
        DWORD name_length = 256;
        if (RegEnumKeyExW(versions.handle, index, name, &name_length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            continue;
        wchar_t value[256] = {};
        // Counted in bytes, terminator included: 512 bytes hold at most 255 characters.
        DWORD bytes = sizeof(value);
        // Only a string that fits counts: a longer one was never read into the buffer.
        if (SHRegGetValueW(versions.handle, name, L"PluginInstallPath", SRRF_RT_REG_SZ, nullptr, value, &bytes) !=
            ERROR_SUCCESS)
            continue;
        const std::wstring version(name, name_length);
        const int slot = slot_for_version(version);
        if (slot < 0) continue;
        if (slot == other_slot) other_label = kdsdk::wstring_to_utf8(version);
        std::wstring folder(value);
        for (wchar_t& c : folder)
            if (c == L'/') c = L'\\';
        folders[slot] = std::move(folder);
    }
}

// A raw-data resource of the running executable; null when it is missing or cannot be had.
struct resource_bytes {
    const void* data = nullptr;
    DWORD size = 0;
    int failure = 0;
};

// The pointer leads into the loaded executable itself, so nobody frees it and it stays valid while
// the program runs.
resource_bytes find_resource(int id, int missing_code, int unloadable_code) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!found) return {nullptr, 0, missing_code};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(nullptr, found);
    if (!data || size == 0) return {nullptr, 0, unloadable_code};
    return {data, size, 0};
}

// Installs one slot; 0 on success, else its error code.
int install_slot(const std::wstring& plugin_folder, const std::wstring& script_folder, int resource_id) {
    if (!plugin_folder.empty()) {
        if (!detail::is_absolute_folder(plugin_folder)) return 40;
        // Plain concatenation, as the host's own folder text is kept: a trailing separator
        // gives a doubled one, which the system accepts.
        const std::wstring target_folder = plugin_folder + L"\\Keldane";
        // The result is not looked at: the folder may already exist, and if it could not be made,
        // creating the file in it fails with 40.
        CreateDirectoryW(target_folder.c_str(), nullptr);
        const resource_bytes plugin = find_resource(resource_id, 20, 30);
        if (plugin.failure) return plugin.failure;
        if (const int code = detail::write_plugin_file(target_folder + L"\\Quorix.aex", plugin.data, plugin.size))
            return code;
    }
    if (!script_folder.empty()) {
        if (!detail::is_absolute_folder(script_folder))
            return 100 + static_cast<int>(kdsdk::kdpacker::result::folder_unavailable);
        CreateDirectoryW(script_folder.c_str(), nullptr);
        const resource_bytes scripts = find_resource(scripts_resource, 60, 60);
        if (scripts.failure) return scripts.failure;
        const auto result = kdsdk::kdpacker::unpack_files(scripts.data, scripts.size, kdsdk::file_path(script_folder));
        // Packer results are shifted by 100, which keeps them apart from the plug-in's codes 20 to
        // 50 and from the 60 for a missing scripts package.
        if (result != kdsdk::kdpacker::result::success) return 100 + static_cast<int>(result);
    }
    return 0;
}

}  // namespace

namespace detail {

bool is_absolute_folder(const std::wstring& folder) {
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (folder.size() < 3) return false;
    const bool drive_path = std::iswalpha(folder[0]) && folder[1] == L':' && separator(folder[2]);
    return drive_path || (separator(folder[0]) && separator(folder[1]));
}

kdsdk::file_path maker_data_folder(const kdsdk::file_path& common_data) {
    if (!is_absolute_folder(common_data.native())) return {};
    return common_data.append(kdsdk::file_path("Keldane"));
}

}  // namespace detail

System::System() {
    for (int i = 0; i < slot_count; ++i) labels[i] = slot_labels[i];
}

std::vector<std::wstring> System::find_installations() {
    std::vector<std::wstring> folders(slot_count);
    std::string other_label;
    find_in_view(KEY_READ, folders, other_label);
    // A 32-bit build is shown the 32-bit view first; the hosts register in the 64-bit one.
    BOOL wow64 = FALSE;
    // The second search writes into the same lists, so a path from the 64-bit view replaces the
    // one found first.
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64)
        find_in_view(KEY_READ | KEY_WOW64_64KEY, folders, other_label);
    if (!other_label.empty()) labels[other_slot] = other_label;
    return folders;
}

void System::install(std::vector<std::wstring> plugin_folders, std::vector<std::wstring> script_folders,
                     bool custom_is_current) {
    done = false;
    plugin_folders.resize(slot_count);
    script_folders.resize(slot_count);
    for (int i = 0; i < slot_count; ++i) {
        if (plugin_folders[i].empty() && script_folders[i].empty()) continue;
        status[i] = status_running;
        // Slots 0 and 1 (CS3 and CS4) ask for the 32-bit resource, and so does Custom when the
        // flag is false.
        int resource_id = plugin_resource;
        if (i == custom_slot)
            resource_id = custom_is_current ? plugin_resource : plugin_resource_32bit;
        else if (i < 2)
            resource_id = plugin_resource_32bit;
        const int code = install_slot(plugin_folders[i], script_folders[i], resource_id);
        status[i] = code == 0 ? status_installed : code;
        if (code != 0) {
            done = true;
            return;
        }
    }
    // Reached only when no slot failed. Whether the folder could be made does not change a status.
    const kdsdk::file_path data_folder = detail::maker_data_folder(kdsdk::get_common_data_path());
    if (!data_folder.empty()) kdsdk::make_dir(data_folder);
    done = true;
}

}  // namespace installer
