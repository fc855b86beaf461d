/*
 * Lists a folder through a Windows find handle: open_directory_listing starts the search and
 * passes the handle with the first entry to a find_listing, which owns and closes it. Since
 * opening already yields an entry, record() is valid before next() is called, so callers read
 * first and advance afterwards. The entries . and .. are not filtered out.
 */
#include <windows.h>

#include "kdsdk/detail/directory_listing.h"

namespace kdsdk {

namespace {

class find_listing final : public directory_listing {
public:
    explicit find_listing(HANDLE find, const WIN32_FIND_DATAW& data) : find_(find) { take(data); }
    ~find_listing() override { FindClose(find_); }
    find_listing(const find_listing&) = delete;
    find_listing& operator=(const find_listing&) = delete;

    const listing_record& record() const override { return record_; }

    bool next() override {
        WIN32_FIND_DATAW data;
        // False means the end of the listing or an error alike; record_ then keeps the last entry.
        if (FindNextFileW(find_, &data) == 0) return false;
        take(data);
        return true;
    }

private:
    void take(const WIN32_FIND_DATAW& data) {
        record_.name = data.cFileName;
        record_.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        record_.system = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
        // Junctions, folder links and every other reparse point: entering one could lead
        // anywhere on the system, and removing through one deletes what is not ours.
        record_.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }

    HANDLE find_;
    listing_record record_;
};

}  // namespace

std::unique_ptr<directory_listing> open_directory_listing(const file_path& folder) {
    const file_path pattern = folder.append(file_path(L"*"));
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<find_listing>(find, data);
}

}  // namespace kdsdk
