/*
 * Picks the services the install engine works with. A replacement held in one atomic pointer wins;
 * while that is null, a set built on first demand serves the whole process. The replacement is
 * kept by address only, so it must outlive its use.
 */
#include "installer/mac/services.h"

#include <atomic>

#include "kdsdk/files.h"

namespace installer {

namespace {

std::atomic<const mac_services*> replaced{nullptr};

}  // namespace

const mac_services& system_services() {
    // Made once on first use and kept for the process, like the system services themselves.
    static const struct holder {
        // Members are initialised in declaration order, so these four owners must stay above the
        // struct that takes their raw pointers.
        std::unique_ptr<bundle_resources> resources = detail::make_main_bundle_resources();
        std::unique_ptr<application_finder> finder = detail::make_system_application_finder();
        std::unique_ptr<property_list_source> property_lists = detail::make_foundation_property_lists();
        std::unique_ptr<privileged_runner> runner = detail::make_system_privileged_runner();
        mac_services services{resources.get(),
                              finder.get(),
                              property_lists.get(),
                              runner.get(),
                              kdsdk::file_path("/Library/Preferences/com.Adobe.After Effects.paths.plist"),
                              kdsdk::get_common_data_path(),
                              detail::user_temporary_folder()};
    } system;
    return system.services;
}

void set_services(const mac_services* services) { replaced.store(services); }

const mac_services& current_services() {
    const mac_services* services = replaced.load();
    return services ? *services : system_services();
}

}  // namespace installer
