// Frame capture through the simulated host: every action, every bit depth, the viewer's
// colour transform, pixel aspect, the clipboard, the save dialogs and the capture folder, and
// no host object left behind whatever fails.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "kdsdk/files.h"
#include "kdsdk/kd_exception.h"
#include "kdsdk/shell.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/bitmap.h"
#include "plugin/core/capture.h"
#include "plugin/core/effect_catalogue.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/pixel_convert.h"
#include "tools/aesim/frame_source.h"
#include "tools/aesim/host.h"
#include "tools/aesim/project_file.h"

using namespace qx_test;

namespace {

// Drives captures end to end against a simulated host and judges them by what comes out: image
// files read back, the clipboard, the dialog's arguments and the host's call log. shot describes a
// project, the fixture redirects folders, clock and dialogs, make_popup attaches the plug-in to
// the host, and capture sends it one request. expected_image works out the bytes from the pattern
// for this frame time, which shot also gives the composition, so the two must stay equal. Rounds
// of one test share the fixture's folder, so those that save into it empty it first.
// expect_nothing_left then asks the host for leftovers.
constexpr AE_Time frame_time{7, 25};

AEGP_WorldType world_type(int bits) {
    // Any depth other than 8 or 16 counts as 32 bits.
    return bits == 8 ? AEGP_WorldType_8 : bits == 16 ? AEGP_WorldType_16 : AEGP_WorldType_32;
}

// Shot.aep with one composition "Main" (a text layer "Title") of the given size, active.
aesim::host_config shot(int bits, int width, int height) {
    aesim::host_config c;
    c.project_name = "Shot.aep";
    c.bits_per_channel = bits;
    aesim::host_config::composition main;
    main.name = "Main";
    main.layers = {{"Title", "", AEGP_ObjectType_TEXT}};
    main.width = width;
    main.height = height;
    // expected_image uses the same constant; another time here would render a pattern the expected
    // bytes do not match.
    main.current_time = frame_time;
    c.compositions = {main};
    c.active_item = 0;
    return c;
}

// The image the capture must give for the pattern: blue, green, red, alpha rows. With the
// viewer's transform the colours are transformed and alpha is the rendered one.
std::vector<std::uint8_t> expected_image(int bits, int width, int height, bool transform, int downsample = 1) {
    const AEGP_WorldType type = world_type(bits);
    // Bytes per channel, not bits: 8 gives 1, 16 gives 2, 32 gives 4.
    const int bpc = bits == 32 ? 4 : bits / 8;
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is at index 0, then red, green and blue. With a downsample of 2, output pixel
            // (3, 1) is the pattern's pixel (6, 2).
            std::array<std::uint32_t, 4> v =
                aesim::pattern_pixel(x * downsample, y * downsample, frame_time.value, type);
            // Starts at 1 to leave out alpha, which the viewer's transform must not change.
            for (int c = 1; c < 4 && transform; ++c) v[c] = aesim::view_transform_channel(v[c], c, type);
            // Walks the channels backwards to turn alpha-first into blue-first order. The
            // conversion to bytes is the plug-in's own, so a change in its rounding moves the
            // expected bytes along with the captured ones.
            for (int c : {3, 2, 1, 0}) out.push_back(quorix::float_to_byte(quorix::channel_to_float(v[c], bpc)));
        }
    }
    return out;
}

// Rows are packed top to bottom without padding, width * 4 bytes each, so the bytes compare
// directly with expected_image. A file that cannot be loaded leaves zero sizes and no bytes.
struct decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

// An image file as the system decodes it (premultiplied; the pattern is opaque).
decoded read_image(const std::filesystem::path& path) {
    kdsdk::ui::bitmap b;
    decoded d;
    // Returns before any lock is taken, so there is nothing to unlock. The caller's comparison of
    // sizes or bytes then reports the missing image.
    if (!b.load_image(kd(path))) return d;
    const kdsdk::ui::pixel_lock lock = b.lock_pixels();
    d.width = lock.width;
    d.height = lock.height;
    // Copies row by row because the stride may be longer than the visible pixels; copying the
    // block whole would bring padding into the comparison.
    for (int y = 0; y < lock.height; ++y)
        d.bgra.insert(d.bgra.end(), lock.data + static_cast<std::size_t>(y) * lock.stride,
                      lock.data + static_cast<std::size_t>(y) * lock.stride + lock.width * 4);
    b.unlock_pixels(lock);
    return d;
}

