/*
 * Finds installed hosts and installs into them, with the slot number as the common index of
 * folders, labels and status codes. The search fills some slots from application bundles and the
 * others from the preference file. An install job asks for administrator rights once and takes the
 * slots in ascending order. A target path is first cleaned as text, then walked through the
 * session to rule out links, and only then handed to the command-line tools. The first code other
 * than installed ends the job.
 */
#include "installer/mac/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "kdsdk/kdpacker.h"

namespace installer {

namespace {

// The position is the slot number: "CC" is 5, "CC2014" is 6, and the last two must stay at
// other_slot and custom_slot.
const char* const slot_labels[slot_count] = {
    "CS3", "CS4", "CS5", "CS55", "CS6", "CC", "CC2014", "CC2015", "CC2015.3", "CC2017", "CC2018", "Other", "Custom",
};

const char* const host_signature = "FXTC";
const char* const plugin_folder_name = "Plug-ins";
const char* const maker_folder = "Keldane";
const char* const plugin_bundle_name = "Quorix.plugin";
const char* const scripts_prefix = "keldane_scripts_";

// Full paths, so that no search path decides which program runs with administrator rights.
const std::string mkdir_tool = "/bin/mkdir";
const std::string chmod_tool = "/bin/chmod";
const std::string rm_tool = "/bin/rm";
const std::string ditto_tool = "/usr/bin/ditto";

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string joined(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

// A folder the tools may create or replace: nothing there yet, or a real folder.
bool is_missing_or_folder(entry_kind kind) { return kind == entry_kind::missing || kind == entry_kind::directory; }

// What a checked folder names when no link is followed on the way to it: every folder that
// leads to it must be a real folder (a link anywhere would carry root's tools elsewhere);
// answers `other` when one is not.
entry_kind walk_without_links(privileged_session& session, const std::string& folder) {
    // For "/a/b" this inspects "/a", then "/a/b"; the search starts at index 1, so the root itself
    // is not inspected. The folder should come from checked_folder, since a trailing separator
    // would put a path ending in "/" before inspect.
    std::size_t end = 0;
    while (end != std::string::npos) {
        end = folder.find('/', end + 1);
        const entry_kind kind = session.inspect(folder.substr(0, end));
        // Some folder on the way is absent, not necessarily the last one, so a caller that creates
        // the folder may still lack its parent.
        if (kind == entry_kind::missing) return entry_kind::missing;
        if (kind != entry_kind::directory) return entry_kind::other;
    }
    return entry_kind::directory;
}

}  // namespace

const plist_node* plist_node::find(std::string_view key) const {
    if (kind != dictionary) return nullptr;
    // Keys and values are parallel lists; the double bound covers lists of unequal length, and the
    // first of two equal keys wins.
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        if (keys[i] == key) return &values[i];
    return nullptr;
}

std::optional<std::string> plist_node::text_at(std::string_view key) const {
    const plist_node* node = find(key);
    if (!node || node->kind != text) return std::nullopt;
    return node->value;
}

namespace detail {

int slot_for_application_version(std::string_view version) {
    // Hosts the plug-in does not run in come first: "11" would otherwise be no match at all,
    // but "10.5" must not reach the rules below by accident of order.
    for (std::string_view skipped : {"8.0", "9.0", "10.0", "10.5", "11"})
        if (starts_with(version, skipped)) return -1;
    // Prefixes let point releases through: "12.2.1" gives 5 and "13.0.2" gives 6, while "13.5"
    // gets -1 here and is left to the preference file.
    if (starts_with(version, "12")) return 5;
    if (starts_with(version, "13.0")) return 6;
    return -1;
}

// Keys are compared whole, unlike the prefixes above: "13.5" gives 7, but "13.5.1" goes to the
// Other slot. No key is rejected, so the answer can index the slot arrays directly.
int slot_for_preference_key(std::string_view key) {
    if (key == "13.5") return 7;
    if (key == "13.8") return 8;
    if (key == "14.0") return 9;
    if (key == "15.0") return 10;
    return other_slot;
}

// Rebuilds the path from its components without asking the file system: "//Applications///Host/"
// becomes "/Applications/Host", while "/Applications/" has one component and is refused.
std::string checked_folder(std::string_view folder) {
    if (folder.empty() || folder.front() != '/') return {};
    std::string clean;
    int components = 0;
    std::size_t at = 0;
    while (at < folder.size()) {
        while (at < folder.size() && folder[at] == '/') ++at;
        const std::size_t end = folder.find('/', at);
        const std::string_view part =
            folder.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (part.empty()) break;
        // Refused rather than resolved, because the count below would be fooled: "/a/.." has two
        // components but names the root.
        if (part == "." || part == "..") return {};
        clean += '/';
        clean += part;
        ++components;
        at = end == std::string_view::npos ? folder.size() : end;
    }
    // "/" and "/Applications" would let a removal or a mode change reach everything below them.
    if (components < 2) return {};
    return clean;
}

std::string make_private_folder(const kdsdk::file_path& location, std::string_view prefix) {
    if (location.empty()) return {};
    std::string pattern = location.to_string();
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/";
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp writes the chosen characters over the six X in place, so pattern is the real folder
    // name from here on.
    if (!mkdtemp(pattern.data())) return {};
    struct stat info {};
    // lstat does not follow a link at the end, so a link in the folder's place fails the folder
    // test. The mask 077 refuses any permission for group or others.
    if (lstat(pattern.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return pattern;
}

bool is_plain_own_tree(const std::string& root) {
    namespace fs = std::filesystem;
    const uid_t self = geteuid();
    auto plain = [self](const std::string& path, bool folder) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || info.st_uid != self || (info.st_mode & S_IWOTH) != 0) return false;
        return folder ? S_ISDIR(info.st_mode) : (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode));
    };
    if (!plain(root, true)) return false;
    std::error_code error;
    // By default the walk does not descend into linked folders; the link itself is still visited,
    // and plain refuses it.
    fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
    if (error) return false;
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error || !plain(walk->path().string(), false)) return false;
    }
    // A failed increment makes the iterator equal to end, so the loop can stop before its own
    // check; error tells that from a complete walk.
    return !error;
}

}  // namespace detail

