#pragma once
// The macOS install engine: the host version slots, the search for installed hosts through
// Launch Services and the host's paths preference file, and the install job that copies the
// plug-in bundle and the unpacked panel scripts into chosen folders with administrator rights.
// The wizard runs `install` on a thread of its own and polls `status` and `done` from its UI
// thread. Every system service it uses goes through services.h.

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "installer/mac/services.h"
#include "kdsdk/file_path.h"

namespace installer {

// Slot indexes, shared with the wizard's check boxes.
inline constexpr int slot_count = 13;
inline constexpr int other_slot = 11;
inline constexpr int custom_slot = 12;

// A slot's status: these three, or an error code (install_error_text).
inline constexpr int status_untouched = 0;
inline constexpr int status_running = 1;
inline constexpr int status_installed = 2;
inline constexpr int status_not_authorized = 400;
inline constexpr int status_plugin_copy_failed = 401;
inline constexpr int status_scripts_copy_failed = 125;

class System {
public:
    // With the services current at construction (current_services()).
    System();
    explicit System(const mac_services& services);

    // The plug-in folder of each slot, empty where none was found: slots 5 and 6 from the
    // applications that open the bundle's "AEFile" project, slots 7 to 11 from the paths
    // preference file. May rename the "Other" slot's label.
    std::vector<kdsdk::file_path> find_installations();

    // Installs into every slot whose plug-in or script folder is given: the plug-in bundle as
    // "Keldane/Quorix.plugin" below the plug-in folder, the unpacked scripts into the script
    // folder, then the machine-wide "Keldane" data folder. The first failure ends the job.
    // An empty folder leaves its half of the slot out; one that is not a plain absolute folder
    // below a folder of the root, or that is reached through a link, is refused as a failed
    // copy. `custom_is_current`
    // chooses the Custom slot's bundle (true: "Quorix", false: "Quorix32").
    void install(std::vector<std::string> plugin_folders, std::vector<std::string> script_folders,
                 bool custom_is_current);

    // The job stores a slot's code before it stores `done`; a reader takes `done` first, then
    // the codes, and so sees a finished job with its final codes.
    std::atomic<bool> done{false};
    std::array<std::atomic<int>, slot_count> status{};
    std::array<std::string, slot_count> labels;

private:
    int install_plugin(privileged_session& session, int slot, const std::string& plugin_folder, bool custom_is_current);
    int install_scripts(privileged_session& session, const std::string& script_folder);
    void make_data_folder(privileged_session& session);

    mac_services services_;
};

namespace detail {
// The slot a bundle version selects through Launch Services (5 or 6), -1 for none.
int slot_for_application_version(std::string_view version);
// The slot a key of the paths preference file selects (7 to 11).
int slot_for_preference_key(std::string_view key);
// A folder the privileged tools may be pointed at: absolute, below a folder of the root (not
// the root itself nor a folder directly in it), with no "." or ".." component. Answers the
// folder without doubled or trailing separators, or empty when it is refused.
std::string checked_folder(std::string_view folder);
// Makes a folder of the installing user's own below `location` (mkdtemp, mode 0700) and
// checks that it is a real folder owned by that user; empty on any failure.
std::string make_private_folder(const kdsdk::file_path& location, std::string_view prefix);
// Whether the tree holds only folders and regular files owned by the installing user, none
// writable by every user, and no link anywhere (the root itself included).
bool is_plain_own_tree(const std::string& root);
}  // namespace detail

}  // namespace installer