std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing folder yields an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(utf8_of(e.path().filename()));
    // Directory order is not specified, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string dump(const aesim::host& h) {
    std::string out;
    for (const auto& r : h.log()) out += r.to_string() + "\n";
    return out;
}

// The save dialogs without a modal window: records what it was asked and answers as told.
struct scripted_shell : kdsdk::shell_backend {
    // Left empty, this is the answer of a cancelled dialog.
    std::vector<kdsdk::file_path> answer;
    bool fail = false;
    int calls = 0;
    void* parent = nullptr;
    int kind = -1;
    std::string title;
    std::vector<kdsdk::file_filter> filters;
    int default_filter = -1;
    // A value no caller passes, like the -1 of kind and default_filter, so that an empty name seen
    // later proves the dialog was asked with one.
    std::string default_name = "unset";

    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle p, int k, std::string_view t,
                                              const std::vector<kdsdk::file_filter>& f, int d,
                                              std::string_view n) override {
        ++calls;
        parent = p;
        kind = k;
        title = t;
        filters = f;
        default_filter = d;
        default_name = n;
        // Thrown after the arguments are recorded, so a failing dialog still counts as a call.
        if (fail) throw kd_exception("unable to display the file dialog box");
        return answer;
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle, std::string_view, const kdsdk::file_path&) override {
        return {};
    }
    void shell_open(std::string_view) override {}
    void shell_reveal(const kdsdk::file_path&) override {}
};

// Everything replaced here is global to the process and must be put back in TearDown. Hosts and
// popups are made by the tests themselves, which can then configure the project first.
class FrameCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps settings, presets and other files the plug-in looks up in known folders inside the
        // scratch folder, away from the user's own.
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, dir_.path("docs"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, dir_.path("local"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, dir_.path("common"));
        captures_ = dir_.folder("captures");
        // 1 July 2018, 14:05:09 local time.
        quorix::set_capture_clock([] {
            std::tm t{};
            // std::tm counts years from 1900 and months from zero, so 118 is 2018 and month 6 is
            // July. The expected file names depend on these values.
            t.tm_year = 118;
            t.tm_mon = 6;
            t.tm_mday = 1;
            t.tm_hour = 14;
            t.tm_min = 5;
            t.tm_sec = 9;
            return t;
        });
        // The backend is a member of the fixture, so the global pointer must not outlive the test;
        // TearDown sets it back to null.
        kdsdk::set_shell_backend(&shell_);
        // A read past a world's memory (which ends at an unreadable page) ends the test
        // process at once with a word on what happened, instead of waiting for a debugger.
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* info) -> LONG {
            std::fprintf(stderr, "fault 0x%08lx at %p: the capture read or wrote memory it must not\n",
                         info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
            // TerminateProcess runs no exit handlers, so the message is flushed before it.
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
            return EXCEPTION_EXECUTE_HANDLER;
        });
    }
    void TearDown() override {
        kdsdk::set_shell_backend(nullptr);
        quorix::set_capture_clock({});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
        // Set by just the tests that run the set-up, but cleared after each test so that none
        // inherits the path.
        quorix::testing_override_host_executable({});
    }

    // The popup works through the host's suite, so the host must outlive it. The tests declare the
    // host first, and reverse destruction then takes the popup down before it.
    std::unique_ptr<quorix::EffectsPopup> make_popup(aesim::host& h) {
        auto popup = std::make_unique<quorix::EffectsPopup>(h.basic_suite(), 3, 0);
        // Set directly in the live settings, so a folder capture lands where files_in looks.
        popup->settings().capture_folder = kd(captures_).to_string();
        return popup;
    }
    // Hands the request straight to on_capture, without the palette and without an idle call. An
    // exception therefore reaches the test itself, which the EXPECT_THROW checks rely on.
    static void capture(quorix::EffectsPopup& popup, int action) {
        kdsdk::ui::event_info request;
        request.type = kdsdk::ui::event_type::capture_request;
        // The event carries an unsigned value, so an action of -1 travels as the largest 64-bit
        // number.
        request.parameter = static_cast<std::uint64_t>(action);
        popup.on_capture(request);
    }
    // Mostly called while the popup is still alive, so a leftover it reports was not given back by
    // the capture itself rather than hidden by a later clean-up.
    static void expect_nothing_left(const aesim::host& h, const std::string& what) {
        EXPECT_TRUE(h.live_objects().empty()) << what << "\n" << dump(h);
        EXPECT_TRUE(h.unreleased().empty()) << what;
    }

    scratch_folder dir_;
    std::filesystem::path captures_;
    scripted_shell shell_;
};

