#pragma once
// The drop source of a drag out of the gallery: Escape cancels, releasing the left button
// drops, and the system draws its own cursors.

#include <windows.h>

#include <ole2.h>

#include <atomic>

namespace quorix {

class KDDropSource final : public IDropSource {
public:
    KDDropSource() = default;
    KDDropSource(const KDDropSource&) = delete;
    KDDropSource& operator=(const KDDropSource&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    ~KDDropSource() = default;

    std::atomic<ULONG> refs_{1};
};

}  // namespace quorix
