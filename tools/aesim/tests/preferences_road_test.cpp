// The preferences through the simulated host: opened from the palette's settings button, the
// colour scheme and a recorded custom shortcut chosen with real messages posted to the modal
// window and its popups, then OK: the palette shows in the new scheme, the settings file holds
// the new values, and the idle calls open the palette with the new shortcut only. A timer of
// the thread drives the windows while their modal loops run.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin/palette/effects_color_scheme.h"
#include "tools/aesim/host.h"
#include "tools/aesim/tests/road_support.h"

namespace {

using road::dump;
using road::user_folder;

// The records of the settings file by tag (the chunk file: an 8-byte header, then tag, length
// and bytes).
std::map<std::uint32_t, std::string> settings_records() {
    const std::string bytes = qx_test::read_text(user_folder() / L"effects_settings");
    std::map<std::uint32_t, std::string> out;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        std::uint32_t tag = 0, length = 0;
        std::memcpy(&tag, bytes.data() + at, 4);
        std::memcpy(&length, bytes.data() + at + 4, 4);
        at += 8;
        if (at + length > bytes.size()) break;
        out[tag] = bytes.substr(at, length);
        at += length;
    }
    return out;
}
std::int32_t int_record(const std::map<std::uint32_t, std::string>& r, std::uint32_t tag) {
    std::int32_t v = -12345;
    auto it = r.find(tag);
    if (it != r.end() && it->second.size() == 4) std::memcpy(&v, it->second.data(), 4);
    return v;
}

std::uint32_t rgb_of(const kdsdk::vec4& c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}
std::uint32_t screen_pixel(POINT p) {
    HDC dc = GetDC(nullptr);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}
bool looks_like(std::uint32_t got, std::uint32_t want) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 2)
            return false;
    }
    return true;
}

// The steps a thread timer runs, one a tick, while the modal loops of the preferences, its
// drop-down menus and the shortcut recorder run.
struct driver {
    std::vector<std::function<bool()>> steps;  // false: not ready yet, try on the next tick
    std::size_t next = 0;
};
driver* running = nullptr;

