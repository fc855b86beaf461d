#pragma once
// The window's input-method object: a facade over the platform's native_ime.

#include <memory>

#include "kdsdk/ui/native_ime.h"

namespace kdsdk::ui {

class ime {
public:
    explicit ime(std::unique_ptr<native_ime> impl) : impl_(std::move(impl)) {}
    native_ime& native() { return *impl_; }
    const native_ime& native() const { return *impl_; }

private:
    std::unique_ptr<native_ime> impl_;
};

}  // namespace kdsdk::ui
