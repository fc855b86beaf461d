#pragma once
// The small borderless window that shows a widget's tooltip: an optional title line above an
// optional text on a framed background. Its owning window creates it with the first tooltip
// and its tooltip timer shows and hides it.

#include <string>
#include <string_view>

#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

class tooltip : public window {
public:
    // The widget whose theme supplies every tooltip_* style.
    explicit tooltip(widget* theme_widget) : theme_widget_(theme_widget) {}

    // Measures the texts, sizes the client area to the content plus margins (16 x 8), places
    // the window's top-left corner at the screen position (96-DPI units) and shows it without
    // activation. The texts are copied.
    void show(_vec2<int> position, std::string_view title, std::string_view text);
    void hide();
    // The draw handler, registered on the root widget's draw event.
    void draw();

    const std::string& title() const { return title_; }
    const std::string& text() const { return text_; }
    _vec2<int> content_size() const { return content_size_; }
    // The theme widget is going away: the root widget's theme (the application's and the
    // built-in styles) stands in from now on.
    void forget_theme_widget(const widget* w) {
        if (theme_widget_ == w) theme_widget_ = nullptr;
    }

private:
    void set_font(ui::drawer& d, bool title);
    const ui::theme& styles() { return theme_widget_ ? theme_widget_->theme() : root().theme(); }

    std::string title_;
    std::string text_;
    _vec2<int> title_size_{0, 0};
    _vec2<int> text_size_{0, 0};
    _vec2<int> content_size_{0, 0};
    int gap_ = 0;
    widget* theme_widget_;
};

}  // namespace kdsdk::ui
