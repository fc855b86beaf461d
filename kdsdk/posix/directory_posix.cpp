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
        // The listing tells most entries' kind itself; asking the file system for each one
        // would cost more than the whole walk.
        unsigned char type = e->d_type;
        struct stat st;
        if (type == DT_UNKNOWN) {
            // The entry itself, not what a link points at.
            if (::fstatat(::dirfd(dir_), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
        }
        record_.link = type == DT_LNK;
        record_.folder = type == DT_DIR;
        if (record_.link) {
            // A link to a folder is listed as a folder, as a junction is on Windows.
            record_.folder = ::fstatat(::dirfd(dir_), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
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
