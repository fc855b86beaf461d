#pragma once
// What the macOS install engine asks of the system, each behind a small interface of its own:
// the resources of the installer's application bundle, the applications that open a document
// (Launch Services), property lists read as dictionaries (Foundation), and tools run with
// administrator rights (Authorization Services). The engine uses nothing else of the system
// except the file system as the installing user sees it. Tests put stand-ins in their place.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/file_path.h"

namespace installer {

// A resource of the application bundle, looked up by name and type ("scripts", "kdpack").
class bundle_resources {
public:
    virtual ~bundle_resources() = default;
    // Empty when the bundle does not hold it.
    virtual kdsdk::file_path path_for(std::string_view name, std::string_view type) = 0;
};

class application_finder {
public:
    virtual ~application_finder() = default;
    // The application bundles that can open the document, in the system's order.
    virtual std::vector<kdsdk::file_path> applications_opening(const kdsdk::file_path& document) = 0;
};

// One value of a property list, as far as the engine reads them: text, a dictionary (keys in
// the order the list enumerates them), or anything else.
struct plist_node {
    enum kind_type { other, text, dictionary };
    kind_type kind = other;
    std::string value;
    std::vector<std::string> keys;
    std::vector<plist_node> values;

    // The entry of a dictionary under key; null when absent or not a dictionary.
    const plist_node* find(std::string_view key) const;
    // The text under key; empty optional when absent or not text.
    std::optional<std::string> text_at(std::string_view key) const;
};

class property_list_source {
public:
    virtual ~property_list_source() = default;
    // The file's top-level dictionary; empty when it cannot be read or is no dictionary.
    virtual std::optional<plist_node> read_dictionary(const kdsdk::file_path& file) = 0;
};

// What a path names, looked at without following a link at its end.
enum class entry_kind { missing, directory, file, link, other };

// The administrator rights of one install job: granted by `authorize`, given up when the
// session is destroyed.
class privileged_session {
public:
    virtual ~privileged_session() = default;
    // Runs the tool with the arguments and waits for it to end. Its exit status; negative when
    // it could not be started or did not end normally.
    virtual int run(const std::string& tool, const std::vector<std::string>& arguments) = 0;
    // What the path names for the privileged tools.
    virtual entry_kind inspect(const std::string& path) = 0;
};

class privileged_runner {
public:
    virtual ~privileged_runner() = default;
    // Asks for the right "system.privilege.admin" (the system shows its prompt); null when it
    // was denied or cancelled.
    virtual std::unique_ptr<privileged_session> authorize() = 0;
};

// Everything the engine uses; every member must be set.
struct mac_services {
    bundle_resources* resources = nullptr;
    application_finder* finder = nullptr;
    property_list_source* property_lists = nullptr;
    privileged_runner* runner = nullptr;
    // The host's paths preference file.
    kdsdk::file_path paths_preferences;
    // The machine-wide application-data folder ("Application Support" of the local domain).
    kdsdk::file_path common_data;
    // A folder only the installing user can write to, for the unpacked scripts.
    kdsdk::file_path private_temp;
};

// The system's own services (Launch Services, Foundation, Authorization Services on macOS).
const mac_services& system_services();
// The services a default-constructed engine takes; null restores the system's.
void set_services(const mac_services* services);
const mac_services& current_services();

// The platform bodies (services_macos.mm / services_gnustep.mm, Foundation ones shared).
namespace detail {
std::unique_ptr<bundle_resources> make_main_bundle_resources();
// The resources of the application bundle at this path.
std::unique_ptr<bundle_resources> make_bundle_resources(const kdsdk::file_path& bundle);
// The running application's bundle folder ("….app"); empty when it runs from none.
kdsdk::file_path main_bundle_folder();
std::unique_ptr<application_finder> make_system_application_finder();
std::unique_ptr<property_list_source> make_foundation_property_lists();
std::unique_ptr<privileged_runner> make_system_privileged_runner();
kdsdk::file_path user_temporary_folder();
}  // namespace detail

}  // namespace installer
