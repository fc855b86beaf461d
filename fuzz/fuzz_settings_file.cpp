// The settings reader on arbitrary bytes behind a valid header: no record may be read past
// its end (the sanitizers watch the mapping), and what is read can be written and read again
// unchanged.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "plugin/palette/effects_settings.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "settings file: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto folder = qx_fuzz::scratch_root();
    std::vector<std::uint8_t> bytes{'K', 'D', 'C', 'H', 'F', 0, 0, 1};
    bytes.insert(bytes.end(), data, data + size);
    qx_fuzz::write_file(folder / "effects_settings", bytes.data(), bytes.size());

    static const quorix::EffectsSettings defaults;
    quorix::EffectsSettings read = defaults;
    quorix::read_settings_file(kdsdk::file_path(folder.native()).append("effects_settings"), read, false);

    // The capture folder is made by the writer: keep it inside the scratch folder.
    read.capture_folder = (folder / "capture").string();
    const auto again_folder = folder / "again";
    std::filesystem::create_directories(again_folder);
    const kdsdk::file_path again(again_folder.native());
    quorix::save_settings_file(read, {}, {}, {}, again, false);
    quorix::EffectsSettings back = defaults;
    quorix::read_settings_file(again.append("effects_settings"), back, false);
    require(back.color_scheme == read.color_scheme && back.shortcut == read.shortcut &&
                back.full_resolution == read.full_resolution && back.last_news_time == read.last_news_time &&
                back.custom_key == read.custom_key && back.custom_ctrl == read.custom_ctrl &&
                back.custom_alt == read.custom_alt && back.custom_shift == read.custom_shift &&
                back.custom_win == read.custom_win && back.custom_key_name == read.custom_key_name &&
                back.capture_folder == read.capture_folder,
            "round trip");
    return 0;
}
