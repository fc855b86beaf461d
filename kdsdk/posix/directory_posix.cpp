#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "kdsdk/detail/directory_listing.h"

namespace kdsdk {

namespace {

class dirent_listing final : public directory_listing {
public:
    explicit dirent_listing(DIR* dir) : dir_(dir) {}
    ~dirent_listing() override { ::closedir(dir_); }
    dirent_listing(const dirent_listing&) = delete;
    dirent_listing& operator=(const dirent_listing&) = delete;

    const listing_record& record() const override { return record_; }

    bool next() override {
        const dirent* e = ::readdir(dir_);
        if (e == nullptr) return false;
        record_.name = e->d_name;
        record_.system = false;
        struct stat st;
        // The entry itself, not what a link points at.
        if (::fstatat(::dirfd(dir_), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            record_.folder = e->d_type == DT_DIR;
            record_.link = e->d_type == DT_LNK;
            return true;
        }
        record_.link = S_ISLNK(st.st_mode);
        record_.folder = S_ISDIR(st.st_mode);
        if (record_.link) {
            // A link to a folder is listed as a folder, as a junction is on Windows.
            struct stat target;
            record_.folder = ::fstatat(::dirfd(dir_), e->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
        return true;
    }

private:
    DIR* dir_;
    listing_record record_;
};

}  // namespace

std::unique_ptr<directory_listing> open_directory_listing(const file_path& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return nullptr;
    auto listing = std::make_unique<dirent_listing>(dir);
    if (!listing->next()) return nullptr;
    return listing;
}

}  // namespace kdsdk
