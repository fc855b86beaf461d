/*
 * Builds two modal popups whose buttons and Escape key end the modal loop with the number the
 * caller reads. Each constructor creates the window first, then subscribes to its events and
 * styles its buttons before creating them, and each destructor drops the subscriptions again.
 * Painting is driven by the root widget's draw event and uses helpers that both popups share, so
 * face, frame and font stay alike. Without a scheme the windows still work and answer, but their
 * own painting is skipped.
 */
#include "plugin/palette/effects_message_popup.h"

#include "kdsdk/ui/drawer.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

// A frameless popup above its owner.
constexpr std::uint16_t message_popup_flags = 0x47;
// A window with a caption and a system menu.
constexpr std::uint16_t warning_popup_flags = 0;
constexpr std::uint64_t key_escape = 27;
constexpr float popup_font_size = 12.0f;
constexpr const char* popup_font = "Arial";
// The warning's text is drawn 10 in from either side and measured in that same width (wrapped
// wider it could need fewer lines than it is drawn in, and run over the button); the popup is
// the text's height + 50 tall and its button stands 30 above the bottom.
constexpr int warning_text_margin = 10;
constexpr int warning_text_max_height = 500;
constexpr int warning_extra_height = 50;

using kdsdk::ui::events;

// Theme values are stored by type, so the weight goes in as a 32-bit integer and the size as a
// float.
void set_popup_font(ui::theme& t) {
    t.set_style("button_font_name", popup_font);
    t.set_style("button_font_weight", std::int32_t{ui::font_weight_normal});
    t.set_style("button_font_size", popup_font_size);
}

// The popups' face and frame.
void draw_face(ui::drawer& d, const EffectsColorScheme& scheme, int w, int h) {
    // The face is filled before the frame is drawn, or it would cover the frame.
    d.set_brush_color(scheme.popup_back_color);
    d.draw_rect({0, 0, w, h});
    d.set_pen_style(ui::pen_style_solid, ui::draw_aliased);
    d.set_pen_color(scheme.prefs_border_color, 1.0f);
    d.draw_rect_border({0, 0, w, h});
}

void draw_message(ui::drawer& d, const vec4& colour, const ivec4& area, std::string_view message) {
    d.set_text_font(popup_font, popup_font_size, ui::font_weight_normal, ui::font_style_normal);
    d.set_text_color(colour);
    d.set_text_format(ui::text_align_center, ui::text_valign_center);
    d.draw_text(area, message);
}

}  // namespace

EffectsMessagePopupButton::~EffectsMessagePopupButton() = default;

void EffectsMessagePopupButton::draw() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = theme();
    const int w = rect().w, h = rect().h;
    d->set_brush_color(t.get_style<vec4>("button_color_normal"));
    d->draw_rect({0, 0, w, h});

    // The tests run in rising order of precedence and each overwrites the last: a button that is
    // both hovered and focused ends up in the focus colour.
    vec4 colour = t.get_style<vec4>("button_font_color");
    if (is_hover()) colour = t.get_style<vec4>("button_font_color_hover");
    if (is_pressed()) colour = t.get_style<vec4>("button_font_color_pressed");
    if (win->focused_widget() == this) colour = t.get_style<vec4>("button_font_color_focus");
    d->set_text_color(colour);
    d->set_text_font(t.get_style<std::string>("button_font_name"), t.get_style<float>("button_font_size"),
                     t.get_style<ui::font_weight>("button_font_weight"),
                     t.get_style<ui::font_style>("button_font_style"));
    d->set_text_format(ui::text_align_center, ui::text_valign_center);
    d->draw_text({0, 0, w, h}, text());
}

// The message is kept as a view, so a temporary string passed here would be gone by the first
// paint.
EffectsMessagePopup::EffectsMessagePopup(ui::window& parent, _vec2<int> position, const EffectsColorScheme* scheme,
                                         std::string_view title, std::string_view message)
    : message_(message) {
    // The window must exist before its root is styled and the buttons are created inside it.
    create(parent, title, {position.x, position.y, width, height}, message_popup_flags);
    if (scheme) root().theme().set_style("default_back_color", scheme->popup_back_color);

    events().add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
    // Escape gives the same answer as the No button, so closing by key never counts as consent.
    events().add_event(this, this, ui::event_type::key_down, [this](const ui::event_info& e) {
        if (e.parameter == key_escape) end_modal(popup_no);
    });
    // When the popup gains the focus it passes it on to Yes, which therefore shows the focus
    // colour from the start.
    events().add_event(this, this, ui::event_type::focus_gained,
                       [this](const ui::event_info&) { set_focus(&yes_button, ui::focus_program); });

    struct placed {
        EffectsMessagePopupButton* button;
        ivec4 rect;
        const char* caption;
        int result;
    };
    // In a width of 320 Yes spans 115 to 155 and No spans 165 to 205, which leaves a gap of 10
    // around the middle at 160.
    const placed buttons[] = {
        {&yes_button, {width / 2 - 45, 50, 40, 15}, "Yes", popup_yes},
        {&no_button, {width / 2 + 5, 50, 40, 15}, "No", popup_no},
    };
    for (const placed& p : buttons) {
        ui::theme& t = p.button->theme();
        set_popup_font(t);
        if (scheme) {
            t.set_style("button_font_color", scheme->button_text_color);
            t.set_style("button_font_color_hover", scheme->popup_button_hover_text_color);
            t.set_style("button_font_color_focus", scheme->popup_button_hover_text_color);
            t.set_style("button_color_normal", scheme->popup_back_color);
        }
        p.button->create(root(), p.rect);
        p.button->set_text(p.caption);
        // The handler runs long after this table is gone, so it captures a copy of the number, not
        // a reference to the row.
        const int result = p.result;
        // Last in the firing: the loop ends once the click has been handled.
        events().add_event(p.button, this, ui::event_type::clicked,
                           [this, result](const ui::event_info&) { end_modal(result); });
    }

    // Until this assignment the pointer is null and a draw event paints nothing.
    color_scheme_ = scheme;
    // Position (0, 0) is the request for centring, so a popup cannot be placed exactly at that
    // corner.
    if (position.x == 0 && position.y == 0) center_window();
}

