#pragma once
// Writing the plug-in file so that the host never finds a cut one: the bytes go to a
// temporary file beside the target, which then replaces the target in one step.

#include <string>

namespace installer::detail {

// One write call into an open file; true only when the system took every byte (a write that
// reports success with fewer bytes is a failure).
bool write_whole(void* file, const void* bytes, unsigned long size);

// Writes the plug-in file `target`: 0 when the complete file stands under its name, 40 when the
// file cannot be created or put in place (no rights, or the host holds the old one open),
// 50 when writing it failed. On failure the old file, if any, is left as it was.
int write_plugin_file(const std::wstring& target, const void* bytes, unsigned long size);

}  // namespace installer::detail
