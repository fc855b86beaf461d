// The services Foundation answers on macOS and on GNUstep alike: the bundle's resources and
// property lists read as dictionaries.

#import <Foundation/Foundation.h>

#include "installer/mac/services.h"
#include "kdsdk/cocoa/objc_support.h"

namespace installer::detail {

namespace {

using kdsdk::cocoa::autorelease_scope;
using kdsdk::cocoa::to_ns_string;
using kdsdk::cocoa::to_utf8;

// Resources straight in the bundle's "Contents/Resources" folder, the one place the build puts
// them (no localised copies), found by Foundation's lookup in a folder.
class foundation_bundle_resources : public bundle_resources {
public:
    explicit foundation_bundle_resources(const kdsdk::file_path& bundle)
        : folder_(bundle.append(kdsdk::file_path("Contents/Resources")).to_string()) {}

    kdsdk::file_path path_for(std::string_view name, std::string_view type) override {
        autorelease_scope pool;
        if (folder_.empty()) return {};
        NSString* path = [NSBundle pathForResource:to_ns_string(name)
                                            ofType:to_ns_string(type)
                                       inDirectory:to_ns_string(folder_)];
        return path ? kdsdk::file_path::from_native(to_utf8(path)) : kdsdk::file_path();
    }

private:
    std::string folder_;
};

// Nested dictionaries deeper than the engine reads are kept as "other": a hostile file cannot
// make the conversion recurse without end.
constexpr int deepest_read = 4;

plist_node convert(id value, int depth) {
    plist_node node;
    if ([value isKindOfClass:[NSString class]]) {
        node.kind = plist_node::text;
        node.value = to_utf8(value);
    } else if ([value isKindOfClass:[NSDictionary class]] && depth < deepest_read) {
        node.kind = plist_node::dictionary;
        NSDictionary* dictionary = value;
        NSArray* keys = [dictionary allKeys];
        const NSUInteger count = [keys count];
        for (NSUInteger i = 0; i < count; ++i) {
            id key = [keys objectAtIndex:i];
            if (![key isKindOfClass:[NSString class]]) continue;
            node.keys.push_back(to_utf8(key));
            node.values.push_back(convert([dictionary objectForKey:key], depth + 1));
        }
    }
    return node;
}

class foundation_property_lists : public property_list_source {
public:
    std::optional<plist_node> read_dictionary(const kdsdk::file_path& file) override {
        autorelease_scope pool;
        if (file.empty()) return std::nullopt;
        NSDictionary* dictionary = [NSDictionary dictionaryWithContentsOfFile:to_ns_string(file.to_string())];
        if (![dictionary isKindOfClass:[NSDictionary class]]) return std::nullopt;
        return convert(dictionary, 0);
    }
};

}  // namespace

std::unique_ptr<bundle_resources> make_main_bundle_resources() {
    return std::make_unique<foundation_bundle_resources>(main_bundle_folder());
}

std::unique_ptr<bundle_resources> make_bundle_resources(const kdsdk::file_path& bundle) {
    return std::make_unique<foundation_bundle_resources>(bundle);
}

std::unique_ptr<property_list_source> make_foundation_property_lists() {
    return std::make_unique<foundation_property_lists>();
}

kdsdk::file_path user_temporary_folder() {
    autorelease_scope pool;
    // The user's own temporary folder on macOS (below /var/folders, mode 0700), not the shared /tmp.
    NSString* folder = NSTemporaryDirectory();
    return folder ? kdsdk::file_path::from_native(to_utf8(folder)) : kdsdk::file_path();
}

}  // namespace installer::detail
