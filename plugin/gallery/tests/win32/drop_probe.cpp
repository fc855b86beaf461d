// A program of its own that accepts files dropped on its window, as another program on the
// desktop would: the gallery's drag tests start it, drag onto it and read what it received.
//
//   quorix_drop_probe REPORT X Y W H
//
// Puts a topmost window at (X, Y, W, H) in screen pixels, registers it as an OLE drop target
// and writes REPORT.ready once it is. Each drop writes REPORT (through a temporary file, so
// the reader never sees half of it): "effects N" (what the source allows), "keys N", then
// every dropped path in UTF-8, one a line. Runs until the test ends it.

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::wstring report_path;

std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void write_whole(const std::wstring& path, const std::string& text) {
    const std::wstring temporary = path + L".tmp";
    if (FILE* f = _wfopen(temporary.c_str(), L"wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

class probe_target final : public IDropTarget {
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
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives as long as the program

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
        std::string report = "effects " + std::to_string(*effect) + "\nkeys " + std::to_string(keys) + "\n";
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (SUCCEEDED(data->GetData(&format, &medium))) {
            HDROP drop = static_cast<HDROP>(medium.hGlobal);
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
                report += utf8(name) + "\n";
            }
            ReleaseStgMedium(&medium);
        } else {
            report += "no file list\n";
        }
        *effect &= DROPEFFECT_COPY;
        write_whole(report_path, report);
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 6) return 2;
    report_path = argv[1];
    const int x = _wtoi(argv[2]), y = _wtoi(argv[3]), w = _wtoi(argv[4]), h = _wtoi(argv[5]);
    if (FAILED(OleInitialize(nullptr))) return 3;

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"QuorixDropProbe";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"drop probe", WS_POPUP | WS_VISIBLE, x, y, w, h,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 4;
    static probe_target target;
    if (FAILED(RegisterDragDrop(window, &target))) return 5;
    write_whole(report_path + L".ready", "ready\n");

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    RevokeDragDrop(window);
    OleUninitialize();
    return 0;
}
