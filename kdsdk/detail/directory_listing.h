#pragma once
// One open system listing of a folder's entries, read in the file system's order.

#include <memory>

#include "kdsdk/directory.h"

namespace kdsdk {

struct listing_record {
    path_string name;
    bool folder = false;
    bool system = false;  // marked as a system entry: listed, never entered
    bool link = false;    // a symbolic link or junction: listed, never entered
};

class directory_listing {
public:
    virtual ~directory_listing() = default;
    // The record the listing stands on.
    virtual const listing_record& record() const = 0;
    // Moves to the next record; false when the listing is exhausted.
    virtual bool next() = 0;
};

// Opens the listing and reads its first record; null when the folder cannot be listed or
// holds no entry at all.
std::unique_ptr<directory_listing> open_directory_listing(const file_path& folder);

}  // namespace kdsdk
