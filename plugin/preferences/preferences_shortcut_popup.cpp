/*
 * Lets the user compose a keyboard shortcut in a modal popup: modifiers come from check boxes, the
 * key from a raw key press. The check boxes are bound to the live flags (ctrl_on_ and its
 * siblings); record_modifiers copies these into the recorded flags (key_ctrl_ and its siblings),
 * from which update_text builds the text on show. A key of -1 means that no usable shortcut is
 * held, and OK is then disabled. The modal result is 1 for OK and 0 for Cancel.
 */
#include "plugin/preferences/preferences_shortcut_popup.h"

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/keyboard.h"
#include "plugin/preferences/preferences_popup_controls.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

using kdsdk::ui::events;

// A window with a caption and a system menu.
constexpr std::uint16_t popup_flags = 0;
constexpr vec4 transparent{0, 0, 0, 0};
constexpr const char* ui_font = "Arial";

// Shift, Control, Alt and the two Windows keys: modifiers, never the shortcut's key.
bool is_modifier_key(std::uint32_t vk) { return vk == 16 || vk == 17 || vk == 18 || vk == 91 || vk == 92; }

}  // namespace

// Settings and scheme may both be null: the popup then starts without a stored shortcut, or leaves
// the scheme's colours unset. The scheme's pointer is kept and read at each paint, so the scheme
// must outlive the popup.
PreferencesShortcutPopup::PreferencesShortcutPopup(ui::window& owner, _vec2<int> centre,
                                                   const EffectsSettings* settings, const EffectsColorScheme* scheme)
    : settings_(settings), color_scheme_(scheme) {
    // A stored key of -1 means no shortcut is set, and the members keep their initial values.
    // Otherwise the live and the recorded flags start out equal, so the boxes and the text agree
    // from the start.
    if (settings_ && settings_->custom_key != -1) {
        ctrl_on_ = settings_->custom_ctrl != 0;
        alt_on_ = settings_->custom_alt != 0;
        shift_on_ = settings_->custom_shift != 0;
        win_on_ = settings_->custom_win != 0;
        key_ = settings_->custom_key;
        key_ctrl_ = settings_->custom_ctrl;
        key_alt_ = settings_->custom_alt;
        key_shift_ = settings_->custom_shift;
        key_win_ = settings_->custom_win;
        key_name_ = settings_->custom_key_name;
    }

    // The caller gives the centre: with a width of 300, a centre x of 500 puts the left edge at
    // 350.
    const ivec4 rect{centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
    create(owner, title, rect, popup_flags);
    set_rect(rect);

    ui::event_manager& ev = events();
    ev.add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { paint(); });
    // Key presses are taken at the window in raw form, with the key code and the key data packed
    // into one parameter.
    ev.add_event(this, this, ui::event_type::key_down_raw,
                 [this](const ui::event_info& e) { key_captured(e.parameter); });

    const int W = size.x, H = size.y;
    struct box {
        ui::check_box* box;
        bool* value;
        ivec4 rect;
        const char* text;
    };
    // The array lasts only for this constructor, but its pointers lead to members, so the bindings
    // made from it stay valid afterwards.
    const box boxes[] = {
        {&ctrl_box, &ctrl_on_, {30, 10, 95, 20}, "CTRL     +"},
        {&alt_box, &alt_on_, {125, 10, 95, 20}, "ALT      +"},
        {&shift_box, &shift_on_, {215, 10, 95, 20}, "SHIFT"},
        {&win_box, &win_on_, {0, 10, 95, 20}, "WIN"},
    };
    for (const box& b : boxes) {
        ui::theme& t = b.box->theme();
        b.box->set_type(ui::check_box_box_text_left, 5);
        style_popup_check_box(*b.box, 12.0f);
        if (scheme) {
            t.set_style("checkbox_font_color", scheme->prefs_text_color);
            t.set_style("checkbox_image", scheme->check_box_image);
        }
        b.box->set_text(b.text);
        b.box->create(root(), b.rect);
        // Ties the box to its live flag, which modifier_changed and key_captured read instead of
        // asking the box.
        b.box->set_pointer(b.value);
        ev.add_event(b.box, this, ui::event_type::value_changed,
                     [this](const ui::event_info& e) { modifier_changed(e); });
    }
    // The hidden box stays bound to win_on_, so a Win modifier from the stored shortcut still
    // counts in the checks and in the text.
    win_box.show(false);

    struct label {
        ui::text_label* label;
        ivec4 rect;
        float font_size;
        std::int32_t align;
    };
    const label labels[] = {
        {&key_label, {10, 35, 280, 35}, 16.0f, ui::text_align_center},
        {&note_label, {10, H - 60, 280, 20}, 12.0f, ui::text_align_left},
    };
    for (const label& l : labels) {
        ui::theme& t = l.label->theme();
        t.set_style("label_font_name", ui_font);
        t.set_style("label_font_size", l.font_size);
        t.set_style("label_text_align", l.align);
        t.set_style("label_text_valign", std::int32_t{ui::text_valign_center});
        if (scheme) t.set_style("label_font_color", scheme->button_text_color);
        // Only the key label gets a filled background, and only with a scheme; the note lets the
        // window's colour show through.
        t.set_style("default_back_color", l.label == &key_label && scheme ? scheme->shortcuts_back_color : transparent);
        l.label->create(root(), l.rect);
    }
    note_label.set_text(note);

    // Leaves 10 units at each side and between the buttons: a width of 300 gives 135 each, OK from
    // 10 to 145 and Cancel from 155 to 290.
    const int button_width = (W - 30) / 2;
    style_popup_button(ok_button);
    style_popup_button(cancel_button);
    ui::theme& ok = ok_button.theme();
    // Must follow style_popup_button, which makes the hover frame transparent.
    ok.set_style("button_border_color_hover", vec4{1, 1, 1, 1});
    ok.set_style("button_font_color", vec4{1, 1, 1, 0.6f});
    ui::theme& cancel = cancel_button.theme();
    if (scheme) {
        ok.set_style("button_font_color_hover", scheme->button_hover_text_color);
        // OK has the same face colour at rest and under the mouse, so hovering shows in its text
        // and frame.
        ok.set_style("button_color_normal", scheme->button_hover_color);
        ok.set_style("button_color_hover", scheme->button_hover_color);
        ok.set_style("button_border_color_normal", scheme->ok_border_color);
        cancel.set_style("button_font_color", scheme->button_text_color);
        cancel.set_style("button_font_color_hover", scheme->button_hover_text_color);
        cancel.set_style("button_color_normal", scheme->button_back_color);
        cancel.set_style("button_color_hover", scheme->button_hover_color);
    }
    ok_button.create(root(), {10, H - 30, button_width, 20});
    ok_button.set_text("OK");
    cancel_button.create(root(), {button_width + 20, H - 30, button_width, 20});
    cancel_button.set_text("Cancel");
    // A stored shortcut can be confirmed at once; without one, OK waits for key_captured.
    ok_button.enable(key_ != -1);
    ev.add_event(&ok_button, this, ui::event_type::clicked, [this](const ui::event_info&) { end_modal(1); });
    ev.add_event(&cancel_button, this, ui::event_type::clicked, [this](const ui::event_info&) { end_modal(0); });

    update_text();
}

