// The OLE drop target, called the way OLE calls it, with a data object of our own that holds a
// DROPFILES list.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <shlobj.h>

#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/system_services_fixture.h"
#include "kdsdk/ui/win32/drop_target_win32.h"

namespace kdsdk::ui::testing {
namespace {

using win32::drop_target;

// A data object holding only a CF_HDROP list of wide paths.
class file_list_object final : public IDataObject {
public:
    // Paths are joined in the form DROPFILES needs: each ends in a NUL and one more NUL closes the
    // list, so {a, b} is stored as a, NUL, b, NUL, NUL. With offer false the list is still built,
    // but GetData refuses to hand it out.
    explicit file_list_object(const std::vector<std::wstring>& paths, bool offer = true) : offer_(offer) {
        for (const auto& p : paths) {
            list_.append(p);
            list_.push_back(L'\0');
        }
        list_.push_back(L'\0');
    }

    // A successful call hands out the pointer without raising a count, because AddRef and Release
    // below are constants. For an unknown interface the out pointer is cleared, as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *out = static_cast<IDataObject*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on a test's stack, so its lifetime is the enclosing scope and no count is
    // kept. Release must not delete it; the fixed non-zero results only tell a caller that the
    // object still exists.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Counted before the format is checked, so refused requests show up in the number too.
        ++requests;
        if (!offer_ || format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
        // The block is the header followed directly by the characters of list_, closing NULs
        // included. pFiles is the byte offset from the start of the block to the first path, and
        // fWide marks the characters as wide. GMEM_ZEROINIT leaves the other header fields zero.
        const std::size_t bytes = sizeof(DROPFILES) + list_.size() * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        auto* header = static_cast<DROPFILES*>(GlobalLock(block));
        header->pFiles = sizeof(DROPFILES);
        header->fWide = TRUE;
        std::memcpy(reinterpret_cast<std::uint8_t*>(header) + sizeof(DROPFILES), list_.data(),
                    list_.size() * sizeof(wchar_t));
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // A null pUnkForRelease passes ownership of the block to the caller, which frees it
        // through ReleaseStgMedium; this object keeps no handle to it.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Answers E_NOTIMPL even when a list is on offer, so a target has to find the list through
    // GetData to pass these tests.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    int requests = 0;

private:
    std::wstring list_;
    bool offer_;
};

// The root holds one 50 x 50 widget in its top left corner, and the scratch folder holds two files
// and a subfolder. Members are built in declaration order before the constructor's body runs:
// target takes win.native() before win.create is called, and folder needs scratch to exist.
class drop_target_test : public ::testing::Test {
protected:
    drop_target_test() {
        win.create("drop", {100, 100, 300, 200}, 0);
        target_widget.create(win.root(), {0, 0, 50, 50});
        std::filesystem::create_directories(folder / "folder");
        // The stream is a temporary that closes at the end of its statement, so the file is
        // complete on disk before a test starts.
        std::ofstream(folder / "a.txt") << "a";
        std::ofstream(folder / "b c.png") << "b";
    }

    // The path as a dragging program might write it, with forward slashes.
    std::wstring forward(const char* name) const {
        std::wstring p = (folder / name).wstring();
        for (wchar_t& c : p) {
            if (c == L'\\') c = L'/';
        }
        return p;
    }
    // Starts from forward() and turns each slash back, so the result holds backslashes only,
    // whichever kind the scratch path came with.
    std::wstring backward(const char* name) const {
        std::wstring p = forward(name);
        for (wchar_t& c : p) {
            if (c == L'/') c = L'\\';
        }
        return p;
    }

    // Only target_widget gets a listener. The event parameter carries the address of the file
    // list, so the handler copies the paths out; it clears delivered first, which therefore shows
    // the last drop alone, while drops counts them all.
    void accept_drops() {
        event_manager::instance()->add_event(
            &target_widget, &target_widget, event_type::files_dropped, [this](const event_info& e) {
                const auto* files = reinterpret_cast<const std::vector<file_path>*>(e.parameter);
                delivered.clear();
                for (const file_path& f : *files) delivered.push_back(f.native());
                ++drops;
            });
    }

