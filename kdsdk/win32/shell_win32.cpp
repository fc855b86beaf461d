/*
 * Shows the system's file and folder dialogs, opens targets and reveals files in Explorer, all
 * behind the shell_backend interface that platform_shell_backend hands out. Each dialog call
 * enters an apartment, creates and configures a COM dialog, shows it and turns the chosen shell
 * items into file paths. Cancelling gives an empty result, while a failure to create, set up, show
 * or read the dialog throws kd_exception. The two launching calls ignore empty input and report no
 * outcome.
 */
#include "kdsdk/shell.h"

#include <string>

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "kdsdk/kd_exception.h"
#include "kdsdk/text.h"
#include "kdsdk/win32/com_ptr.h"
#include "kdsdk/win32/shell_win32.h"

namespace kdsdk {

namespace {

using win32::com_ptr;

// The dialogs need a single-threaded apartment; the host already has one, a test thread may
// not. An apartment opened here is closed again when the dialog is done.
class apartment {
public:
    // S_FALSE, given when this thread already has such an apartment, counts as success and also
    // needs its CoUninitialize. A thread set up with another threading model makes the call fail,
    // and then there is nothing to undo.
    apartment() : owned_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~apartment() {
        if (owned_) CoUninitialize();
    }
    // A copy would call CoUninitialize a second time for one CoInitializeEx.
    apartment(const apartment&) = delete;
    apartment& operator=(const apartment&) = delete;

private:
    bool owned_;
};

// Frees text the shell allocated for us.
class shell_text {
public:
    shell_text() = default;
    // CoTaskMemFree accepts null, so an object that never received text needs no test.
    ~shell_text() { CoTaskMemFree(text_); }
    shell_text(const shell_text&) = delete;
    shell_text& operator=(const shell_text&) = delete;
    // Gives out the bare slot without freeing what it holds, so use it once per object.
    PWSTR* put() { return &text_; }
    const wchar_t* get() const { return text_; }

private:
    PWSTR text_ = nullptr;
};

// Cancelling arrives as a failure code, so callers must test for it before FAILED(hr), or a
// dismissed dialog would throw.
bool is_cancel(HRESULT hr) { return hr == HRESULT_FROM_WIN32(ERROR_CANCELLED); }

HWND as_hwnd(os_window_handle parent) { return static_cast<HWND>(parent); }

// The item's file-system path; false when it has none.
bool item_path(IShellItem* item, file_path& out) {
    shell_text text;
    // Virtual items have no file-system path and fail here; out is then left untouched.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, text.put())) || text.get() == nullptr) return false;
    out = file_path(std::wstring_view(text.get()));
    return true;
}

class system_shell final : public shell_backend {
public:
    std::vector<file_path> file_dialog(os_window_handle parent, int kind, std::string_view title,
                                       const std::vector<file_filter>& filters, int default_filter,
                                       std::string_view default_name) override;
    file_path folder_select_dialog(os_window_handle parent, std::string_view title,
                                   const file_path& start_folder) override;
    void shell_open(std::string_view target) override;
    void shell_reveal(const file_path& path) override;
};

std::vector<file_path> system_shell::file_dialog(os_window_handle parent, int kind, std::string_view title,
                                                 const std::vector<file_filter>& filters, int default_filter,
                                                 std::string_view default_name) {
    // Declared first and so destroyed last: the COM pointers below must be released before
    // CoUninitialize runs, also when an exception leaves the function.
    apartment com;
    // Any kind other than open_dialog gets the save dialog.
    const bool open = kind == file_browser::open_dialog;
    com_ptr<IFileDialog> dialog;
    if (open) {
        // Created under its own interface, then held as IFileDialog so that both kinds share the
        // setup below. The test on dialog catches a failed creation as well as a failed
        // conversion.
        com_ptr<IFileOpenDialog> d;
        if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(d.put())))) {
            dialog = d.as<IFileDialog>();
        }
        if (!dialog) throw kd_exception("unable to create the file \"open\" dialog box");
    } else {
        com_ptr<IFileSaveDialog> d;
        if (SUCCEEDED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(d.put())))) {
            dialog = d.as<IFileDialog>();
        }
        if (!dialog) throw kd_exception("unable to create the file \"save\" dialog box");
    }

    const std::wstring wide_title = utf8_to_wstring(title);
    HRESULT hr = dialog->SetTitle(wide_title.c_str());
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(hr)) hr = dialog->GetOptions(&options);
    // Added to the options already set, so the dialog's defaults stay. The flag restricts the
    // choice to file-system items, which item_path depends on.
    if (SUCCEEDED(hr)) hr = dialog->SetOptions(options | FOS_FORCEFILESYSTEM);

    // The pattern texts must outlive SetFileTypes' copy, so they are kept here.
    std::vector<std::wstring> names, patterns;
    // Holds bare pointers into names and patterns. It is filled in a second loop because a growing
    // vector moves its strings, which would leave earlier pointers dangling.
    std::vector<COMDLG_FILTERSPEC> specs;
    if (SUCCEEDED(hr) && !filters.empty()) {
        for (const file_filter& f : filters) {
            names.push_back(utf8_to_wstring(f.name));
            patterns.push_back(utf8_to_wstring(f.pattern));
        }
        for (std::size_t i = 0; i < filters.size(); ++i) specs.push_back({names[i].c_str(), patterns[i].c_str()});
        hr = dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
        // "*.png" gives "png".
        const std::wstring extension = patterns.front().size() > 2 ? patterns.front().substr(2) : std::wstring();
        if (SUCCEEDED(hr)) hr = dialog->SetDefaultExtension(extension.c_str());
    }
    if (SUCCEEDED(hr) && !default_name.empty()) {
        const std::wstring wide_name = utf8_to_wstring(default_name);
        hr = dialog->SetFileName(wide_name.c_str());
    }
    // The dialog counts file types from 1, so default_filter 0 selects index 1. The types must
    // already be set.
    if (SUCCEEDED(hr) && !filters.empty()) hr = dialog->SetFileTypeIndex(static_cast<UINT>(default_filter + 1));
    if (FAILED(hr)) throw kd_exception("unable to setup the file dialog box");

    hr = dialog->Show(as_hwnd(parent));
    if (is_cancel(hr)) return {};
    if (FAILED(hr)) throw kd_exception("unable to display the file dialog box");

    std::vector<file_path> chosen;
    if (open) {
        // GetResults, which can return several items, exists only on the open dialog's interface,
        // hence the conversion back.
        const com_ptr<IFileOpenDialog> open_dialog = dialog.as<IFileOpenDialog>();
        com_ptr<IShellItemArray> items;
        if (!open_dialog || FAILED(open_dialog->GetResults(items.put())) || !items) {
            throw kd_exception("unable to retrieve the selection from the file dialog box");
        }
        DWORD count = 0;
        if (FAILED(items->GetCount(&count)))
            throw kd_exception("unable to retrieve the selection from the file dialog box");
        for (DWORD i = 0; i < count; ++i) {
            com_ptr<IShellItem> item;
            if (FAILED(items->GetItemAt(i, item.put())) || !item) {
                throw kd_exception("unable to retrieve an item from the file dialog box");
            }
            file_path path;
            // One item without a path fails the whole call; the caller never gets a partial list.
            if (!item_path(item.get(), path))
                throw kd_exception("unable to retrieve a result from the file dialog box");
            chosen.push_back(std::move(path));
        }
    } else {
        // A save dialog yields exactly one item, and its file need not exist yet.
        com_ptr<IShellItem> item;
        if (FAILED(dialog->GetResult(item.put())) || !item) {
            throw kd_exception("unable to retrieve the selection from the file dialog box");
        }
        file_path path;
        if (!item_path(item.get(), path)) throw kd_exception("unable to retrieve a result from the file dialog box");
        chosen.push_back(std::move(path));
    }
    return chosen;
}

