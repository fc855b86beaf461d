/*
 * Lets the install engine run against a scratch folder with real tools and real property lists.
 * The runner hands out sessions that record each command, move its absolute paths below the
 * scratch root and start the tool as an ordinary child process. Property lists are moved the same
 * way before Foundation reads them, while bundle resources pass through a filter that can hide
 * names. The runner keeps the counts and commands of its sessions, so it must outlive them.
 */
#include "installer/mac/tests/scratch_services.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace installer::testing {

class scratch_session : public privileged_session {
public:
    explicit scratch_session(scratch_runner& runner) : runner_(runner) {}
    ~scratch_session() override { ++runner_.sessions_ended; }

    // Returns the tool's exit status, or -1 when it could not be started or was ended by a signal.
    // The command is recorded before anything can fail, so refused and failing runs count too.
    int run(const std::string& tool, const std::vector<std::string>& arguments) override {
        std::string line = tool;
        for (const std::string& a : arguments) line += " " + a;
        const int number = static_cast<int>(runner_.commands.size());
        runner_.commands.push_back(line);
        if (runner_.before_run) runner_.before_run(tool, arguments);
        // The number was taken before the line was added, so the first command is 0. The tool is
        // not started.
        if (number == runner_.failing_run) return 1;
        std::vector<std::string> argv;
        if (tool == "/usr/bin/ditto") {
            if (arguments.size() != 2) return 64;
            // The added /. copies the contents of the source into the target, as ditto does.
            // Without it, cp would put Quorix.plugin inside a target folder that already exists.
            argv = {"/bin/cp", "-R", runner_.map(arguments[0]) + "/.", runner_.map(arguments[1])};
        } else {
            argv.push_back(tool);
            // Options and modes such as -R or 775 do not begin with a slash, so map returns them
            // unchanged.
            for (const std::string& a : arguments) argv.push_back(runner_.map(a));
        }
        std::vector<char*> raw;
        // The pointers lead into the strings of argv, which must not change until the child has
        // been started.
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return -1;
        int status = 0;
        // A signal can interrupt the wait without the child having ended, so only EINTR leads to
        // another try.
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    entry_kind inspect(const std::string& path) override {
        struct stat info {};
        // lstat does not follow a link in the last component, so the link itself is reported.
        // Errors besides ENOENT become other, for example a path that runs through a plain file.
        if (lstat(runner_.map(path).c_str(), &info) != 0)
            return errno == ENOENT ? entry_kind::missing : entry_kind::other;
        if (S_ISLNK(info.st_mode)) return entry_kind::link;
        if (S_ISDIR(info.st_mode)) return entry_kind::directory;
        return S_ISREG(info.st_mode) ? entry_kind::file : entry_kind::other;
    }

private:
    scratch_runner& runner_;
};

scratch_runner::scratch_runner(fs::path root, std::vector<fs::path> kept)
    : root_(std::move(root)), kept_(std::move(kept)) {
    // A path already below the root is kept as well, so mapping it twice does not add the root
    // twice.
    kept_.push_back(root_);
}

std::unique_ptr<privileged_session> scratch_runner::authorize() {
    ++sessions;
    return std::make_unique<scratch_session>(*this);
}

std::string scratch_runner::map(const std::string& path) const {
    if (path.empty() || path.front() != '/') return path;
    for (const fs::path& kept : kept_) {
        const std::string prefix = kept.string();
        // The prefix must end at a whole component: with /tmp/root kept, /tmp/root/a stays as it
        // is, but /tmp/rootless is moved below the root.
        if (path.compare(0, prefix.size(), prefix) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/'))
            return path;
    }
    return root_.string() + path;
}

rooted_property_lists::rooted_property_lists(fs::path root)
    : root_(std::move(root)), foundation_(detail::make_foundation_property_lists()) {}

std::optional<plist_node> rooted_property_lists::read_dictionary(const kdsdk::file_path& file) {
    // Records the path as the engine asked for it, before the root is added.
    asked_for.push_back(file.to_string());
    return foundation_->read_dictionary(kdsdk::file_path(root_.string() + file.to_string()));
}

kdsdk::file_path filtered_resources::path_for(std::string_view name, std::string_view type) {
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) return {};
    return bundle_->path_for(name, type);
}

std::string plist_xml(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) {
        xml += "<key>" + key + "</key>\n";
        // A value that begins with "<" goes in as XML, other values as a string. Nothing is
        // escaped, so keys and plain values must not contain markup characters.
        xml += value.rfind("<", 0) == 0 ? value + "\n" : "<string>" + value + "</string>\n";
    }
    return xml + "</dict>\n</plist>\n";
}

// Stores the addresses of its arguments, so the caller must keep them alive as long as the
// services are used. Only user_tmp is a real path; the other two are meant to be moved below the
// root.
mac_services scratch_services(bundle_resources& resources, application_finder& finder, property_list_source& lists,
                              privileged_runner& runner, const std::string& paths_file, const fs::path& user_tmp) {
    mac_services services;
    services.resources = &resources;
    services.finder = &finder;
    services.property_lists = &lists;
    services.runner = &runner;
    services.paths_preferences = kdsdk::file_path(paths_file);
    services.common_data = kdsdk::file_path("/Library/Application Support");
    services.private_temp = kdsdk::file_path(user_tmp.string());
    return services;
}

// Gives "a/" for a folder, "a/b = text" for a file and "c -> link" for a link, which is not
// followed. A root that cannot be opened gives an empty list. Sorting is needed because the order
// of a directory walk is unspecified.
std::vector<std::string> tree_listing(const fs::path& root) {
    std::vector<std::string> listing;
    std::error_code error;
    for (fs::recursive_directory_iterator walk(root, error), end; !error && walk != end; walk.increment(error)) {
        const std::string name = fs::relative(walk->path(), root).string();
        const auto status = walk->symlink_status();
        if (fs::is_symlink(status))
            listing.push_back(name + " -> link");
        else if (fs::is_directory(status))
            listing.push_back(name + "/");
        else
            listing.push_back(name + " = " + read_text(walk->path()));
    }
    std::sort(listing.begin(), listing.end());
    return listing;
}

}  // namespace installer::testing
