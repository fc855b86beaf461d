// The macOS bodies of the machine-wide data folder and of the file dates.
#import <Foundation/Foundation.h>

#include "kdsdk/cocoa/foundation_seam.h"
#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/detail/files_platform.h"
#include "kdsdk/files.h"

namespace kdsdk {

file_path detail::system_common_data_path() {
    cocoa::autorelease_scope pool;
    // The local domain's Application Support folder, the one every user of the machine shares.
    NSArray* found = NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSLocalDomainMask, YES);
    if ([found count] == 0) return {};
    return file_path::from_native(cocoa::to_utf8([found objectAtIndex:0]));
}

void set_file_dates(const file_path& path, std::int64_t creation_time, std::int64_t modification_time) {
    if (path.empty()) return;
    cocoa::autorelease_scope pool;
    NSFileManager* files = [NSFileManager defaultManager];
    NSString* target = cocoa::to_ns_string(path.to_string());
    // A missing file is left alone rather than reported: the caller keeps going either way.
    if (![files fileExistsAtPath:target]) return;
    NSDictionary* dates = [NSDictionary
        dictionaryWithObjectsAndKeys:[NSDate dateWithTimeIntervalSince1970:static_cast<double>(creation_time)],
                                     NSFileCreationDate,
                                     [NSDate dateWithTimeIntervalSince1970:static_cast<double>(modification_time)],
                                     NSFileModificationDate, nil];
    cocoa::seam::set_item_attributes(dates, target);
}

}  // namespace kdsdk
