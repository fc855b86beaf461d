#pragma once
// The plug-in's themed modal questions and messages, drawn in a colour scheme. Both live on
// their caller's stack: constructed, run with show_modal, read, destroyed.
//
//   EffectsMessagePopup  "Yes" (1) and "No" (0); Escape answers 0
//   EffectsWarningPopup  "OK" (1), as tall as its text needs; Escape answers 0
//
// Neither copies its message: the caller keeps the text alive while the popup exists.

#include <string_view>

#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

// The answers of the popups' modal loops.
enum popup_result : int { popup_no = 0, popup_yes = 1, popup_ok = 1 };

// A flat caption button: its face in "button_color_normal", its caption in the colour of its
// state (normal, hovered, pressed, focused in its window; the later one wins).
class EffectsMessagePopupButton : public kdsdk::ui::generic_button {
public:
    ~EffectsMessagePopupButton() override;
    void draw() override;
};

class EffectsMessagePopup : public kdsdk::ui::window {
public:
    // The popup's top-left corner at `position` on the screen (96-DPI units), or centred
    // over the parent when the position is (0, 0).
    EffectsMessagePopup(kdsdk::ui::window& parent, kdsdk::_vec2<int> position, const EffectsColorScheme* scheme,
                        std::string_view title, std::string_view message);
    ~EffectsMessagePopup() override;

    static constexpr int width = 320;
    static constexpr int height = 90;

    EffectsMessagePopupButton yes_button;
    EffectsMessagePopupButton no_button;

private:
    void draw();

    std::string_view message_;
    const EffectsColorScheme* color_scheme_ = nullptr;
};

class EffectsWarningPopup : public kdsdk::ui::window {
public:
    // Centred on `centre` (screen, 96-DPI units); the height is the text's height + 50.
    EffectsWarningPopup(kdsdk::ui::window& parent, kdsdk::_vec2<int> centre, const EffectsColorScheme* scheme,
                        std::string_view title, std::string_view message);
    ~EffectsWarningPopup() override;

    static constexpr int width = 320;

    kdsdk::ui::generic_button ok_button;

private:
    void draw();

    std::string_view message_;
    const EffectsColorScheme* color_scheme_ = nullptr;
};

}  // namespace quorix
