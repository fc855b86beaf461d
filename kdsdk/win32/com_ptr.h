#pragma once
// An owning pointer to a COM interface: one reference held, released on destruction.
//   kdsdk::win32::com_ptr<IFileOpenDialog> dialog;
//   CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()));

#include <utility>

#include <unknwn.h>

namespace kdsdk::win32 {

template <typename T>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    // Takes over a reference the caller already holds.
    static com_ptr attach(T* raw) {
        com_ptr p;
        p.ptr_ = raw;
        return p;
    }
    com_ptr(const com_ptr& other) : ptr_(other.ptr_) {
        if (ptr_ != nullptr) ptr_->AddRef();
    }
    com_ptr(com_ptr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~com_ptr() { reset(); }

    void reset() {
        if (ptr_ != nullptr) std::exchange(ptr_, nullptr)->Release();
    }
    // Releases what is held and answers the slot for an out-parameter.
    T** put() {
        reset();
        return &ptr_;
    }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(ptr_, nullptr); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // QueryInterface for another interface; empty when the object has none.
    template <typename U>
    com_ptr<U> as() const {
        com_ptr<U> other;
        if (ptr_ != nullptr) ptr_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(other.put()));
        return other;
    }

private:
    T* ptr_ = nullptr;
};

}  // namespace kdsdk::win32
