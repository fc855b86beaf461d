// Dragging captures out of the gallery on Win32: the data object and the drop source through
// their interfaces, and real drags through the system's drag loop, driven by the pointer and
// the left button as a user would (SetCursorPos and SendInput under Xvfb), onto a drop target
// of this program and onto one of another program.

#include <gtest/gtest.h>

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kdsdk/tests/support/child_process.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/message_pump.h"
#include "kdsdk/ui/win32/tests/support/real_input.h"
#include "plugin/gallery/gallery_platform.h"
#include "plugin/gallery/win32/kd_data_object.h"
#include "plugin/gallery/win32/kd_drop_source.h"

namespace {

using kdsdk::file_path;
using kdsdk::win32::com_ptr;
using kdsdk::ui::win32::testing::move_pointer;
using kdsdk::ui::win32::testing::pump;
using kdsdk::ui::win32::testing::send_key_press;
using kdsdk::ui::win32::testing::send_mouse;

std::string utf8(const std::wstring& w) { return file_path(w).to_string(); }

// The paths of a file list as the system's shell reads it.
std::vector<std::string> listed_files(HGLOBAL block) {
    std::vector<std::string> names;
    HDROP drop = static_cast<HDROP>(block);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        names.push_back(utf8(name));
    }
    return names;
}

std::vector<std::string> files_of(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) return {"(no file list)"};
    std::vector<std::string> names = listed_files(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return names;
}

// A user's hand on the mouse, on a thread of its own while the test's thread sits in the
// drag loop: from `from` to `to` in steps with the left button held, then released (or, when
// asked, Escape pressed before the release). If the loop has not ended a few seconds after
// the release, Escape is pressed so that the test reports instead of hanging.
class hand {
public:
    hand(POINT from, POINT to, bool escape = false) : thread_([=, this] { run(from, to, escape); }) {}
    ~hand() {
        done = true;
        thread_.join();
    }
    std::atomic<bool> done{false};
    std::atomic<bool> had_to_cancel{false};

private:
    void run(POINT from, POINT to, bool escape) {
        Sleep(300);
        for (int i = 1; i <= 10; ++i) {
            move_pointer({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
            Sleep(60);
        }
        Sleep(400);
        if (escape) {
            send_key_press(VK_ESCAPE);
            Sleep(300);
        }
        send_mouse(MOUSEEVENTF_LEFTUP);
        for (int i = 0; i < 100 && !done; ++i) Sleep(50);
        if (!done) {
            had_to_cancel = true;
            send_key_press(VK_ESCAPE);
        }
    }
    std::thread thread_;
};

// A drop target of this program that keeps the dropped object, as a target may.
class keeping_target final : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        allowed = *effect;
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        kept = com_ptr<IDataObject>::attach(data);
        data->AddRef();
        dropped = files_of(data);
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }

    DWORD allowed = 0;
    std::vector<std::string> dropped;
    com_ptr<IDataObject> kept;
};

// A plain window of this thread at a screen rectangle, a drop target when given one.
class test_window {
public:
    test_window(RECT r, IDropTarget* target) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"QuorixDragTestWindow";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(WS_EX_TOPMOST, L"QuorixDragTestWindow", L"test window", WS_POPUP | WS_VISIBLE, r.left,
                               r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
        registered = target != nullptr && SUCCEEDED(RegisterDragDrop(hwnd, target));
        pump(200);
    }
    ~test_window() {
        if (registered) RevokeDragDrop(hwnd);
        DestroyWindow(hwnd);
    }
    HWND hwnd;
    bool registered = false;
};

class FileDragOnWin32 : public ::testing::Test {
protected:
    FileDragOnWin32() {
        ole_ = OleInitialize(nullptr);
        dir.folder("capture");
        for (const char* name : {"shot 1.png", "\xc3\xa9t\xc3\xa9 \xe6\x9d\xb1.jpg", "shot 3.png"}) {
            const std::filesystem::path p = dir.at(std::string("capture/") + name);
            qx_test::write_bytes(p, qx_test::text_bytes(name));
            paths.push_back(qx_test::kd(p));
            names.push_back(paths.back().to_string());
        }
    }
    ~FileDragOnWin32() override {
        send_mouse(MOUSEEVENTF_LEFTUP);
        if (SUCCEEDED(ole_)) OleUninitialize();
    }

    // Presses the left button at `from` (on a window of this thread, as a press on the gallery
    // is: the drag loop reads the thread's own button state) and runs the drag loop while a
    // hand moves to `to`.
    bool drag(POINT from, POINT to, bool escape = false) {
        test_window source({from.x - 50, from.y - 50, from.x + 50, from.y + 50}, nullptr);
        move_pointer(from);
        pump(100);
        send_mouse(MOUSEEVENTF_LEFTDOWN);
        pump(100);
        hand h(from, to, escape);
        const bool ran = quorix::start_file_drag(paths);
        h.done = true;
        EXPECT_FALSE(h.had_to_cancel) << "the drag loop did not end with the release";
        return ran;
    }
    bool files_in_place() {
        for (const file_path& p : paths) {
            if (qx_test::read_bytes(qx_test::fs(p)) != qx_test::text_bytes(p.filename().to_string())) return false;
        }
        return true;
    }

    HRESULT ole_ = E_FAIL;
    qx_test::scratch_folder dir;
    std::vector<file_path> paths;
    std::vector<std::string> names;
};

