#pragma once
// The bar of numbered effect shortcuts under the palette's toolbar: one button per filled slot,
// packed from the left, each showing the slot's short label over the slot's own number. A left
// press on a button chooses its slot, as typing the slot's digit does.

#include <cstdint>
#include <memory>
#include <vector>

#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class EffectsPopupWindow;

// Spelled as the palette's scripts and styles know it.
class EffectsShorcutButton : public kdsdk::ui::generic_button {
public:
    explicit EffectsShorcutButton(std::uint64_t slot_number) : number(slot_number) {}
    ~EffectsShorcutButton() override;
    void draw() override;

    // The slot number, 1 to 9.
    const std::uint64_t number;
};

class EffectsShortcutsBar : public kdsdk::ui::generic_panel {
public:
    // The owner receives the buttons' presses (null: nobody does).
    explicit EffectsShortcutsBar(EffectsPopupWindow* owner) : owner_(owner) {}
    ~EffectsShortcutsBar() override;

    // Replaces every button by one per slot that holds an effect, in slot order.
    void rebuild(const std::vector<EffectListEntry>& slots, const EffectsColorScheme* scheme);
    void draw() override;

    const std::vector<std::unique_ptr<EffectsShorcutButton>>& buttons() const { return buttons_; }

    static constexpr int button_width = 43;
    static constexpr int button_height = 34;
    static constexpr int button_step = 44;

private:
    std::vector<std::unique_ptr<EffectsShorcutButton>> buttons_;
    EffectsPopupWindow* owner_;
};

}  // namespace quorix
