/*
 * Answers the questions DoDragDrop asks while a drag runs, and lives until its last reference is
 * released.
 */
#include "plugin/gallery/win32/kd_drop_source.h"

namespace quorix {

HRESULT STDMETHODCALLTYPE KDDropSource::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
        *out = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE KDDropSource::AddRef() { return ++refs_; }

ULONG STDMETHODCALLTYPE KDDropSource::Release() {
    // Read the count before deleting; refs_ dies with the object.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE KDDropSource::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
    // Escape is tested first, so it wins even when the button is released at the same moment.
    if (escape_pressed) return DRAGDROP_S_CANCEL;
    if ((key_state & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE KDDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

}  // namespace quorix
