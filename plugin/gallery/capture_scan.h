#pragma once
// The capture folder's images as the gallery lists them: the PNG and JPG files directly in the
// folder (extension compared lower-cased, so ".PNG" and ".Jpg" count and ".jpeg" does not),
// newest last-write time first.

#include <cstdint>
#include <vector>

#include "kdsdk/file_path.h"

namespace quorix {

struct capture_record {
    std::int64_t time = 0;  // last write, whole seconds since 1970-01-01 UTC
    kdsdk::file_path path;  // the capture folder joined with the file name
};

// A folder that is missing or cannot be listed gives no records. Equal times come in no
// defined order.
std::vector<capture_record> scan_capture_folder(const kdsdk::file_path& folder);

}  // namespace quorix
