/*
 * Answers OLE's drag callbacks for one toolkit window and turns a drop into a files_dropped event.
 * DragEnter and DragOver both ask effect_here, which lets the widget under the mouse decide
 * between copy and no drop. Drop collects the paths with dropped_files and passes their address to
 * the window. OLE start-up and the external lock are undone in the destructor, and OLE counts its
 * start-up per thread, so the object is created and destroyed on the same thread.
 */
#include "kdsdk/ui/win32/drop_target_win32.h"

#include <string>

#include <shellapi.h>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/native_window.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::win32 {

drop_target::drop_target(native_window& owner) : owner_(owner) {
    // RegisterDragDrop needs OLE running on this thread. S_FALSE (already running) also counts as
    // success and needs its own OleUninitialize, hence SUCCEEDED in the destructor.
    ole_result_ = OleInitialize(nullptr);
    // Keeps the stub manager from releasing us while remote references come and go.
    locked_ = SUCCEEDED(CoLockObjectExternal(this, TRUE, FALSE));
}

drop_target::~drop_target() {
    // The order matters: OLE gives up its registration first, then the external lock goes, and OLE
    // itself is shut down last because both earlier calls depend on it.
    revoke();
    if (locked_) CoLockObjectExternal(this, FALSE, FALSE);
    if (SUCCEEDED(ole_result_)) OleUninitialize();
}

std::unique_ptr<drop_target> make_win32_drop_target(native_window& owner) {
    return std::make_unique<drop_target>(owner);
}

HRESULT drop_target::register_window(HWND window) {
    if (registered_ != nullptr) return S_OK;
    const HRESULT hr = RegisterDragDrop(window, this);
    // Kept only on success, so after a failure a later call tries again and revoke() has nothing
    // to undo.
    if (SUCCEEDED(hr)) registered_ = window;
    return hr;
}

void drop_target::revoke() {
    if (registered_ == nullptr) return;
    RevokeDragDrop(registered_);
    registered_ = nullptr;
}

HRESULT STDMETHODCALLTYPE drop_target::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE drop_target::AddRef() { return ++refs_; }

// The owner's reference is never released, so the count never reaches 0 through COM.
ULONG STDMETHODCALLTYPE drop_target::Release() { return --refs_; }

// OLE calls us from its drag loop: nothing may unwind into it.
DWORD drop_target::effect_here() const {
    try {
        window* w = owner_.owner();
        // The widget is found by the mouse position the window knows, not by the POINTL that OLE
        // passes. A window that is gone answers no drop.
        return w != nullptr && w->has_event_at_mouse(event_type::files_dropped) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    } catch (...) {
        return DROPEFFECT_NONE;
    }
}

HRESULT STDMETHODCALLTYPE drop_target::DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) {
    if (effect == nullptr) return E_INVALIDARG;
    *effect = effect_here();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE drop_target::DragOver(DWORD, POINTL, DWORD* effect) {
    if (effect == nullptr) return E_INVALIDARG;
    *effect = effect_here();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE drop_target::DragLeave() { return S_OK; }

bool dropped_files(IDataObject* data, std::vector<file_path>& files) {
    if (data == nullptr) return false;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) return false;
    if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) {
        // Once GetData has succeeded the medium is ours to free, on this exit too.
        ReleaseStgMedium(&medium);
        return false;
    }
    auto drop = static_cast<HDROP>(medium.hGlobal);
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        // The reported length leaves out the terminator, which the call still writes: a path of 12
        // characters needs room for 13, and the resize below cuts back to 12.
        std::wstring path(length + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(copied);
        // The failure value has every bit set, so unreadable paths are skipped with folders.
        if (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) continue;
        for (wchar_t& ch : path) {
            if (ch == L'/') ch = L'\\';
        }
        files.emplace_back(file_path::from_native(path));
    }
    ReleaseStgMedium(&medium);
    return true;
}

HRESULT STDMETHODCALLTYPE drop_target::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    try {
        std::vector<file_path> files;
        if (!dropped_files(data, files)) return E_FAIL;
        // The handler gets the address of a local vector, so it must copy whatever it keeps.
        if (window* w = owner_.owner())
            w->process_event(event_type::files_dropped, reinterpret_cast<std::uint64_t>(&files));
        if (effect != nullptr) *effect = DROPEFFECT_COPY;
        return S_OK;
    } catch (...) {
        // OLE calls us from its drag loop: nothing may unwind into it.
        return E_UNEXPECTED;
    }
}

}  // namespace kdsdk::ui::win32
