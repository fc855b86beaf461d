#pragma once
// Stand-ins for the engine's system services in tests: a scratch folder stands in for "/".
// Privileged tools run unprivileged with every absolute path rewritten below the scratch root
// (paths already below it, or below a folder the test keeps, stay as they are), and
// `cp -R SRC/. DST` stands in for `ditto SRC DST`. Property lists are read with Foundation
// from below the root; the application finder answers a list the test gives.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/mac/services.h"
#include "kdsdk/tests/support/scratch_folder.h"

namespace installer::testing {

namespace fs = std::filesystem;
using qx_test::read_text;
using qx_test::write_text;

class scratch_runner : public privileged_runner {
public:
    scratch_runner(fs::path root, std::vector<fs::path> kept);

    std::unique_ptr<privileged_session> authorize() override;

    // A path as the tools see it.
    std::string map(const std::string& path) const;

    // Every run, as the engine gave it: the tool and its arguments separated by single spaces.
    std::vector<std::string> commands;
    // Called before each run with the tool and its arguments.
    std::function<void(const std::string& tool, const std::vector<std::string>& arguments)> before_run;
    // The run of this number (counted from 0 over all runs of the job) ends with status 1
    // instead of running; -1 for none.
    int failing_run = -1;
    int sessions = 0;
    int sessions_ended = 0;

private:
    friend class scratch_session;
    fs::path root_;
    std::vector<fs::path> kept_;
};

class refusing_runner : public privileged_runner {
public:
    std::unique_ptr<privileged_session> authorize() override {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};

class listed_finder : public application_finder {
public:
    std::vector<kdsdk::file_path> applications_opening(const kdsdk::file_path& document) override {
        asked_for.push_back(document.to_string());
        return applications;
    }
    std::vector<kdsdk::file_path> applications;
    std::vector<std::string> asked_for;
};

// Foundation's reader over the files below the root; records the paths asked for.
class rooted_property_lists : public property_list_source {
public:
    explicit rooted_property_lists(fs::path root);
    std::optional<plist_node> read_dictionary(const kdsdk::file_path& file) override;
    std::vector<std::string> asked_for;

private:
    fs::path root_;
    std::unique_ptr<property_list_source> foundation_;
};

// The resources of a bundle, with some of them taken away.
class filtered_resources : public bundle_resources {
public:
    explicit filtered_resources(std::unique_ptr<bundle_resources> bundle) : bundle_(std::move(bundle)) {}
    kdsdk::file_path path_for(std::string_view name, std::string_view type) override;
    std::vector<std::string> missing;  // names answered as absent

private:
    std::unique_ptr<bundle_resources> bundle_;
};

// The engine's services over the stand-ins, as the tests wire them: the host's paths preference
// file given, the machine's "Application Support" and the user's own temporary folder.
mac_services scratch_services(bundle_resources& resources, application_finder& finder, property_list_source& lists,
                              privileged_runner& runner, const std::string& paths_file, const fs::path& user_tmp);

// An XML property list of the entries (key, value); a value starting with "<" is written as
// it stands (a nested element), any other as a string.
std::string plist_xml(const std::vector<std::pair<std::string, std::string>>& entries);
// Relative path and bytes of every file of a tree, links and folders named as such.
std::vector<std::string> tree_listing(const fs::path& root);

}  // namespace installer::testing
