// Opening the capture gallery over 2,000 captures with a warm thumbnail cache, against a
// baseline that decodes the same 2,000 cached PNG thumbnails (read into memory beforehand)
// on one thread, in the same run. Ours is a fresh gallery window's show_gallery up to its
// last thumbnail: the folder scan, the first screenful's cache lookups and decodes, the
// column's layout, the selection and the first paint (timed on its own as well), then the
// timer ticks that take the other thumbnails from the cache. The cache is made once, untimed,
// before the rounds.
// Runs on the headless backend; each round checks that every tile came from the cache.
//   quorix_gallery_open_bench [--repetitions=N]

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "kdsdk/blob_cache.h"
#include "kdsdk/files.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/images/png_writer.h"
#include "plugin/gallery/gallery_popup_window.h"
#include "plugin/gallery/thumbnail_cache.h"

namespace {

constexpr int capture_count = 2000;

std::vector<std::uint8_t> capture_png(int i) {
    // Small captures: a warm open never decodes them, only their 512-wide thumbnails.
    const int w = 160, h = 90;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t k = 0; k < rgba.size(); k += 4) {
        const std::size_t px = k / 4;
        rgba[k] = static_cast<std::uint8_t>(px % w + i);
        rgba[k + 1] = static_cast<std::uint8_t>(px / w * 2);
        rgba[k + 2] = static_cast<std::uint8_t>(i * 7);
        rgba[k + 3] = 255;
    }
    return kdsdk::ui::encode_png(w, h, true, rgba.data());
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = qx_bench::repetitions(argc, argv, 5);
    qx_bench::scratch dir("gallery");
    kdsdk::ui::headless::platform host;
    kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, kdsdk::file_path(dir.at("local").native()));
    std::filesystem::create_directories(dir.at("local"));
    std::filesystem::create_directories(dir.at("capture"));
    for (int i = 0; i < capture_count; ++i) {
        const std::filesystem::path p = dir.at("capture") / ("capture_" + std::to_string(i) + ".png");
        const auto bytes = capture_png(i);
        std::FILE* f = std::fopen(p.string().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        kdsdk::set_file_dates(kdsdk::file_path(p.native()), 1'600'000'000 + i, 1'600'000'000 + i);
    }
    const std::vector<quorix::EffectsColorScheme> schemes = quorix::build_color_schemes();
    quorix::EffectsSettings settings;
    settings.capture_folder = dir.at("capture").string();

    // Warm the cache, then read its thumbnails for the baseline.
    auto warm = std::make_unique<quorix::GalleryPopupWindow>(nullptr, &schemes[0], &settings);
    warm->show_gallery(&schemes[0]);
    while (warm->pending_thumbnails() > 0) host.advance_time(1);
    if (warm->thumbnails_made() != capture_count) {
        std::printf("gallery open: FAILED, %d thumbnails made of %d\n", warm->thumbnails_made(), capture_count);
        return 1;
    }
    warm.reset();
    std::vector<std::vector<std::uint8_t>> pngs;
    {
        kdsdk::blob_cache cache;
        cache.open(quorix::thumbnail_cache_path());
        for (int i = 0; i < capture_count; ++i) {
            const std::filesystem::path p = dir.at("capture") / ("capture_" + std::to_string(i) + ".png");
            std::vector<std::uint8_t> value = cache.get(kdsdk::file_path(p.native()).to_string());
            if (value.size() <= 8) {
                std::printf("gallery open: FAILED, no cached thumbnail for %d\n", i);
                return 1;
            }
            pngs.emplace_back(value.begin() + 8, value.end());
        }
    }

    std::unique_ptr<quorix::GalleryPopupWindow> gallery;
    std::vector<double> first_paint_ms;
    std::size_t decoded = 0;
    qx_bench::paired(
        "gallery open, warm cache, 2,000 captures", "near 1: lookups add little to the decodes", reps,
        [&](int) {
            gallery.reset();
            decoded = 0;
        },
        [&](int) {
            for (const auto& png : pngs) {
                kdsdk::ui::bitmap b;
                if (b.load_image(png.data(), png.size(), 1.0f) && b.get_size().x == quorix::thumbnail_width) ++decoded;
            }
            return decoded == pngs.size();
        },
        [&](int) {
            const auto start = std::chrono::steady_clock::now();
            gallery = std::make_unique<quorix::GalleryPopupWindow>(nullptr, &schemes[0], &settings);
            gallery->show_gallery(&schemes[0]);
            gallery->flush_updates();
            first_paint_ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            while (gallery->pending_thumbnails() > 0) host.advance_time(1);
            auto& native = static_cast<kdsdk::ui::headless::headless_window&>(gallery->native());
            return gallery->thumbnails().size() == static_cast<std::size_t>(capture_count) &&
                   gallery->thumbnails_made() == 0 && native.paint_count() > 0;
        });
    first_paint_ms.erase(first_paint_ms.begin());  // the warm-up round
    const qx_bench::spread p = qx_bench::spread_of(first_paint_ms);
    std::printf("%-44s min %.1f ms median %.1f ms max %.1f ms\n", "gallery first painted screenful", p.min, p.median,
                p.max);
    gallery.reset();
    kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
    return qx_bench::exit_code();
}