void post_click(HWND w, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(w, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
void post_keys(HWND w, std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys) PostMessageW(w, WM_KEYDOWN, k, 1);
}

aesim::host_config project() {
    aesim::host_config c;
    c.project_name = "Intro.AEP";
    c.compositions = {{"Main Comp", {{"Title", "", AEGP_ObjectType_TEXT}}}};
    c.active_item = 0;
    c.selected_layer = 0;
    c.installed_effects = {{"Gaussian Blur", "Blur & Sharpen"}, {"Glow", "Stylize"}};
    return c;
}

class PreferencesRoad : public road::host_fixture {
protected:
    void SetUp() override {
        host_fixture::SetUp();
        start(project());
    }
    // Holds the keys for one idle call, then releases them; answers whether the palette opened.
    bool press_shortcut(std::vector<int> keys) {
        const std::size_t before = host_->traces().size();
        host_->move_mouse({700, 400});
        host_->set_keys(keys);
        host_->idle(1);
        host_->set_keys({});
        host_->idle(1);
        host_->wait(300);
        const auto t = host_->traces();
        for (std::size_t i = before; i < t.size(); ++i) {
            if (t[i].rfind("Quorix: palette shown", 0) == 0) return true;
        }
        return false;
    }
    HWND find(const wchar_t* title) { return host_->find_window(title); }
};

using PreferencesRoadOnDesktop = PreferencesRoad;

TEST_F(PreferencesRoadOnDesktop, SchemeAndCustomShortcutChosenInThePreferencesTakeEffectOnOk) {
    ASSERT_TRUE(press_shortcut({VK_LCONTROL, VK_SPACE})) << dump(*host_);
    HWND palette = find(L"Effects Popup");
    ASSERT_TRUE(palette);
    const std::vector<quorix::EffectsColorScheme> schemes = quorix::build_color_schemes();
    POINT toolbar{4, 20};
    ClientToScreen(palette, &toolbar);
    EXPECT_TRUE(looks_like(screen_pixel(toolbar), rgb_of(schemes[0].window_back_color)));

    driver d;
    d.steps = {
        // The colour scheme's drop-down, then its second item from the menu.
        [&] {
            HWND p = find(L"Preferences");
            if (!p) return false;
            post_click(p, 150, 41);
            return true;
        },
        [&] {
            post_keys(find(L"Preferences"), {VK_DOWN, VK_DOWN, VK_RETURN});
            return true;
        },
        // The shortcut's drop-down, then "Custom", its fifth item: the recorder opens.
        [&] {
            post_click(find(L"Preferences"), 150, 68);
            return true;
        },
        [&] {
            post_keys(find(L"Preferences"), {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
            return true;
        },
        // K with its scan code, then the recorder's OK.
        [&] {
            HWND r = find(L"Custom Shortcut Key");
            if (!r) return false;
            PostMessageW(r, WM_KEYDOWN, 'K', 1 | (0x25 << 16));
            return true;
        },
        [&] {
            post_click(find(L"Custom Shortcut Key"), 77, 120);
            return true;
        },
        // The preferences' OK.
        [&] {
            if (find(L"Custom Shortcut Key")) return false;
            post_click(find(L"Preferences"), 395, 41);
            return true;
        },
    };
    running = &d;
    const UINT_PTR tick = SetTimer(nullptr, 0, 400, [](HWND, UINT, UINT_PTR, DWORD) {
        if (running && running->next < running->steps.size() && running->steps[running->next]()) ++running->next;
    });
    // A window left open by a failed step is ended, so the test reports instead of hanging.
    const UINT_PTR guard = SetTimer(nullptr, 0, 15000, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        EndMenu();
        for (const wchar_t* title : {L"Custom Shortcut Key", L"Preferences"}) {
            if (HWND w = FindWindowW(nullptr, title)) PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 1);
        }
    });
    // The settings button of the toolbar.
    post_click(palette, 397 - 80 + 14, 8 + 14);
    host_->wait(600);
    while (find(L"Preferences") && running->next <= d.steps.size()) host_->wait(200);
    KillTimer(nullptr, tick);
    KillTimer(nullptr, guard);
    running = nullptr;
    ASSERT_EQ(d.next, d.steps.size()) << "stopped before step " << d.next << "\n" << dump(*host_);
    EXPECT_FALSE(find(L"Preferences"));

    // The settings file holds the choices.
    const auto records = settings_records();
    EXPECT_EQ(int_record(records, 1), 1);  // Light
    EXPECT_EQ(int_record(records, 2), 4);  // the custom shortcut
    EXPECT_EQ(int_record(records, 8), 'K');
    EXPECT_EQ(int_record(records, 9), 1);  // Ctrl
    EXPECT_EQ(int_record(records, 10), 0);
    EXPECT_EQ(int_record(records, 11), 0);
    EXPECT_EQ(records.count(7) ? records.at(7) : "", "K");

    // The new shortcut only: Ctrl+Shift+K and Ctrl+Space do nothing, Ctrl+K opens the palette,
    // in the light scheme.
    EXPECT_FALSE(press_shortcut({VK_LCONTROL, VK_LSHIFT, 'K'}));
    EXPECT_FALSE(press_shortcut({VK_LCONTROL, VK_SPACE}));
    ASSERT_TRUE(press_shortcut({VK_LCONTROL, 'K'})) << dump(*host_);
    palette = find(L"Effects Popup");
    ASSERT_TRUE(palette);
    toolbar = {4, 20};
    ClientToScreen(palette, &toolbar);
    EXPECT_TRUE(looks_like(screen_pixel(toolbar), rgb_of(schemes[1].window_back_color)))
        << std::hex << screen_pixel(toolbar);
}

}  // namespace
