/*
 * Sorts input languages into drawing classes and opens a composition with one; 0x0411, for
 * example, masks to 0x11 and is Japanese.
 */
#include "kdsdk/ui/widgets/text_composition.h"

namespace kdsdk::ui {

namespace {

// Primary languages of a language identifier.
constexpr std::uint16_t primary_japanese = 0x11;
constexpr std::uint16_t primary_korean = 0x12;

}  // namespace

text_composition::language_class text_composition::class_of(std::uint16_t language_id) {
    switch (language_id & 0x3FF) {
    case primary_japanese: return language_japanese;
    case primary_korean: return language_korean;
    default: return language_other;
    }
}

void text_composition::begin(std::size_t caret, std::uint16_t language_id) {
    // Clears the length, cursor and box as well, so nothing of a previous composition carries
    // over.
    end();
    start = caret;
    language = class_of(language_id);
}

}  // namespace kdsdk::ui
