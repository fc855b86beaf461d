#pragma once
// The user's and the machine's data folders pointed below a test's scratch folder ("local" and
// "common") for as long as the object lives, so nothing the code under test keeps there reaches
// the real folders. As a fixture's last member it takes effect after the other members are made
// and ends before they go, as set-up and tear-down lines would.

#include "kdsdk/files.h"
#include "kdsdk/tests/support/scratch_folder.h"

namespace qx_test {

class scratch_data_folders {
public:
    explicit scratch_data_folders(const scratch_folder& dir) {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, kd(dir.at("local")));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, kd(dir.at("common")));
    }
    ~scratch_data_folders() {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
    }
    scratch_data_folders(const scratch_data_folders&) = delete;
    scratch_data_folders& operator=(const scratch_data_folders&) = delete;
};

}  // namespace qx_test
