// The committed pictures are what the drawing code draws: the banner's PNG bytes decode to
// the drawn banner, and the program icon is the drawn sizes assembled anew.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "installer/wizard/images/installer_art.h"
#include "kdsdk/ui/headless/png_reader.h"

namespace {

#include "installer/wizard/images/banner_image.inc"

TEST(InstallerArt, CommittedBannerIsTheDrawnOne) {
    const auto drawn = installer::art::banner();
    const auto png = kdsdk::ui::headless::decode_png(banner_png, sizeof banner_png);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 620);
    EXPECT_FALSE(png->has_alpha);
    EXPECT_TRUE(png->rgba == drawn.rgba) << "regenerate images/banner_image.inc with kdinstaller_make_images";
    // A purple ground: blue and red well above green at the top and bottom corners.
    for (int y : {2, 617}) {
        const std::uint8_t* c = &png->rgba[(static_cast<std::size_t>(y) * 320 + 2) * 4];
        EXPECT_GT(c[2], c[1] + 30) << y;
        EXPECT_GT(c[0], c[1] + 20) << y;
    }
}

TEST(InstallerArt, CommittedIconIsTheDrawnSizes) {
    std::ifstream in(QX_SOURCE_DIR "/installer/win/kdinstaller.ico", std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<installer::art::picture> icons;
    for (int size : installer::art::icon_sizes()) icons.push_back(installer::art::icon(size));
    const auto assembled = installer::art::assemble_ico(icons);
    ASSERT_FALSE(assembled.empty());
    EXPECT_TRUE(std::string(assembled.begin(), assembled.end()) == committed)
        << "regenerate installer/win/kdinstaller.ico with kdinstaller_make_images";
    EXPECT_EQ(installer::art::icon_sizes().size(), 7u);
    // The corners of the tile are transparent, its middle is not.
    const auto& big = icons.back();
    EXPECT_EQ(big.rgba[3], 0);
    EXPECT_EQ(big.rgba[(static_cast<std::size_t>(128) * big.width + 20) * 4 + 3], 255);
}

TEST(InstallerArt, IconFileEntriesPointAtTheirPngs) {
    std::vector<installer::art::picture> icons{installer::art::icon(16), installer::art::icon(256)};
    const auto ico = installer::art::assemble_ico(icons);
    ASSERT_GT(ico.size(), 6u + 32u);
    EXPECT_EQ(ico[2], 1);
    EXPECT_EQ(ico[4], 2);
    EXPECT_EQ(ico[6], 16);
    EXPECT_EQ(ico[6 + 16], 0);  // 256 is written as 0
    const std::uint32_t offset = ico[18] | ico[19] << 8 | ico[20] << 16 | ico[21] << 24;
    EXPECT_EQ(offset, 6u + 32u);
    EXPECT_EQ(std::string(ico.begin() + offset + 1, ico.begin() + offset + 4), "PNG");
    // A picture that is no square or too big gives no file.
    EXPECT_TRUE(installer::art::assemble_ico({installer::art::icon(300)}).empty());
}

}  // namespace
