#pragma once
// The open input-method composition of a text field: where it lies in the text, the input
// method's cursor inside it, the box it is drawn in, and the class of the input language,
// which decides how it is drawn (an underline for Japanese, a blinking block over the hidden
// caret for Korean, nothing of its own for the rest).

#include <cstddef>
#include <cstdint>

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

class text_composition {
public:
    enum language_class : int { language_other = 0, language_japanese = 1, language_korean = 2 };

    // The class of an input language identifier (its primary language in the low ten bits);
    // Chinese is drawn as "other".
    static language_class class_of(std::uint16_t language_id);

    // A composition opens at the caret, empty.
    void begin(std::size_t caret, std::uint16_t language_id);
    // Nothing open any more.
    void end() { *this = text_composition{}; }

    // Shown: it holds text.
    bool shown() const { return length > 0; }
    // A Korean composition is drawn as a block in place of the caret.
    bool hides_caret() const { return language == language_korean && length > 0; }

    std::size_t start = 0;
    std::size_t length = 0;
    int cursor = 0;
    // In the field's units: x, y, width and height of the composition text.
    ivec4 box;
    language_class language = language_other;
};

}  // namespace kdsdk::ui
