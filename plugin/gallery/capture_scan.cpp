/*
 * Lists one folder, keeps the entries that pass the kind and extension tests and still exist, and
 * sorts them by last write.
 */
#include "plugin/gallery/capture_scan.h"

#include <algorithm>

#include "kdsdk/directory.h"
#include "kdsdk/files.h"
#include "kdsdk/text.h"

namespace quorix {

std::vector<capture_record> scan_capture_folder(const kdsdk::file_path& folder) {
    std::vector<capture_record> records;
    if (folder.empty()) return records;
    for (const kdsdk::directory_entry& e : kdsdk::directory{folder, 0}) {
        if (e.kind == 1) continue;
        // Compared without a dot, and in lower case so that the spelling on disk does not matter.
        const std::string ext = kdsdk::to_lower(e.path.extension());
        if (ext != "jpg" && ext != "png") continue;
        kdsdk::file_path full = folder.append(e.path);
        const kdsdk::file_info info = kdsdk::get_file_info(full);
        // Gone between the listing and the look: nothing to show.
        if (!info.exists) continue;
        // The path is moved only now, after get_file_info has used it.
        records.push_back({info.modification_time, std::move(full)});
    }
    // The greater time goes first; records with equal times stay in the order the folder was
    // listed.
    std::stable_sort(records.begin(), records.end(),
                     [](const capture_record& a, const capture_record& b) { return a.time > b.time; });
    return records;
}

}  // namespace quorix