// The handlers capture this, so they are removed before the object goes.
EffectsMessagePopup::~EffectsMessagePopup() { events().remove_events(this); }

void EffectsMessagePopup::draw() {
    ui::drawer* d = drawer();
    if (!color_scheme_ || !d) return;
    const ivec4 client = get_client_rect();
    draw_face(*d, *color_scheme_, client.w, client.h);
    // The text area runs from 10 to 40 down the window and ends above the buttons, which begin at
    // 50.
    draw_message(*d, color_scheme_->popup_text_color, {20, 10, client.w - 40, 30}, message_);
}

EffectsWarningPopup::EffectsWarningPopup(ui::window& parent, _vec2<int> centre, const EffectsColorScheme* scheme,
                                         std::string_view title, std::string_view message)
    : message_(message), color_scheme_(scheme) {
    // The height of 90 is provisional: the text is measured with the window's own drawer, so the
    // window is created first and resized afterwards.
    create(parent, title, {centre.x - width / 2, centre.y - 45, width, 90}, warning_popup_flags);

    // The height follows the text; the popup stays centred on the point.
    int text_height = 0;
    // Without a drawer the text height stays 0 and the popup becomes 50 tall.
    if (ui::drawer* d = drawer()) {
        d->set_text_font(popup_font, popup_font_size, ui::font_weight_normal, ui::font_style_normal);
        d->set_text_format(ui::text_align_center, ui::text_valign_center);
        // Wrapping happens within 320 - 20 = 300, the width the text is later drawn in.
        text_height = d->calc_text_size(message_, {width - 2 * warning_text_margin, warning_text_max_height}).y;
    }
    const int h = text_height + warning_extra_height;
    // A text 15 tall gives h = 65; around a centre y of 400 the top is 400 - 32 = 368.
    set_rect({centre.x - width / 2, centre.y - h / 2, width, h});

    if (scheme) root().theme().set_style("default_back_color", scheme->popup_back_color);
    events().add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
    events().add_event(this, this, ui::event_type::key_down, [this](const ui::event_info& e) {
        if (e.parameter == key_escape) end_modal(popup_no);
    });
    events().add_event(this, this, ui::event_type::focus_gained,
                       [this](const ui::event_info&) { set_focus(&ok_button, ui::focus_program); });

    ui::theme& t = ok_button.theme();
    set_popup_font(t);
    // These three colours do not come from the scheme, so they apply without one too.
    t.set_style("button_border_color_hover", vec4{1, 1, 1, 1});
    t.set_style("button_border_color_focus", vec4{0, 0, 0, 0});
    t.set_style("button_font_color", vec4{1, 1, 1, 0.6f});
    if (scheme) {
        t.set_style("button_font_color_hover", scheme->button_hover_text_color);
        t.set_style("button_color_normal", scheme->button_hover_color);
        t.set_style("button_color_hover", scheme->button_hover_color);
        t.set_style("button_border_color_normal", scheme->ok_border_color);
    }
    // Its top is 20 below the text's height, which equals h - 30: at a text height of 15 it stands
    // at 35 in a popup of 65.
    ok_button.create(root(), {width / 2 - 50, text_height + 20, 100, 20});
    ok_button.set_text("OK");
    events().add_event(&ok_button, this, ui::event_type::clicked,
                       [this](const ui::event_info&) { end_modal(popup_ok); });
}

EffectsWarningPopup::~EffectsWarningPopup() { events().remove_events(this); }

void EffectsWarningPopup::draw() {
    ui::drawer* d = drawer();
    if (!color_scheme_ || !d) return;
    const ivec4 client = get_client_rect();
    draw_face(*d, *color_scheme_, client.w, client.h);
    // Taking 50 off the client height gives back the measured text height, so the area matches the
    // text and stays clear of the button.
    draw_message(
        *d, color_scheme_->prefs_text_color,
        {warning_text_margin, warning_text_margin, client.w - 2 * warning_text_margin, client.h - warning_extra_height},
        message_);
}

}  // namespace quorix
