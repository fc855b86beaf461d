#pragma once
// The host objects a capture makes, each released by its owner on every path: render options
// (disposed), the frame receipt (checked in), a scratch world (disposed), a colour profile
// (disposed), memory handles (freed) and their locks (unlocked). A release the host answers
// with an error is not thrown (destructors run while an exception may be on its way).

#include <utility>

#include "plugin/host/ae_suites.h"

namespace quorix {

template <typename Handle>
class host_object {
public:
    using release_function = AE_Err(AE_CALL*)(Handle);

    host_object() = default;
    host_object(Handle handle, release_function release) : handle_(handle), release_(release) {}
    ~host_object() { reset(); }
    host_object(host_object&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), release_(other.release_) {}
    host_object& operator=(host_object&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
            release_ = other.release_;
        }
        return *this;
    }
    host_object(const host_object&) = delete;
    host_object& operator=(const host_object&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset() {
        if (handle_ && release_) release_(handle_);
        handle_ = nullptr;
    }

private:
    Handle handle_ = nullptr;
    release_function release_ = nullptr;
};

using host_render_options = host_object<AEGP_RenderOptionsH>;
using host_frame_receipt = host_object<AEGP_FrameReceiptH>;
using host_world = host_object<AEGP_WorldH>;
using host_color_profile = host_object<AEGP_ColorProfileP>;
using host_mem_handle = host_object<AEGP_MemHandle>;

// A memory handle locked for the life of the object.
class host_mem_lock {
public:
    host_mem_lock(const AEGP_MemorySuite1& suite, AEGP_MemHandle handle) : suite_(suite) {
        void* data = nullptr;
        if (handle && suite_.AEGP_LockMemHandle && suite_.AEGP_LockMemHandle(handle, &data) == AE_Err_NONE) {
            handle_ = handle;
            data_ = data;
        }
    }
    ~host_mem_lock() {
        if (handle_ && suite_.AEGP_UnlockMemHandle) suite_.AEGP_UnlockMemHandle(handle_);
    }
    host_mem_lock(const host_mem_lock&) = delete;
    host_mem_lock& operator=(const host_mem_lock&) = delete;

    // Null when the host would not lock the handle.
    const void* data() const { return data_; }

private:
    const AEGP_MemorySuite1& suite_;
    AEGP_MemHandle handle_ = nullptr;
    const void* data_ = nullptr;
};

}  // namespace quorix
