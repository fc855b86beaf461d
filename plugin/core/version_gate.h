#pragma once
// Maps the host's version to the index the rest of the plug-in keys on (the user-presets folder
// differs by host release).

namespace quorix {

inline constexpr int version_index_other = 7;

// 0 the newest known release down to 6 the oldest; 7 any other or newer version.
int host_version_index(int major_version, int minor_version);

// The two oldest releases lack what the plug-in needs: it stays inert in them.
bool is_inert_version_index(int index);

}  // namespace quorix
