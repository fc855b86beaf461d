// kdinstaller: the Windows installer. Started with the user's rights it relaunches itself
// elevated and ends; the elevated instance runs the wizard, which installs the plug-in (raw-data
// resource 400) and the panel scripts (resource 500) into the chosen host versions.

#include <windows.h>

#include "installer/win/elevation.h"
#include "installer/wizard/installer_ui.h"
#include "kdsdk/ui/win32/win32_platform.h"

namespace {

void run_wizard() {
    kdsdk::ui::win32::platform platform;
    // Its destructor waits for a running install job, so the program never ends in the middle
    // of writing the plug-in.
    installer::InstallerUI wizard;
    wizard.show_modal();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
    return installer::start_installer(command_line ? command_line : L"", installer::own_program_path(),
                                      installer::shell_execute, run_wizard);
}