// What the project and composition names of shot and the fixture's clock give together; changing
// any of the three means changing this name.
const char* const first_name = "Shot_Main_2018-07-01_14.05.09.png";

// Runs six rounds, each depth with and without a selected layer, each with its own host so that
// the call counts start at zero.
TEST_F(FrameCapture, IntoTheFolderAtEveryDepthAndASecondCaptureInTheSameSecond) {
    for (int bits : {8, 16, 32}) {
        for (bool layer : {false, true}) {
            // Removed and made anew because the last round's files would otherwise push this
            // capture to a suffixed name.
            std::filesystem::remove_all(captures_);
            std::filesystem::create_directories(captures_);
            aesim::host_config c = shot(bits, 13, 5);  // odd width: groups of four, a pair, one
            // Index 0 is the layer "Title"; -1 stands for no selection.
            c.selected_layer = layer ? 0 : -1;
            aesim::host h(c);
            auto popup = make_popup(h);
            const std::string what = std::to_string(bits) + " bits" + (layer ? ", a layer selected" : "");
            capture(*popup, quorix::capture_request_folder);
            ASSERT_EQ(files_in(captures_), std::vector<std::string>{first_name}) << what << "\n" << dump(h);
            const decoded first = read_image(captures_ / first_name);
            EXPECT_EQ(first.width, 13) << what;
            EXPECT_EQ(first.height, 5) << what;
            EXPECT_EQ(first.bgra, expected_image(bits, 13, 5, false)) << what;
            // The time of the layer, in composition time, or of the composition's item.
            EXPECT_EQ(h.count("call", "AEGP_GetLayerCurrentTime"), layer ? 1u : 0u) << what;
            // Checked before the second capture, which would raise the count of whichever call is
            // used to 2.
            EXPECT_EQ(h.count("call", "AEGP_GetItemCurrentTime"), layer ? 0u : 1u) << what;

            const auto first_bytes = std::filesystem::file_size(captures_ / first_name);
            capture(*popup, quorix::capture_request_folder);
            // The clock stands still, so the second capture asks for the same name. The suffixed
            // name sorts first because a space comes before a dot.
            EXPECT_EQ(files_in(captures_),
                      (std::vector<std::string>{"Shot_Main_2018-07-01_14.05.09 (2).png", first_name}))
                << what;
            // An unchanged size shows that the first file is still there in full after the second
            // capture.
            EXPECT_EQ(std::filesystem::file_size(captures_ / first_name), first_bytes) << what;
            expect_nothing_left(h, what);
        }
    }
}

// Each row without a project gives the project a depth other than the expected one, so the result
// shows which source was used: with a project of 32 bits and a script answering "8", the frame
// must be rendered at 8. The file name loses its "Shot_" part in these rows, since the project's
// name cannot be had either.
TEST_F(FrameCapture, BitDepthFromTheProjectOrFromTheScript) {
    const struct {
        const char* what;
        int project_bits;
        bool project_given;
        const char* script;  // null: the project's depth in digits
        const char* rendered;
        int expected_bits;
        const char* name;
    } cases[] = {
        {"the project's depth", 16, true, nullptr, "16 bits", 16, first_name},
        {"no project: the script says 16", 8, false, "16", "16 bits", 16, "Main_2018-07-01_14.05.09.png"},
        {"no project: the script says 8", 32, false, "8", "8 bits", 8, "Main_2018-07-01_14.05.09.png"},
        {"no project: the script says 32", 8, false, "32", "32 bits", 32, "Main_2018-07-01_14.05.09.png"},
        {"no project: anything else is 32 bits", 8, false, "sixteen", "32 bits", 32, "Main_2018-07-01_14.05.09.png"},
        {"no project: an empty answer", 16, false, "", "32 bits", 32, "Main_2018-07-01_14.05.09.png"},
    };
    for (const auto& k : cases) {
        std::filesystem::remove_all(captures_);
        std::filesystem::create_directories(captures_);
        aesim::host_config c = shot(k.project_bits, 6, 3);
        // Makes the project lookup fail while the composition stays active, so the capture goes on
        // and has to ask the script.
        if (!k.project_given) c.failing_calls["AEGP_GetProjectByIndex"] = std::nullopt;
        if (k.script) c.bits_per_channel_script = k.script;
        aesim::host h(c);
        auto popup = make_popup(h);
        capture(*popup, quorix::capture_request_folder);
        EXPECT_EQ(files_in(captures_), std::vector<std::string>{k.name}) << k.what;
        EXPECT_EQ(read_image(captures_ / k.name).bgra, expected_image(k.expected_bits, 6, 3, false)) << k.what;
        // The saved PNG has 8 bits per channel at every depth, so the host's render record is
        // searched for the depth actually asked for. The comma on each side ties the match to a
        // whole field of the record.
        bool rendered = false;
        for (const auto& r : h.log())
            rendered = rendered || (r.kind == "host" && r.name == "render" &&
                                    r.detail.find(std::string(", ") + k.rendered + ",") != std::string::npos);
        EXPECT_TRUE(rendered) << k.what << "\n" << dump(h);
        // With a project at hand the script must not run at all; without one it runs once.
        EXPECT_EQ(h.count("call", "AEGP_ExecuteScript"), k.project_given ? 0u : 1u) << k.what;
        expect_nothing_left(h, k.what);
    }
}