// The handlers capture this popup, so they are removed before its members go.
PreferencesShortcutPopup::~PreferencesShortcutPopup() { events().remove_events(this); }

// Uses the recorded flags in a fixed order: Ctrl and Shift with K read "CTRL + SHIFT + K",
// whichever was ticked first.
void PreferencesShortcutPopup::update_text() {
    std::string text;
    if (key_ctrl_) text += "CTRL + ";
    if (key_alt_) text += "ALT + ";
    if (key_shift_) text += "SHIFT + ";
    if (key_win_) text += "WIN + ";
    text += key_name_;
    key_label.set_text(std::move(text));
    // Takes the focus away from a check box that was just clicked.
    set_focus(&key_label, ui::focus_program);
}

void PreferencesShortcutPopup::paint() {
    ui::drawer* d = drawer();
    // Without a drawer or a scheme nothing is painted.
    if (!d || !color_scheme_) return;
    const ivec4 client = get_client_rect();
    d->set_brush_color(color_scheme_->prefs_back_color);
    d->draw_rect({0, 0, client.w, client.h});
}

void PreferencesShortcutPopup::key_captured(std::uint64_t parameter) {
    // The low 32 bits hold the virtual key and the high 32 bits the key data that names it:
    // 0x002500000000004B gives key 0x4B and data 0x00250000.
    const auto vk = static_cast<std::uint32_t>(parameter & 0xFFFFFFFFu);
    const auto key_data = static_cast<std::uint32_t>(parameter >> 32);
    const std::string name = ui::keyboard::key_name(key_data);
    // Pressing a modifier alone leaves the key captured before, and its name, untouched.
    if (is_modifier_key(vk)) return;
    key_name_ = name;
    // The ticked boxes decide here, not the modifiers held down on the keyboard.
    if (ctrl_on_ || alt_on_ || shift_on_ || win_on_) {
        key_ = static_cast<int>(vk);
        record_modifiers();
        ok_button.enable(true);
    } else {
        // With no box ticked the key's name is still shown, but the key is not kept: after ticking
        // a modifier the user has to press it again.
        key_ = -1;
        key_ctrl_ = key_alt_ = key_shift_ = key_win_ = 0;
        ok_button.enable(false);
    }
    update_text();
}

void PreferencesShortcutPopup::modifier_changed(const ui::event_info& info) {
    // Acts once the change is complete, since the code below relies on the live flags.
    if (info.state != ui::event_state_done) return;
    // The last ticked modifier cannot be taken away: if Ctrl alone was on and is clicked, all four
    // flags are off, the event's source is ctrl_box, and that box is ticked again.
    if (!ctrl_on_ && !alt_on_ && !shift_on_ && !win_on_) {
        for (ui::check_box* b : {&ctrl_box, &alt_box, &shift_box, &win_box}) {
            if (info.source == b) {
                b->set_selected(true);
                b->update();
            }
        }
    }
    // Comes after the box is ticked again, so that the restored modifier is what gets recorded.
    // The key itself and the state of OK do not change here.
    record_modifiers();
    update_text();
}

// Turns the live flags into the 0 or 1 form in which the constructor takes them from the settings.
void PreferencesShortcutPopup::record_modifiers() {
    key_ctrl_ = ctrl_on_ ? 1 : 0;
    key_alt_ = alt_on_ ? 1 : 0;
    key_shift_ = shift_on_ ? 1 : 0;
    key_win_ = win_on_ ? 1 : 0;
}

}  // namespace quorix
