/*
 * Picks the index by major version alone, except for 113, where the minor decides: 113.4 gives 3
 * and 113.5 gives 2.
 */
#include "plugin/core/version_gate.h"

namespace quorix {

int host_version_index(int major_version, int minor_version) {
    switch (major_version) {
    case 115: return 0;
    case 114: return 1;
    case 113: return minor_version >= 5 ? 2 : 3;
    case 112: return 4;
    case 111: return 5;
    case 17: return 6;
    default: return version_index_other;
    }
}

bool is_inert_version_index(int index) { return index == 5 || index == 6; }

}  // namespace quorix