System::System() : System(current_services()) {}

// Copies the struct but not the services behind its pointers, which must outlive this object. A
// later set_services does not reach it.
System::System(const mac_services& services) : services_(services) {
    for (int i = 0; i < slot_count; ++i) labels[i] = slot_labels[i];
}

std::vector<kdsdk::file_path> System::find_installations() {
    std::vector<kdsdk::file_path> folders(slot_count);
    const kdsdk::file_path project = services_.resources->path_for("AEFile", "aep");
    if (project.empty()) return folders;
    const std::vector<kdsdk::file_path> applications = services_.finder->applications_opening(project);
    // Both early returns also leave the preference file unread, so slots 7 to 11 are filled only
    // when some application opens the project.
    if (applications.empty()) return folders;
    for (const kdsdk::file_path& application : applications) {
        const auto info =
            services_.property_lists->read_dictionary(application.append(kdsdk::file_path("Contents/Info.plist")));
        if (!info) continue;
        const auto signature = info->text_at("CFBundleSignature");
        const auto version = info->text_at("CFBundleVersion");
        if (!signature || *signature != host_signature || !version) continue;
        const int slot = detail::slot_for_application_version(*version);
        // The first application for a slot keeps it, so the system's order decides between two
        // copies of the same version.
        if (slot >= 0 && folders[slot].empty())
            folders[slot] = application.stem().append(kdsdk::file_path(plugin_folder_name));
    }

    const auto paths = services_.property_lists->read_dictionary(services_.paths_preferences);
    if (!paths) return folders;
    for (std::size_t i = 0; i < paths->keys.size() && i < paths->values.size(); ++i) {
        const auto folder = paths->values[i].text_at("PluginInstallPath");
        if (!folder) continue;
        const std::string& key = paths->keys[i];
        const int slot = detail::slot_for_preference_key(key);
        // All unlisted keys share this slot; with several of them, the last one that has a folder
        // sets both label and folder.
        if (slot == other_slot) labels[other_slot] = key;
        // From text the host wrote: its separators are fixed, nothing else.
        folders[slot] = kdsdk::file_path(*folder);
    }
    return folders;
}

void System::install(std::vector<std::string> plugin_folders, std::vector<std::string> script_folders,
                     bool custom_is_current) {
    done.store(false);
    // Shorter lists are padded with empty folders, which count as not requested, so every index
    // below is in range.
    plugin_folders.resize(slot_count);
    script_folders.resize(slot_count);
    auto has_folders = [&](int i) { return !plugin_folders[i].empty() || !script_folders[i].empty(); };

    // One session serves all slots, so the user is asked once; its destruction on return gives the
    // rights up.
    const std::unique_ptr<privileged_session> session = services_.runner->authorize();
    if (!session) {
        for (int i = 0; i < slot_count; ++i)
            if (has_folders(i)) status[i].store(status_not_authorized);
        done.store(true);
        return;
    }

    for (int i = 0; i < slot_count; ++i) {
        if (!has_folders(i)) continue;
        status[i].store(status_running);
        // A left-out plug-in half counts as installed so that the scripts still get their turn,
        // while a failed plug-in skips them.
        int code = plugin_folders[i].empty() ? status_installed
                                             : install_plugin(*session, i, plugin_folders[i], custom_is_current);
        if (code == status_installed && !script_folders[i].empty()) code = install_scripts(*session, script_folders[i]);
        status[i].store(code);
        // Nothing is rolled back: earlier slots stay installed, later ones keep the status they
        // had, and the data folder is not made.
        if (code != status_installed) {
            done.store(true);
            return;
        }
    }
    // Returns nothing, so a failure here changes no slot's status.
    make_data_folder(*session);
    done.store(true);
}