// Covers all three depths because each has its own channel format in the host's worlds. The width
// of 9 is odd, so a row does not divide evenly into groups of two or four pixels.
TEST_F(FrameCapture, TheViewersTransformChangesColoursAndKeepsAlpha) {
    for (int bits : {8, 16, 32}) {
        std::filesystem::remove_all(captures_);
        std::filesystem::create_directories(captures_);
        aesim::host_config c = shot(bits, 9, 4);
        c.compositions[0].color_transform = true;
        aesim::host h(c);
        auto popup = make_popup(h);
        // The scratch world's rows are longer than the rendered ones and the rendered world
        // ends at an unreadable page: a copy of the longer rows would fault here.
        ASSERT_NO_THROW(capture(*popup, quorix::capture_request_folder)) << bits << " bits";
        const decoded d = read_image(captures_ / first_name);
        // The expected image is transformed in its colours and keeps the rendered alpha, so a
        // capture that took alpha from the converted world would differ if the conversion touched
        // it.
        EXPECT_EQ(d.bgra, expected_image(bits, 9, 4, true)) << bits << " bits\n" << dump(h);
        // One conversion for the whole frame, and the working-space profile made for it is
        // disposed once.
        EXPECT_EQ(h.count("call", "PF_ConvertWorkingToView"), 1u);
        EXPECT_EQ(h.count("call", "PF_DisposeProfile"), 1u);
        expect_nothing_left(h, std::to_string(bits) + " bits");
    }
}

// The saved width is the rendered width times the aspect, with the fraction cut off, and the
// height stays: 1920 * 10 / 11 is 1745.45, saved as 1745. A downsample of 2 turns 64 x 32 into 32
// x 16 unless full resolution is on.
TEST_F(FrameCapture, PixelAspectAndFullResolution) {
    const struct {
        const char* what;
        int width, height;
        AE_Ratio aspect;
        int downsample;
        bool full_resolution;
        int saved_width, saved_height;
    } cases[] = {
        {"anamorphic 2:1 at 1920", 1920, 2, {2, 1}, 1, false, 3840, 2},
        {"square pixels keep the size", 1920, 2, {1, 1}, 1, false, 1920, 2},
        {"10:11 truncates", 1920, 2, {10, 11}, 1, false, 1745, 2},
        {"the host's downsample stays without full resolution", 64, 32, {1, 1}, 2, false, 32, 16},
        {"full resolution renders 1 x 1", 64, 32, {1, 1}, 2, true, 64, 32},
    };
    for (const auto& k : cases) {
        std::filesystem::remove_all(captures_);
        std::filesystem::create_directories(captures_);
        aesim::host_config c = shot(8, k.width, k.height);
        c.compositions[0].pixel_aspect = k.aspect;
        c.compositions[0].downsample = k.downsample;
        aesim::host h(c);
        auto popup = make_popup(h);
        // Changed on the live settings after the popup is made; the capture reads it when the
        // request comes.
        popup->settings().full_resolution = k.full_resolution;
        capture(*popup, quorix::capture_request_folder);
        const decoded d = read_image(captures_ / first_name);
        EXPECT_EQ(d.width, k.saved_width) << k.what;
        EXPECT_EQ(d.height, k.saved_height) << k.what;
        // The host's own downsample factor is overridden for full resolution alone; otherwise the
        // call must not appear.
        EXPECT_EQ(h.count("call", "AEGP_SetDownsampleFactor"), k.full_resolution ? 1u : 0u) << k.what;
        // Bytes are compared for square pixels alone, since a stretched image no longer matches
        // the pattern pixel for pixel. The cast is there because the denominator is unsigned and
        // the numerator signed.
        if (k.aspect.num == static_cast<std::int32_t>(k.aspect.den)) {
            // At full resolution the pattern is sampled at every pixel, so the step is 1 although
            // the composition says 2.
            EXPECT_EQ(d.bgra,
                      expected_image(8, k.saved_width, k.saved_height, false, k.full_resolution ? 1 : k.downsample))
                << k.what;
        }
        expect_nothing_left(h, k.what);
    }
}