TEST_F(FileDragOnWin32, DataObjectAnswersItsFileListAndNothingElse) {
    com_ptr<IDataObject> data = quorix::make_file_list_object(paths, {321, 654});
    ASSERT_TRUE(data);

    struct query {
        const char* what;
        FORMATETC format;
        HRESULT answer;
    };
    const query queries[] = {
        {"the file list", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK},
        {"any storage that includes global memory",
         {CF_HDROP, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL | TYMED_ISTREAM},
         S_OK},
        {"text", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {"as a stream", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC},
        {"as an icon", {CF_HDROP, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
    };
    for (query q : queries) {
        EXPECT_EQ(data->QueryGetData(&q.format), q.answer) << q.what;
        STGMEDIUM m{};
        const HRESULT got = data->GetData(&q.format, &m);
        EXPECT_EQ(got, q.answer) << q.what;
        if (SUCCEEDED(got)) {
            EXPECT_EQ(m.tymed, static_cast<DWORD>(TYMED_HGLOBAL)) << q.what;
            EXPECT_EQ(m.pUnkForRelease, nullptr) << q.what;
            ReleaseStgMedium(&m);
        }
    }

    // Each caller gets a copy of its own, which stays good after another caller freed its.
    FORMATETC list{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM first{}, second{};
    ASSERT_EQ(data->GetData(&list, &first), S_OK);
    ASSERT_EQ(data->GetData(&list, &second), S_OK);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    ReleaseStgMedium(&first);
    EXPECT_EQ(listed_files(second.hGlobal), names);
    POINT at{};
    EXPECT_TRUE(DragQueryPoint(static_cast<HDROP>(second.hGlobal), &at) == FALSE);  // a screen point
    const auto* header = static_cast<const DROPFILES*>(GlobalLock(second.hGlobal));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->pFiles, 20u);
    EXPECT_EQ(header->pt.x, 321);
    EXPECT_EQ(header->pt.y, 654);
    EXPECT_TRUE(header->fNC);
    EXPECT_TRUE(header->fWide);
    GlobalUnlock(second.hGlobal);
    ReleaseStgMedium(&second);

    com_ptr<IEnumFORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.put()), S_OK);
    FORMATETC f[2]{};
    ULONG fetched = 0;
    formats->Next(2, f, &fetched);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(f[0].cfFormat, CF_HDROP);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, formats.put()), E_NOTIMPL);

    STGMEDIUM here{};
    EXPECT_EQ(data->GetDataHere(&list, &here), DV_E_FORMATETC);
    EXPECT_EQ(data->SetData(&list, &here, FALSE), E_NOTIMPL);
    FORMATETC canonical{};
    canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(1);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&list, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&list, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);

    com_ptr<IUnknown> unknown;
    EXPECT_EQ(data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
    com_ptr<IDropSource> not_a_source;
    EXPECT_EQ(data->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(not_a_source.put())), E_NOINTERFACE);
    EXPECT_FALSE(not_a_source);
}

TEST_F(FileDragOnWin32, DropSourceDropsOnReleaseAndCancelsOnEscape) {
    auto source = com_ptr<IDropSource>::attach(new quorix::KDDropSource());
    struct row {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    };
    for (const row& r : {row{FALSE, MK_LBUTTON, S_OK}, row{FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
                         row{FALSE, 0, DRAGDROP_S_DROP}, row{FALSE, MK_RBUTTON, DRAGDROP_S_DROP},
                         row{TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}, row{TRUE, 0, DRAGDROP_S_CANCEL}}) {
        EXPECT_EQ(source->QueryContinueDrag(r.escape, r.keys), r.answer) << r.escape << " " << r.keys;
    }
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    com_ptr<IDataObject> not_data;
    EXPECT_EQ(source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(not_data.put())), E_NOINTERFACE);
}

using FileDragOnDesktop = FileDragOnWin32;

TEST_F(FileDragOnDesktop, DropOnAWindowOfThisProgramAndTheKeptObjectStaysReadable) {
    keeping_target target;
    test_window window({700, 300, 1000, 600}, &target);
    ASSERT_TRUE(window.registered);

    ASSERT_TRUE(drag({200, 200}, {850, 450}));
    EXPECT_EQ(target.allowed, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target.dropped, names);
    // The drag loop has returned and the gallery let go of its object; the target still holds
    // it and reads it again.
    ASSERT_TRUE(target.kept);
    EXPECT_EQ(files_of(target.kept.get()), names);
    EXPECT_TRUE(files_in_place());
}

TEST_F(FileDragOnDesktop, EscapeCancelsTheDragAndNothingIsDropped) {
    keeping_target target;
    test_window window({700, 300, 1000, 600}, &target);
    ASSERT_TRUE(drag({200, 200}, {850, 450}, true));
    EXPECT_EQ(target.allowed, static_cast<DWORD>(DROPEFFECT_COPY)) << "the pointer never reached the target";
    EXPECT_TRUE(target.dropped.empty());
    EXPECT_TRUE(files_in_place());
}

TEST_F(FileDragOnDesktop, DropIntoAnotherProgram) {
    const std::filesystem::path report = dir.at("report.txt");
    auto probe = qx_test::child_process::start_sibling("quorix_drop_probe",
                                                       {qx_test::utf8_of(report), "700", "300", "300", "300"});
    ASSERT_TRUE(probe);
    std::filesystem::path ready = report;
    ready += ".ready";
    for (int i = 0; i < 200 && !std::filesystem::exists(ready); ++i) pump(50);
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the other program did not come up";
    pump(300);

    ASSERT_TRUE(drag({200, 200}, {850, 450}));
    for (int i = 0; i < 100 && !std::filesystem::exists(report); ++i) pump(50);
    std::ifstream in(report, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<std::string> want = {"effects 1", "keys 0"};
    want.insert(want.end(), names.begin(), names.end());
    EXPECT_EQ(lines, want);
    EXPECT_TRUE(files_in_place());
}

}  // namespace
