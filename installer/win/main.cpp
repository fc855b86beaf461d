// kdinstaller: the Windows installer. It carries the plug-in (raw-data resource 400) and the
// panel-scripts package (resource 500) that the install engine writes out. The program's own
// entry, with the elevation and the wizard, is still to come; until then it starts and ends.

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return 0;
}