using FrameCaptureOnDesktop = FrameCapture;

// Uses the system's real clipboard, which other programs share. The separate suite name lets the
// test be selected or left out apart from the rest of the fixture's tests.
TEST_F(FrameCaptureOnDesktop, ClipboardGetsABottomUpDib) {
    aesim::host h(shot(16, 5, 3));
    auto popup = make_popup(h);
    capture(*popup, quorix::capture_request_clipboard);
    std::vector<std::uint8_t> dib;
    // Another process may hold the clipboard open for a moment, so this tries up to 20 times, 25
    // ms apart, about half a second in all.
    for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) Sleep(25);
    // The handle belongs to the clipboard: its bytes are copied out before the clipboard is
    // closed, and it is not freed here.
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(data));
        if (bytes) dib.assign(bytes, bytes + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    // A 40-byte header and 5 * 3 pixels of 4 bytes make 100. At least, not exactly, because
    // GlobalSize may report a block larger than was asked for.
    ASSERT_GE(dib.size(), 40u + 5 * 3 * 4);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 5);
    EXPECT_EQ(header.biHeight, 3);  // positive: bottom-up
    EXPECT_EQ(header.biBitCount, 32);
    const std::vector<std::uint8_t> top_down = expected_image(16, 5, 3, false);
    for (int row = 0; row < 3; ++row) {
        // A row is 5 * 4 = 20 bytes, already a multiple of four, so the DIB has no padding between
        // rows. Row 0 in memory is the picture's bottom row, hence 2 - row on the other side.
        const std::uint8_t* dib_row = dib.data() + 40 + static_cast<std::size_t>(row) * 20;
        EXPECT_TRUE(std::equal(dib_row, dib_row + 20, top_down.begin() + (2 - row) * 20)) << "DIB row " << row;
    }
    // A clipboard capture must not save a file as well.
    EXPECT_TRUE(files_in(captures_).empty());
    expect_nothing_left(h, "clipboard");
}