    pointer_platform host;
    window win;
    widget target_widget;
    drop_target target{win.native()};
    qx_test::scratch_folder scratch;
    const std::filesystem::path folder = scratch.root();
    std::vector<std::wstring> delivered;
    int drops = 0;
};

using Win32DropTarget = drop_target_test;

TEST_F(Win32DropTarget, QueryInterfaceAnswersOnlyItsOwnInterfaces) {
    const ULONG base = target.reference_count();
    // A non-null start value, so that the null check below proves the failed call wrote to out.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(target.QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(target.QueryInterface(IID_IDropTarget, nullptr), E_POINTER);
    EXPECT_EQ(target.reference_count(), base);
    for (REFIID iid : {IID_IUnknown, IID_IDropTarget}) {
        out = nullptr;
        ASSERT_EQ(target.QueryInterface(iid, &out), S_OK);
        EXPECT_EQ(out, static_cast<IDropTarget*>(&target));
        EXPECT_EQ(target.reference_count(), base + 1);
        // Gives back the reference the successful call added; without it the second pass would
        // reach base + 2 and fail.
        static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(target.reference_count(), base);
}

TEST_F(Win32DropTarget, TwoFilesAndAFolderDeliverTheFilesWithBackslashes) {
    accept_drops();
    host.place_cursor(win, {10, 10});
    // Four entries of which two arrive: the folder and the path that does not exist are left out,
    // and the other two keep their order.
    file_list_object data({forward("a.txt"), forward("folder"), forward("b c.png"), forward("missing.txt")});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target.DragEnter(&data, MK_LBUTTON, POINTL{110, 110}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target.Drop(&data, 0, POINTL{110, 110}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(delivered, (std::vector<std::wstring>{backward("a.txt"), backward("b c.png")}));
}

// The calls pass an empty POINTL and only place_cursor changes between them, so the answer has to
// follow the cursor: (200, 100) and (60, 20) miss the widget, which ends at 50, and (20, 20) hits
// it.
TEST_F(Win32DropTarget, NoDropWhereNoWidgetTakesFiles) {
    accept_drops();
    file_list_object data({forward("a.txt")});
    host.place_cursor(win, {200, 100});  // the root, which takes no files
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target.DragEnter(&data, 0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    host.place_cursor(win, {20, 20});
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target.DragOver(0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    host.place_cursor(win, {60, 20});
    // effect still holds DROPEFFECT_COPY from the step before, so DROPEFFECT_NONE shows that it
    // was overwritten.
    EXPECT_EQ(target.DragOver(0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(target.DragLeave(), S_OK);
    EXPECT_EQ(target.DragOver(0, POINTL{}, nullptr), E_INVALIDARG);
    EXPECT_EQ(drops, 0);
}

TEST_F(Win32DropTarget, DataWithoutAFileListFailsTheDrop) {
    accept_drops();
    host.place_cursor(win, {10, 10});
    file_list_object data({forward("a.txt")}, false);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target.Drop(&data, 0, POINTL{}, &effect), E_FAIL);
    EXPECT_EQ(data.requests, 1);
    EXPECT_EQ(drops, 0);
    // Only folders: delivered as an empty list.
    file_list_object folders({forward("folder")});
    // A list whose entries are all left out still succeeds and reaches the listener, unlike the
    // refused list above.
    EXPECT_EQ(target.Drop(&folders, 0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(drops, 1);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(Win32DropTarget, RegistersForASystemWindowOnceAndRevokes) {
    EXPECT_TRUE(SUCCEEDED(target.ole_result()));
    system_window hwnd;
    const ULONG base = target.reference_count();
    ASSERT_EQ(target.register_window(hwnd.get()), S_OK);
    EXPECT_EQ(target.registered_window(), hwnd.get());
    // Compared with "greater than" because the number of references OLE takes is its own matter;
    // revoke must still bring the count back to exactly base.
    EXPECT_GT(target.reference_count(), base);
    EXPECT_EQ(target.register_window(hwnd.get()), S_OK);
    // Registered: a second registration by anyone else is refused by OLE.
    drop_target other(win.native());
    EXPECT_EQ(RegisterDragDrop(hwnd.get(), &other), DRAGDROP_E_ALREADYREGISTERED);
    target.revoke();
    EXPECT_EQ(target.registered_window(), nullptr);
    EXPECT_EQ(target.reference_count(), base);
    EXPECT_EQ(RegisterDragDrop(hwnd.get(), &other), S_OK);
    // OLE holds a reference to other, which is a local, so the registration has to end before
    // other and hwnd go out of scope.
    RevokeDragDrop(hwnd.get());
}

}  // namespace
}  // namespace kdsdk::ui::testing
