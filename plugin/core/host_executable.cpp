/*
 * Locates the host's executable and its presets folder, with a path forced by tests taking
 * precedence over the system's answer.
 */
#include "plugin/core/effect_catalogue.h"

namespace quorix {

// The platform's answer, in win32/ and posix/.
kdsdk::file_path system_executable_path();

namespace {

kdsdk::file_path& executable_override() {
    // Built on first use, so initialisation order across files does not matter.
    static kdsdk::file_path forced;
    return forced;
}

}  // namespace

kdsdk::file_path host_executable_path() {
    const kdsdk::file_path& forced = executable_override();
    return forced.empty() ? system_executable_path() : forced;
}

kdsdk::file_path get_presets_folder() { return presets_folder_beside(host_executable_path()); }

void testing_override_host_executable(const kdsdk::file_path& path) { executable_override() = path; }

}  // namespace quorix