TEST_F(FrameCapture, SaveDialogsWriteTheChosenFileAndCancelWritesNothing) {
    const struct {
        int action;
        const char* title;
        const char* filter_name;
        const char* pattern;
        const char* file;
    } cases[] = {
        {quorix::capture_request_png, "Save to PNG", "PNG files (*.png)", "*.png", "chosen.png"},
        {quorix::capture_request_jpg, "Save to JPG", "JPG files (*.jpg)", "*.jpg", "chosen.jpg"},
    };
    for (const auto& k : cases) {
        aesim::host h(shot(8, 12, 7));
        auto popup = make_popup(h);
        const std::filesystem::path chosen = dir_.folder("chosen") / k.file;
        // Puts the call count and the recorded arguments back to their start for the second
        // format. It is assigned in place, so the registered backend pointer stays valid.
        shell_ = scripted_shell{};
        shell_.answer = {kd(chosen)};
        capture(*popup, k.action);
        EXPECT_EQ(shell_.calls, 1);
        EXPECT_EQ(shell_.kind, kdsdk::file_browser::save_dialog);
        EXPECT_EQ(shell_.title, k.title);
        ASSERT_EQ(shell_.filters.size(), 1u);
        EXPECT_EQ(shell_.filters[0].name, k.filter_name);
        EXPECT_EQ(shell_.filters[0].pattern, k.pattern);
        EXPECT_EQ(shell_.default_filter, 0);
        EXPECT_EQ(shell_.default_name, "");
        // The dialog belongs to the host's main window.
        EXPECT_EQ(shell_.parent, static_cast<void*>(h.window(aesim::window_role::main)));
        const decoded d = read_image(chosen);
        EXPECT_EQ(d.width, 12) << k.file;
        EXPECT_EQ(d.height, 7) << k.file;
        std::ifstream file(chosen, std::ios::binary);
        char magic[3] = {};
        file.read(magic, 3);
        if (k.action == quorix::capture_request_png) {
            // A PNG file starts with the byte 0x89 followed by "PNG"; of the three bytes read, the
            // last two are therefore "PN".
            EXPECT_EQ(std::string(magic + 1, 2), "PN");
            EXPECT_EQ(d.bgra, expected_image(8, 12, 7, false));
        } else {
            // FF D8 is the start marker of a JPEG file. JPEG is lossy, so its pixels are not
            // compared, just its size and this marker.
            EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF);
            EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);
        }
        // Windows does not delete a file that this stream still holds open, and the check after
        // the cancelled dialog needs the folder empty.
        file.close();
        std::filesystem::remove(chosen);

        shell_.answer.clear();  // cancelled
        capture(*popup, k.action);
        // The dialog was shown a second time, so the missing file comes from the cancelled answer
        // and not from a capture that never asked.
        EXPECT_EQ(shell_.calls, 2);
        EXPECT_TRUE(files_in(chosen.parent_path()).empty()) << k.file;
        EXPECT_TRUE(files_in(captures_).empty());
        expect_nothing_left(h, k.file);
    }
}

TEST_F(FrameCapture, NoCompositionAFailedRenderAndOtherActionsWriteNothing) {
    {
        aesim::host_config c = shot(8, 4, 4);
        // No item is active, so the capture ends before it makes any render options.
        c.active_item = -1;
        aesim::host h(c);
        auto popup = make_popup(h);
        capture(*popup, quorix::capture_request_folder);
        EXPECT_EQ(h.count("call", "AEGP_NewFromItem"), 0u);
        expect_nothing_left(h, "no composition");
    }
    {
        aesim::host h(shot(16, 0, 0));  // the render leaves an empty world
        auto popup = make_popup(h);
        // An empty frame is no error to the user: nothing is thrown, and each of the four actions
        // stops after its render, before the pixel aspect is read or a dialog opens.
        for (int action : {0, 1, 2, 3}) EXPECT_NO_THROW(capture(*popup, action)) << action;
        EXPECT_EQ(h.count("call", "AEGP_RenderAndCheckoutFrame"), 4u);
        EXPECT_EQ(h.count("call", "AEGP_GetItemPixelAspectRatio"), 0u);
        EXPECT_EQ(shell_.calls, 0);
        expect_nothing_left(h, "a failed render");
    }
    for (int action : {4, 6, 44, -1}) {
        aesim::host h(shot(8, 4, 4));
        auto popup = make_popup(h);
        capture(*popup, action);
        // A number that stands for no action still costs one render, but the frame goes nowhere
        // and is given back.
        EXPECT_EQ(h.count("call", "AEGP_RenderAndCheckoutFrame"), 1u) << action;
        EXPECT_EQ(shell_.calls, 0);
        expect_nothing_left(h, "action " + std::to_string(action));
    }
    EXPECT_TRUE(files_in(captures_).empty());
}

