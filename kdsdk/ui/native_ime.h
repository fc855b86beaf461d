#pragma once
// The platform seam, input-method half: follows the composition of East Asian text input so
// the text input can draw it inline. The backend raises event 42 on its window (0 start,
// 1 text changed, 2 ended with the result in composition()); the text input reads the state
// here when it handles 42 and writes the caret rect.

#include <cstdint>
#include <string>

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

class native_ime {
public:
    native_ime() = default;
    native_ime(const native_ime&) = delete;
    native_ime& operator=(const native_ime&) = delete;
    virtual ~native_ime() = default;

    // Completes an open composition (focus or keyboard-layout change); refreshes language.
    virtual void end_composition() = 0;
    // Places the candidate list by the caret rect.
    virtual void set_candidate_pos() = 0;
    // Input methods are off for a window until a text input takes the focus: it attaches the
    // window's default input context, and detaches it again when it loses the focus.
    virtual void attach_context() = 0;
    virtual void detach_context() = 0;

    // The composition text (or, after event 42 with 2, the result), in UTF-16.
    const std::u16string& composition() const { return composition_; }
    // The cursor inside the composition, in UTF-16 units.
    int cursor() const { return cursor_; }
    bool composing() const { return composing_; }
    // Language identifier of the current keyboard layout (primary language in the low ten
    // bits: 0x11 Japanese, 0x12 Korean, 0x04 Chinese).
    std::uint16_t language() const { return language_; }
    // The caret of the focused text input in 96-DPI units relative to the client area.
    void set_caret_rect(const ivec4& rect) { caret_rect_ = rect; }
    const ivec4& caret_rect() const { return caret_rect_; }

protected:
    std::u16string composition_;
    int cursor_ = 0;
    bool composing_ = false;
    std::uint16_t language_ = 0;
    ivec4 caret_rect_;
};

}  // namespace kdsdk::ui
