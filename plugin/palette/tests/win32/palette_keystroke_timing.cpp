// Keystroke to painted palette on the Win32 backend (run it under Wine by hand; it reports and
// gates nothing): the palette over a 20,000-entry catalogue of effect-like names, a key posted
// to its window as the system would send it (the message loop makes the character), and the time until every message is
// handled and nothing is left to paint. Two queries in the same run: the worst (one common letter, thousands of rows)
// and one that lists a single row.
//   wine quorix_palette_keystroke_timing.exe [--repetitions=N]

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/effect_names.h"
#include "kdsdk/files.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/native_window_win32.h"
#include "kdsdk/ui/win32/tests/support/message_pump.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "plugin/palette/effects_popup_window.h"

namespace {

namespace ui = kdsdk::ui;
using clock_type = std::chrono::steady_clock;
using kdsdk::ui::win32::testing::pump;
using kdsdk::ui::win32::testing::pump_until_painted;

struct timing {
    double ms = 0;
    std::size_t rows = 0;
    std::size_t made = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--repetitions=", 14) == 0) reps = std::max(1, std::atoi(argv[i] + 14));
    }
    qx_test::scratch_folder dir;
    const qx_test::scratch_data_folders data_folders(dir);
    {
        ui::win32::platform host;
        quorix::EffectsSettings settings;
        ui::win32::testing::system_parent main_window(200, 100);
        auto palette = std::make_unique<quorix::EffectsPopupWindow>(main_window.parent, &settings);
        std::vector<quorix::EffectEntry> catalogue = qx_bench::effect_like_catalogue(20'000);
        // The one entry the single-row query finds.
        catalogue[12'345].name = "Zebra Stripes";
        catalogue[12'345].lower_name = "zebra stripes";
        catalogue[12'345].is_preset = false;
        palette->set_effects(std::move(catalogue));
        SetCursorPos(800, 600);
        palette->run_command("Project", "Comp", "Layer", quorix::palette_show);
        pump(500);  // shown, placed, the search box focused
        const HWND w = static_cast<ui::win32::win32_window&>(palette->native()).hwnd();

        struct query {
            const char* label;
            const char* text;  // all but the last character typed beforehand, untimed
        };
        const query queries[] = {{"worst query \"e\"", "e"}, {"one-row query \"zebra s\"", "zebra s"}};
        std::printf("keystroke to painted palette, 20000 entries, %d repetitions, Wine, Win32 backend\n", reps);
        for (const query& q : queries) {
            const std::string text = q.text;
            std::vector<double> ms;
            std::size_t rows = 0, made = 0;
            for (int rep = -1; rep < reps; ++rep) {
                palette->search_box.inside.set_text(text.substr(0, text.size() - 1));
                pump_until_painted(w);
                const char last = text.back();
                const auto start = clock_type::now();
                PostMessageW(w, WM_KEYDOWN, static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(last))), 1);
                PostMessageW(w, WM_KEYUP, static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(last))),
                             0xC0000001);
                pump_until_painted(w);
                const double took = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
                if (palette->search_box.get_text() != text) {
                    std::printf("%s: the key did not reach the search box (text \"%s\")\n", q.label,
                                palette->search_box.get_text().c_str());
                    return 1;
                }
                if (rep >= 0) ms.push_back(took);
                // The same change again without the message loop: the search and relayout
                // alone, then what is left to paint.
                if (rep >= 0 && std::getenv("QX_TIMING_PARTS")) {
                    palette->search_box.inside.set_text(text.substr(0, text.size() - 1));
                    pump_until_painted(w);
                    const auto a = clock_type::now();
                    palette->search_box.inside.set_text(text);
                    const auto b = clock_type::now();
                    pump_until_painted(w);
                    const auto c = clock_type::now();
                    std::printf("    parts: search and relayout %.2f ms, paint %.2f ms\n",
                                std::chrono::duration<double, std::milli>(b - a).count(),
                                std::chrono::duration<double, std::milli>(c - b).count());
                }
                rows = palette->list_content.row_count();
                made = palette->list_content.made_rows();
            }
            // For comparison in the same run: the search alone, and a repaint of the window as it
            // stands (the least any keystroke costs on this backend).
            std::vector<double> search_ms, repaint_ms, rebuild_ms;
            quorix::EffectSearch search;
            quorix::SearchResults results;
            for (int rep = 0; rep < reps; ++rep) {
                const auto a = clock_type::now();
                search.search(text, palette->effects(), palette->favourites(), palette->blacklist(), results);
                const auto b = clock_type::now();
                palette->root().update();
                pump_until_painted(w);
                const auto c = clock_type::now();
                search_ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
                repaint_ms.push_back(std::chrono::duration<double, std::milli>(c - b).count());
                // The list rebuilt from those results: old rows and headers out, new ones made.
                const auto d = clock_type::now();
                palette->list_content.show_results(results, false, palette->shortcut_labels(), palette->color_scheme());
                const auto e = clock_type::now();
                rebuild_ms.push_back(std::chrono::duration<double, std::milli>(e - d).count());
            }
            const double m = median(ms);
            std::printf(
                "  %-26s %6zu rows, %zu row widgets made: median %.2f ms per keystroke (min %.2f, max %.2f); "
                "goal 16.7 ms\n"
                "  %-26s list rebuild %.3f ms (%.0f us per row made), search %.2f ms, repaint of the unchanged "
                "window %.2f ms (medians)\n",
                q.label, rows, made, m, *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), "", median(rebuild_ms),
                made ? median(rebuild_ms) * 1000.0 / static_cast<double>(made) : 0.0, median(search_ms),
                median(repaint_ms));
        }
        palette.reset();
    }
    return 0;
}