// Lets one host call fail per row, on a path that would otherwise succeed. Whatever was taken
// before the failing step must be given back, both when the failure is thrown and when the capture
// carries on without the answer. A new host per row keeps leftovers from being counted twice.
TEST_F(FrameCapture, AFailureAtAnyStepLeavesNoHostObjectAndNoFile) {
    const struct {
        const char* failing;
        bool throws;
        bool without_project;
    } cases[] = {
        {"AEGP_GetItemCurrentTime", true, false},
        {"AEGP_NewFromItem", true, false},
        {"AEGP_SetTime", true, false},
        {"AEGP_SetWorldType", true, false},
        {"AEGP_RenderAndCheckoutFrame", true, false},
        {"AEGP_GetReceiptWorld", true, false},
        {"AEGP_FillOutPFEffectWorld", true, false},
        {"PF_NewWorkingSpaceProfile", true, false},
        {"AEGP_New", true, false},
        {"AEGP_GetRowBytes", true, false},
        {"AEGP_GetBaseAddr16", true, false},
        {"PF_ConvertWorkingToView", true, false},
        {"AEGP_GetItemPixelAspectRatio", true, false},
        {"AEGP_NewMemHandle", true, true},
        // The script is only a fallback: without its answer the frame is taken at 32 bits.
        {"AEGP_ExecuteScript", false, true},
        {"AEGP_LockMemHandle", false, true},
        {"AEGP_GetMemHandleSize", false, true},
    };
    for (const auto& k : cases) {
        std::filesystem::remove_all(captures_);
        std::filesystem::create_directories(captures_);
        aesim::host_config c = shot(16, 7, 3);
        // Without the transform the profile, the scratch world and the conversion would not be
        // reached, and their rows could not fail. The depth of 16 bits serves the
        // AEGP_GetBaseAddr16 row in the same way.
        c.compositions[0].color_transform = true;
        c.failing_calls[k.failing] = std::nullopt;
        // The script and its memory handle come into play just when the project cannot be had.
        if (k.without_project) c.failing_calls["AEGP_GetProjectByIndex"] = std::nullopt;
        aesim::host h(c);
        auto popup = make_popup(h);
        if (k.throws)
            EXPECT_THROW(capture(*popup, quorix::capture_request_folder), kd_exception) << k.failing;
        else
            EXPECT_NO_THROW(capture(*popup, quorix::capture_request_folder)) << k.failing;
        // A capture that throws leaves no file, not even a partly written one; one that falls back
        // to 32 bits still saves its single image.
        EXPECT_EQ(files_in(captures_).size(), k.throws ? 0u : 1u) << k.failing;
        expect_nothing_left(h, k.failing);
    }
    // A dialog that fails, and an encoder that cannot write (the capture folder is gone).
    {
        aesim::host_config c = shot(16, 7, 3);
        c.compositions[0].color_transform = true;
        aesim::host h(c);
        auto popup = make_popup(h);
        shell_.fail = true;
        EXPECT_THROW(capture(*popup, quorix::capture_request_png), kd_exception);
        expect_nothing_left(h, "a failing dialog");
        // With the folder gone the render succeeds and the failure comes at the very end, when the
        // finished image is written.
        std::filesystem::remove_all(captures_);
        EXPECT_THROW(capture(*popup, quorix::capture_request_folder), kd_exception);
        expect_nothing_left(h, "an encoder that cannot write");
    }
}

TEST_F(FrameCapture, RebuildHandsTheNewCatalogueToThePalette) {
    // The set-up looks up the host's folders from this path, so it must be in place before the
    // first idle call.
    quorix::testing_override_host_executable(kd(dir_.at("programs/AE/Support Files/host.exe")));
    aesim::host_config c = shot(8, 4, 4);
    c.installed_effects = {{"Gaussian Blur", "Blur & Sharpen"}};
    aesim::host h(c);
    auto popup = make_popup(h);
    popup->on_idle();
    ASSERT_TRUE(popup->set_up()) << dump(h);
    ASSERT_NE(popup->palette(), nullptr);
    const std::size_t before = popup->palette()->effects().size();
    // A preset saved by the user after the set-up.
    const std::filesystem::path presets = dir_.folder("docs/Adobe/After Effects CC 2018/User Presets");
    // The temporary stream closes at the end of the statement, so the preset is complete on disk
    // before the rebuild looks for it.
    std::ofstream(presets / "Glow.ffx") << "preset";
    capture(*popup, quorix::capture_request_rebuild);
    // Exactly one more entry, in the palette's list here and in the popup's own below, so neither
    // keeps the old catalogue.
    EXPECT_EQ(popup->palette()->effects().size(), before + 1) << dump(h);
    EXPECT_EQ(popup->effects().size(), before + 1);
    // A rebuild travels as a capture request but must not render a frame.
    EXPECT_EQ(h.count("call", "AEGP_NewFromItem"), 0u);
    // This popup went through the whole set-up, so it is shut down before the host is asked for
    // leftovers.
    popup->on_death();
    expect_nothing_left(h, "rebuild");
}

