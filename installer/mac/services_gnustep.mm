// GNUstep has neither Launch Services nor Authorization Services: no application is known to
// open the host's projects, and administrator rights are never granted (every install job then
// ends with the refused right's code, as on a Mac whose user declines the prompt).

#import <Foundation/Foundation.h>

#include "installer/mac/services.h"
#include "kdsdk/cocoa/objc_support.h"

namespace installer::detail {

namespace {

class no_application_finder : public application_finder {
public:
    std::vector<kdsdk::file_path> applications_opening(const kdsdk::file_path&) override { return {}; }
};

class refusing_runner : public privileged_runner {
public:
    std::unique_ptr<privileged_session> authorize() override { return nullptr; }
};

}  // namespace

kdsdk::file_path main_bundle_folder() {
    // GNUstep's main bundle does not know the macOS layout the build gives the application
    // (it looks for "Resources" beside the executable): the bundle is the folder that holds
    // "Contents/MacOS/<executable>".
    kdsdk::cocoa::autorelease_scope pool;
    NSString* executable = [[NSBundle mainBundle] executablePath];
    if (!executable) return {};
    NSString* macos = [executable stringByDeletingLastPathComponent];
    NSString* contents = [macos stringByDeletingLastPathComponent];
    if (![[macos lastPathComponent] isEqualToString:@"MacOS"] ||
        ![[contents lastPathComponent] isEqualToString:@"Contents"])
        return {};
    return kdsdk::file_path::from_native(kdsdk::cocoa::to_utf8([contents stringByDeletingLastPathComponent]));
}

std::unique_ptr<application_finder> make_system_application_finder() {
    return std::make_unique<no_application_finder>();
}

std::unique_ptr<privileged_runner> make_system_privileged_runner() { return std::make_unique<refusing_runner>(); }

}  // namespace installer::detail
