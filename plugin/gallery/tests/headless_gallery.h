#pragma once
// The gallery window on the headless backend over the files of gallery_files, made on first
// use (so that a test lays its captures out first), with the modifier keys the test holds.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "kdsdk/ui/headless/headless.h"
#include "plugin/gallery/gallery_popup_window.h"
#include "plugin/gallery/tests/gallery_fixture.h"

namespace qx_gallery_test {

class headless_gallery : public ::testing::Test, protected gallery_files {
protected:
    ~headless_gallery() override { gallery_.reset(); }

    quorix::GalleryPopupWindow& gallery() {
        if (!gallery_) gallery_ = std::make_unique<quorix::GalleryPopupWindow>(nullptr, &schemes[0], &settings);
        return *gallery_;
    }
    // The tile at a display position.
    quorix::GalleryThumbnail* tile(int i) { return gallery().tiles_in_order().at(static_cast<std::size_t>(i)); }

    kdsdk::ui::headless::platform host;
    held_keys keys;
    std::unique_ptr<quorix::GalleryPopupWindow> gallery_;
};

}  // namespace qx_gallery_test
