#pragma once
// The simulated host's project file: JSON, one object.
//
//   {
//     "aesim_project": 1,                  format version; readers refuse any other
//     "host": {
//       "major_version": 115, "minor_version": 0,
//       "plugin_id": 1,
//       "suppress_interactive_ui": false,
//       "failing_calls": { "AEGP_GetMainHWND": 1, "AEGP Layer Suite 14": null }
//                                           function or "suite version" -> how many times it
//                                           answers an error (null: every time)
//       "greyed_categories": [ "Perspective" ]   Effect-menu categories shown greyed out
//     },
//     "project": {                          or null: no project open
//       "name": "Demo.aep", "bits_per_channel": 8,
//       "bits_per_channel_script": "16",    what "app.project.bitsPerChannel" answers
//                                           (default: bits_per_channel in digits)
//       "compositions": [ { "name": "Main", "layers": [
//           { "name": "Title", "type": "text" },          type: av (default), text, shape,
//           { "name": "", "source": "Clip.mov" } ],       camera or light; source: an item
//           "width": 1920, "height": 1080,      the rendered frame (default 0 x 0: empty)
//           "pixel_aspect": [2, 1], "current_time": [7, 25], "downsample": 1,
//           "frame": "Main.png",                a PNG beside the project file; absent: the
//                                               known pattern (frame_source.h)
//           "viewer": true, "color_transform": false } ],
//       "footage": [ "Clip.mov" ],          items that are not compositions
//       "active_item": "Main",              a composition or footage name; absent: none
//       "selected_layer": "Title"           a layer of the active composition; absent: none
//     },
//     "installed_effects": [ { "name": "Gaussian Blur", "category": "Blur & Sharpen" },
//                            { "name": "Tint", "category": "Color", "menu_adds_nothing": true },
//                            ... ],       menu_adds_nothing: its Effect-menu item adds no effect
//     "host_presets": [ "Backgrounds/Grid.ffx", ... ],    laid out under Presets beside aesim
//     "user_presets": [ "Mine/Glow.ffx", ... ]            laid out in the version's User Presets
//   }
//
// Preset paths must be plain relative paths (install_layout.h); a category may be empty.
//
// Every member is optional and takes the host_config default. A member the reader does not
// know is refused by name, as is a member given twice: a misspelt member would otherwise be
// dropped without a word and the run go on with the default. A later aesim that adds members
// still reads older files; a file that uses them is refused by an older aesim, and a change
// that old readers would misread bumps "aesim_project". Malformed JSON is reported with the
// line and column (in characters) where reading stopped.

#include <optional>
#include <string>
#include <string_view>

#include "tools/aesim/host.h"

namespace aesim {

// nullopt with error set for malformed JSON, an unknown or repeated member, a wrong type or
// value, or another format version.
std::optional<host_config> parse_project(std::string_view json_text, std::string& error);
std::optional<host_config> read_project_file(const std::wstring& path, std::string& error);

}  // namespace aesim
