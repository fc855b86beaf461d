#pragma once
// Saving captures as PNG or JPG files: one through a save dialog, several into a chosen folder
// on the SDK's thread pool. Every image is decoded and encoded again, even when it already has
// the chosen format, and written through a temporary file beside its destination that is then
// renamed over it, so a failed or interrupted save never leaves half a file under the name.

#include <cstddef>
#include <string_view>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/shell.h"
#include "kdsdk/thread_pool.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

enum class export_format { png, jpg };

// "png" or "jpg".
std::string_view export_extension(export_format format);
// "Save to PNG" or "Save to JPG": the save dialog's title and the menus' item texts.
std::string_view export_title(export_format format);
kdsdk::file_filter export_filter(export_format format);

// Whether two paths name one file on a system that ignores letter case (ASCII letters only;
// a file system that tells them apart just gets a suffix it did not need).
bool same_file_name(const kdsdk::file_path& a, const kdsdk::file_path& b);

// The path with " (n)" before its extension: "a.png" and 2 give "a (2).png".
kdsdk::file_path numbered_name(const kdsdk::file_path& path, int n);

// Where each of several sources goes in `folder`: its name without extension, then the
// format's extension. Within one export the names are kept apart: a later source that would
// land on an earlier one's destination, or any destination that would write over one of the
// sources, gets " (2)", " (3)", ... before the extension. A file already in the folder that is
// no source of this export is replaced.
std::vector<kdsdk::file_path> export_destinations(const std::vector<kdsdk::file_path>& sources,
                                                  const kdsdk::file_path& folder, export_format format);
// The path a single export writes: the dialog's answer unchanged, unless it is the source
// itself, which gets the first free suffix instead.
kdsdk::file_path single_export_destination(const kdsdk::file_path& chosen, const kdsdk::file_path& source);

// Decodes `source` into a fresh bitmap and encodes it into `destination` through a temporary
// file and a rename. False on any failure, and then nothing is left beside the destination;
// nothing thrown, so it may run on a pool worker (the bitmap sets up the system's imaging
// for the thread it runs on).
bool export_image(const kdsdk::file_path& source, const kdsdk::file_path& destination, export_format format);

// Every source into its destination (same length) on the pool's workers, each worker taking
// its own slice; returns once all are done, with true where the image was written.
std::vector<bool> export_on_pool(kdsdk::thread_pool& pool, const std::vector<kdsdk::file_path>& sources,
                                 const std::vector<kdsdk::file_path>& destinations, export_format format);

// The gallery's export command over the images of `sources` (in order). One image: the save
// dialog over `dialog_owner` proposes its name with the format's extension and the image is
// written to the answer. Several: the folder dialog over the gallery, then a "Saving
// images..." note over the gallery while the pool writes them. Cancelled dialogs and images
// that fail end silently; the dialogs' own exceptions pass through. Answers how many images
// were written.
std::size_t run_export(kdsdk::ui::window& gallery, kdsdk::os_window_handle dialog_owner,
                       const EffectsColorScheme* scheme, const std::vector<kdsdk::file_path>& sources,
                       export_format format);

}  // namespace quorix
