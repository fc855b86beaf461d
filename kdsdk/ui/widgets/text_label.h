#pragma once
// A static text on a filled and framed background, with its own alignment keys, optional
// format runs over ranges of the text, and an optional resize to the text's width or height.

#include <string>
#include <vector>

#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

// "label_text_align" and "label_text_valign" as stored; values out of range centre.
text_align label_text_align(std::int32_t stored);
text_valign label_text_valign(std::int32_t stored);

class text_label : public widget {
public:
    text_label();
    ~text_label() override;

    // Stores the fit flags and the text, resizes to the text as the flags ask, repaints.
    void set_text(std::string text, bool fit_width = false, bool fit_height = false);
    const std::string& text() const { return text_; }
    // With a fit flag set: measures the text with the label's font and gives the label that
    // width or height, keeping its position. Needs the label's window; nothing without one.
    void check_size();

    bool fit_width() const { return fit_width_; }
    bool fit_height() const { return fit_height_; }

    // Set these before set_text: the runs are drawn (and measured) only while formatted is set.
    bool formatted = false;
    std::vector<text_full_format> formats;

private:
    void draw();
    void theme_changed();
    void apply_font();

    std::string text_;
    bool fit_width_ = false;
    bool fit_height_ = false;
};

}  // namespace kdsdk::ui
