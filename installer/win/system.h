#pragma once
// The Windows install engine: the host version slots, the search for installed versions in
// the registry, and the install job that writes the plug-in and unpacks the panel scripts
// into chosen folders. The wizard runs `install` on a thread of its own and polls `status`
// and `done` from its UI thread.

#include <array>
#include <atomic>
#include <string>
#include <vector>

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

// Raw-data resources of the installer executable.
inline constexpr int plugin_resource = 400;
inline constexpr int plugin_resource_32bit = 300;  // not carried: asking for it gives code 20
inline constexpr int scripts_resource = 500;

class System {
public:
    System();

    // The plug-in folder of each slot found under HKLM "SOFTWARE\Adobe\After Effects" ("PluginInstallPath"
    // of each version's key), empty where none was found. May rename the "Other" slot's label.
    std::vector<std::wstring> find_installations();

    // Installs into every slot whose plug-in or script folder is given: the plug-in as
    // "Keldane\Quorix.aex" below the plug-in folder, the scripts package into the script folder,
    // then the machine-wide "Keldane" data folder. The first error ends the job. Only absolute
    // folders are written to; an empty one leaves its half of the slot out.
    // `custom_is_current` chooses the Custom slot's plug-in resource (true: the carried one).
    void install(std::vector<std::wstring> plugin_folders, std::vector<std::wstring> script_folders,
                 bool custom_is_current);

    // The job stores a slot's code before it stores `done`; a reader takes `done` first, then
    // the codes, and so sees a finished job with its final codes.
    std::atomic<bool> done{false};
    std::array<std::atomic<int>, slot_count> status{};
    std::array<std::string, slot_count> labels;
};

namespace detail {
// A folder the engine may write to: a drive path ("C:\...") or a network or device path
// ("\\..."). Anything else would be taken relative to the elevated process's current folder
// or current drive.
bool is_absolute_folder(const std::wstring& folder);
// The machine-wide "Keldane" folder below the common application-data folder; empty when that
// folder is unknown (empty or not absolute), so that nothing is made relative to the current folder.
kdsdk::file_path maker_data_folder(const kdsdk::file_path& common_data);
}  // namespace detail

}  // namespace installer