int System::install_plugin(privileged_session& session, int slot, const std::string& plugin_folder,
                           bool custom_is_current) {
    // Slots 0 and 1 take "Quorix32" and slots 2 to 11 take "Quorix"; only the Custom slot leaves
    // the choice to the caller.
    const bool current = slot == custom_slot ? custom_is_current : slot >= 2;
    const kdsdk::file_path bundle = services_.resources->path_for(current ? "Quorix" : "Quorix32", "plugin");
    // Without the bundle nothing usable would be installed: that is a failed copy, not a success.
    if (bundle.empty()) return status_plugin_copy_failed;

    const std::string folder = detail::checked_folder(plugin_folder);
    if (folder.empty()) return status_plugin_copy_failed;
    const std::string maker = joined(folder, maker_folder);
    const std::string target = joined(maker, plugin_bundle_name);
    // The removal and the mode changes run as root: none of them may be steered through a link.
    if (walk_without_links(session, folder) != entry_kind::directory) return status_plugin_copy_failed;
    // The walk covered the path down to the plug-in folder only, so the two levels below it are
    // inspected separately. Either may be missing, as on a first install.
    const entry_kind maker_kind = session.inspect(maker);
    if (!is_missing_or_folder(maker_kind) || !is_missing_or_folder(session.inspect(target)))
        return status_plugin_copy_failed;

    if (maker_kind == entry_kind::missing && session.run(mkdir_tool, {maker}) != 0) return status_plugin_copy_failed;
    // The old bundle goes before the copy because ditto merges into an existing folder and would
    // leave outdated files behind. The recursive mode change comes last to cover what was copied.
    // The chain stops at the first nonzero status, which includes the negative ones for a tool
    // that did not run.
    if (session.run(chmod_tool, {"775", maker}) != 0 || session.run(rm_tool, {"-rf", target}) != 0 ||
        session.run(ditto_tool, {bundle.to_string(), target}) != 0 ||
        session.run(chmod_tool, {"-R", "775", target}) != 0)
        return status_plugin_copy_failed;
    return status_installed;
}

int System::install_scripts(privileged_session& session, const std::string& script_folder) {
    const std::string folder = detail::checked_folder(script_folder);
    // Unlike the plug-in folder, this one may be missing, since ditto creates its destination.
    if (folder.empty() || !is_missing_or_folder(walk_without_links(session, folder))) return status_scripts_copy_failed;

    const std::string unpacked = detail::make_private_folder(services_.private_temp, scripts_prefix);
    if (unpacked.empty()) return 100 + static_cast<int>(kdsdk::kdpacker::result::folder_unavailable);
    const kdsdk::file_path package = services_.resources->path_for("scripts", "kdpack");
    const auto result = kdsdk::kdpacker::unpack_files(package, kdsdk::file_path(unpacked));
    if (result != kdsdk::kdpacker::result::success) return 100 + static_cast<int>(result);

    // Modes are set on the unpacked tree, so scripts already in the destination are not touched.
    // It must precede the check below, which refuses entries writable by everyone; 775 clears that
    // bit.
    if (session.run(chmod_tool, {"-R", "775", unpacked + "/"}) != 0) return status_scripts_copy_failed;
    // Copied as root from a folder the user owns: whatever got into it since the unpack must
    // not carry the copy anywhere else.
    if (!detail::is_plain_own_tree(unpacked)) return status_scripts_copy_failed;
    if (session.run(ditto_tool, {unpacked + "/", folder}) != 0) return status_scripts_copy_failed;
    return status_installed;
}

void System::make_data_folder(privileged_session& session) {
    if (services_.common_data.empty()) return;
    const std::string folder =
        detail::checked_folder(services_.common_data.append(kdsdk::file_path(maker_folder)).to_string());
    if (folder.empty()) return;
    const entry_kind kind = walk_without_links(session, folder);
    if (kind == entry_kind::missing) {
        // mkdir gets no "-p", so an absent parent makes it fail and the folder is left out.
        if (session.run(mkdir_tool, {folder}) != 0) return;
    } else if (kind != entry_kind::directory) {
        return;
    }
    // The plug-in only reads its machine-wide settings from here; made by root, writable by root.
    session.run(chmod_tool, {"0755", folder});
}

}  // namespace installer
