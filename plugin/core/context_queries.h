#pragma once
// The text rules of the context names the palette is shown with.

#include <string>

namespace quorix {

inline constexpr const char* unknown_name = "Unknown";

// A project's name as the palette shows it: "Unknown" for an empty name, and a final ".aep"
// (in any letter case) cut off: "Intro.AEP" gives "Intro", "Intro.aep.bak" stays whole.
std::string project_display_name(const std::string& host_name);

}  // namespace quorix
