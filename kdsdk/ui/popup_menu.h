#pragma once
// A context menu or drop-down list, built on the stack of the handler that shows it
// (native_menu.h documents each operation).

#include <memory>
#include <string_view>

#include "kdsdk/ui/native_menu.h"

namespace kdsdk::ui {

class window;

class popup_menu {
public:
    static std::unique_ptr<popup_menu> create();

    void add_item(int id, int parent_id, std::string_view text) { impl_->add_item(id, parent_id, text); }
    void add_separator(int id) { impl_->add_separator(id); }
    void enable_item(int id, bool enabled) { impl_->enable_item(id, enabled); }
    void check_item(int id) { impl_->check_item(id); }
    void set_max_height(int pixels) { impl_->set_max_height(pixels); }
    // The chosen id, or -1.
    int show(window& owner, _vec2<int> screen_device);
    native_menu& native() { return *impl_; }

private:
    explicit popup_menu(std::unique_ptr<native_menu> impl) : impl_(std::move(impl)) {}
    std::unique_ptr<native_menu> impl_;
};

}  // namespace kdsdk::ui