file_path system_shell::folder_select_dialog(os_window_handle parent, std::string_view title,
                                             const file_path& start_folder) {
    // As in file_dialog, this must outlive the COM pointers declared after it.
    apartment com;
    com_ptr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()))) ||
        !dialog) {
        throw kd_exception("unable to create the folder \"select\" dialog box");
    }
    FILEOPENDIALOGOPTIONS options = 0;
    HRESULT hr = dialog->GetOptions(&options);
    // FOS_PICKFOLDERS turns the ordinary open dialog into a folder picker.
    if (SUCCEEDED(hr)) hr = dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    const std::wstring wide_title = utf8_to_wstring(title);
    if (SUCCEEDED(hr)) hr = dialog->SetTitle(wide_title.c_str());
    if (FAILED(hr)) throw kd_exception("unable to setup the folder \"select\" dialog box");

    // A start folder the shell cannot make an item of (say, one that does not exist) is
    // ignored: the dialog opens where the system last left it.
    if (!start_folder.empty()) {
        const std::wstring wide_start(start_folder.native());
        com_ptr<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(wide_start.c_str(), nullptr, IID_PPV_ARGS(folder.put()))) && folder) {
            // The result is not checked: a failure costs only the starting place, and the dialog
            // can still be shown.
            dialog->SetFolder(folder.get());
        }
    }

    hr = dialog->Show(as_hwnd(parent));
    if (is_cancel(hr)) return {};
    if (FAILED(hr)) throw kd_exception("unable to display the folder \"select\" dialog box");

    com_ptr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put())) || !item) {
        throw kd_exception("unable to retrieve the selection from the folder \"select\" dialog box");
    }
    file_path path;
    if (!item_path(item.get(), path)) {
        throw kd_exception("unable to retrieve a result from the folder \"select\" dialog box");
    }
    return path;
}

void system_shell::shell_open(std::string_view target) {
    const std::wstring wide = utf8_to_wstring(target);
    // Also covers text that utf8_to_wstring could not convert, since it returns an empty string
    // then.
    if (wide.empty()) return;
    // Returns once the launch has been handed over, without waiting for the opened program to end.
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void system_shell::shell_reveal(const file_path& path) {
    if (path.empty()) return;
    // C:\a b\c.png becomes /select,"C:\a b\c.png", passed to Explorer as its parameter string.
    const std::wstring parameters = win32::reveal_parameters(path);
    ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace

// Quoted, so a path with blanks still selects the file.
std::wstring win32::reveal_parameters(const file_path& path) { return L"/select,\"" + path.native() + L"\""; }

shell_backend& platform_shell_backend() {
    // Built on the first call and kept until the program exits; callers get a reference and must
    // not delete it.
    static system_shell backend;
    return backend;
}

}  // namespace kdsdk
