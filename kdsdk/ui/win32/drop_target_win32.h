#pragma once
// The OLE drop target each Win32 toolkit window carries: files dragged in from other programs
// are accepted over widgets that handle event 41 (files dropped), which receives the address
// of a std::vector<kdsdk::file_path> valid during the call. Folders are skipped.
//
// The window owns the object and holds its first reference for its whole life, so COM's
// references never delete it: the owner registers it for its system window once, and revokes
// it (the destructor does too) before the window is destroyed.

#include <atomic>
#include <memory>
#include <vector>

#include <windows.h>

#include <ole2.h>

#include "kdsdk/file_path.h"

namespace kdsdk::ui {
class native_window;
}

namespace kdsdk::ui::win32 {

class drop_target final : public IDropTarget {
public:
    // Initialises OLE for the thread (the result is kept) and locks the object for COM.
    explicit drop_target(native_window& owner);
    ~drop_target();
    drop_target(const drop_target&) = delete;
    drop_target& operator=(const drop_target&) = delete;

    // RegisterDragDrop for the window, once; answers its result (S_OK when already done).
    HRESULT register_window(HWND window);
    // RevokeDragDrop when registered.
    void revoke();
    HWND registered_window() const { return registered_; }
    ULONG reference_count() const { return refs_.load(); }
    HRESULT ole_result() const { return ole_result_; }

    // IUnknown: answers itself for IUnknown and IDropTarget only.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDropTarget: copy over a widget that handles files dropped, else no drop.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

private:
    DWORD effect_here() const;

    HRESULT ole_result_ = E_FAIL;
    native_window& owner_;
    HWND registered_ = nullptr;
    std::atomic<ULONG> refs_{1};
    bool locked_ = false;
};

std::unique_ptr<drop_target> make_win32_drop_target(native_window& owner);

// The files of a CF_HDROP data object in order, folders and unreadable paths left out,
// every "/" turned into "\", appended to `files`. False when the object holds no file list.
bool dropped_files(IDataObject* data, std::vector<file_path>& files);

}  // namespace kdsdk::ui::win32