// Goes through the palette's command instead of the capture helper, so it also covers the palette
// raising the request and the core receiving it.
TEST_F(FrameCapture, ThePalettesScreenshotCommandSavesIntoTheFolder) {
    quorix::testing_override_host_executable(kd(dir_.at("programs/AE/Support Files/host.exe")));
    aesim::host h(shot(16, 8, 6));
    auto popup = make_popup(h);
    popup->on_idle();
    ASSERT_TRUE(popup->set_up()) << dump(h);
    // Assigned again after the set-up, so the command finds this folder whatever the set-up left
    // in the settings.
    popup->settings().capture_folder = kd(captures_).to_string();
    // The panel's "screenshot": the palette raises the request, the core renders and saves.
    popup->perform_action(quorix::palette_screenshot);
    ASSERT_EQ(files_in(captures_), std::vector<std::string>{first_name}) << dump(h);
    EXPECT_EQ(read_image(captures_ / first_name).bgra, expected_image(16, 8, 6, false));
    popup->on_death();
    expect_nothing_left(h, "screenshot command");
}

TEST_F(FrameCapture, AProjectFileRendersThePngBesideIt) {
    // A 5 x 3 picture with a different colour in every pixel, saved beside the project.
    const std::filesystem::path folder = dir_.folder("project");
    std::vector<std::uint8_t> picture;
    {
        aesim::host h(aesim::host_config{});
        auto popup = make_popup(h);  // the toolkit's platform for the bitmap
        kdsdk::ui::bitmap b;
        b.create({5, 3}, 1);
        const kdsdk::ui::pixel_lock lock = b.lock_pixels();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Blue rises with x, green with y and red falls with both, so swapped rows,
                // columns or channels would show. Red goes down to 200 - 40 - 2 = 158 and the
                // others up to 160, so no value leaves the byte range. Full alpha keeps
                // premultiplied and plain colours the same.
                const std::uint8_t px[4] = {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(80 * y),
                                            static_cast<std::uint8_t>(200 - 10 * x - y), 255};
                std::memcpy(lock.data + static_cast<std::size_t>(y) * lock.stride + x * 4, px, 4);
                picture.insert(picture.end(), px, px + 4);
            }
        // The picture is unlocked before it is saved, which ends the direct access to its pixels.
        b.unlock_pixels(lock);
        ASSERT_TRUE(b.save_to_file(kd(folder / "Main.png"), 1));
    }
    // The script's depth differs from the project's on purpose, and the frame is named relative to
    // this file's folder.
    std::ofstream(folder / "shot.json") << R"({"aesim_project": 1, "project": {
        "name": "Shot.aep", "bits_per_channel": 16, "bits_per_channel_script": "8",
        "compositions": [{"name": "Main", "width": 5, "height": 3, "pixel_aspect": [1, 1],
                          "current_time": [3, 30], "downsample": 1, "frame": "Main.png",
                          "viewer": true, "color_transform": false}],
        "active_item": "Main"}})";
    std::string error;
    auto config = aesim::read_project_file((folder / "shot.json").wstring(), error);
    // The lines below dereference the result, so the test has to stop here if the file was
    // refused.
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->bits_per_channel_script, "8");
    ASSERT_EQ(config->compositions.size(), 1u);
    EXPECT_EQ(config->compositions[0].current_time.value, 3);
    EXPECT_EQ(config->compositions[0].current_time.scale, 30u);
    aesim::host h(*config);
    auto popup = make_popup(h);
    capture(*popup, quorix::capture_request_folder);
    // 8 bits in the PNG, 16 in the world: 255 becomes 32768 and back, every value survives.
    EXPECT_EQ(read_image(captures_ / first_name).bgra, picture) << dump(h);
    expect_nothing_left(h, "project file");

    // Each text is put into an otherwise valid composition and must be refused by itself: a frame
    // outside the project's folder, a ratio with one number, a time scale of zero, a downsample of
    // zero, a negative width, and a misspelt key, which is an error and not ignored.
    for (const char* bad : {R"("frame": "../elsewhere.png")", R"("pixel_aspect": [2])", R"("current_time": [1, 0])",
                            R"("downsample": 0)", R"("width": -1)", R"("colour_transform": true)"}) {
        const std::string text =
            std::string(R"({"aesim_project": 1, "project": {"compositions": [{"name": "Main", )") + bad + "}]}}";
        EXPECT_FALSE(aesim::parse_project(text, error)) << bad;
    }
}

}  // namespace
