#pragma once
// Breadth-first folder walks:
//   for (const kdsdk::directory_entry& e : kdsdk::directory{folder, 1}) ...
// Entries of the walked folder come first in the file system's order, then the entries of
// each queued sub-folder in the order the sub-folders were met. "." and ".." are yielded
// where the system lists them; callers skip them. Links and junctions to folders are
// yielded (kind 1, link true) but never entered, nor are folders marked as system entries.

#include <deque>
#include <memory>

#include "kdsdk/file_path.h"

namespace kdsdk {

struct directory_entry {
    int kind = 0;       // 1 for a folder, 0 for anything else
    file_path path;     // relative to the walked folder
    bool link = false;  // a symbolic link or junction: remove it as a link, never descend
};

struct directory;

class directory_listing;  // one open system listing; defined by the platform body

class directory_iterator {
public:
    directory_iterator();  // the ended iterator
    explicit directory_iterator(const directory& dir);
    directory_iterator(directory_iterator&&) noexcept;
    directory_iterator& operator=(directory_iterator&&) noexcept;
    directory_iterator(const directory_iterator&) = delete;
    directory_iterator& operator=(const directory_iterator&) = delete;
    ~directory_iterator();

    // The entry the walk stands on; it changes with the next increment, so keep a copy of
    // what must outlive that. An ended iterator gives an empty entry.
    const directory_entry& current() const { return entry_; }
    directory_iterator& increment();

    const directory_entry& operator*() const { return current(); }
    directory_iterator& operator++() { return increment(); }
    bool ended() const { return listing_ == nullptr; }
    // Two iterators are equal only when both have ended.
    friend bool operator==(const directory_iterator& a, const directory_iterator& b) { return a.ended() && b.ended(); }

private:
    bool open_listing(const file_path& relative);
    void take_record();
    void end();

    file_path folder_;
    bool recursive_ = false;
    std::unique_ptr<directory_listing> listing_;
    file_path current_folder_;
    std::deque<file_path> queue_;
    directory_entry entry_;
};

struct directory {
    file_path folder;
    int recursive = 0;

    directory_iterator begin() const { return directory_iterator(*this); }
    directory_iterator end() const { return directory_iterator(); }
};

}  // namespace kdsdk
