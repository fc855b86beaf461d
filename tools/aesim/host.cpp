#include "tools/aesim/host.h"

#include <ole2.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "tools/aesim/host_services.h"
#include "tools/aesim/plugin_props.h"
#include "tools/aesim/render_suites.h"
#include "tools/aesim/suites.h"
#include "tools/aesim/text.h"

namespace aesim {

namespace {

host* g_current = nullptr;

constexpr wchar_t main_class[] = L"aesim_main";
constexpr wchar_t tool_class[] = L"aesim_tool";
constexpr wchar_t other_class[] = L"aesim_other";

// OutputDebugString raises these for a debugger to take; with no debugger attached the host
// takes them itself, so the plug-in's diagnostics land in the call log.
constexpr DWORD debug_print_ansi = 0x40010006;
constexpr DWORD debug_print_wide = 0x4001000A;

std::wstring window_text(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

std::wstring class_name(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

BOOL CALLBACK find_static_text(HWND child, LPARAM param) {
    auto* out = reinterpret_cast<std::wstring*>(param);
    if (_wcsicmp(class_name(child).c_str(), L"Static") == 0) {
        std::wstring text = window_text(child);
        if (!text.empty()) {
            *out = text;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CALLBACK check_message_box_child(HWND child, LPARAM param) {
    auto* buttons = reinterpret_cast<int*>(param);
    const std::wstring name = class_name(child);
    if (_wcsicmp(name.c_str(), L"Button") == 0) {
        ++*buttons;
        return TRUE;
    }
    if (_wcsicmp(name.c_str(), L"Static") == 0) return TRUE;
    *buttons = -1;  // an edit box, a list, a folder view: some other dialog
    return FALSE;
}

// A message box is a dialog of the system's dialog class holding nothing but its icon, its
// text (a static control with id 0xFFFF) and buttons. File dialogs and the plug-in's other
// dialogs share the class but hold edit boxes, lists or views.
bool is_message_box(HWND dialog) {
    if (class_name(dialog) != L"#32770") return false;
    HWND text = GetDlgItem(dialog, 0xFFFF);
    if (!text || _wcsicmp(class_name(text).c_str(), L"Static") != 0) return false;
    int buttons = 0;
    EnumChildWindows(dialog, &check_message_box_child, reinterpret_cast<LPARAM>(&buttons));
    return buttons > 0;
}

void register_classes(WNDPROC main_proc) {
    static bool done = false;
    if (done) return;
    for (const wchar_t* name : {main_class, tool_class, other_class}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // The main window carries out its menu's commands.
        wc.lpfnWndProc = name == main_class ? main_proc : DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = name;
        RegisterClassExW(&wc);
    }
    done = true;
}

std::string suite_key(const char* name, int32_t version) {
    return std::string(name ? name : "(null)") + " " + std::to_string(version);
}

std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n && buffer ? to_utf8(std::wstring_view(buffer, n)) : std::string();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "no description" : text;
}

}  // namespace

// The plug-in's lines are printable ASCII in its trace form; they are restored whichever way
// the system delivered them (wide, or converted to the ANSI code page as Wine does).
LONG CALLBACK host::debug_print_handler(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* rec = info->ExceptionRecord;
    host* h = g_current;
    if (!h || (rec->ExceptionCode != debug_print_ansi && rec->ExceptionCode != debug_print_wide))
        return EXCEPTION_CONTINUE_SEARCH;
    // The log belongs to the host's thread; lines from the plug-in's worker threads go the
    // system's usual way.
    if (GetCurrentThreadId() != h->thread_id()) return EXCEPTION_CONTINUE_SEARCH;
    if (rec->NumberParameters < 2 || !rec->ExceptionInformation[1]) return EXCEPTION_CONTINUE_EXECUTION;
    std::string text;
    const std::size_t length = static_cast<std::size_t>(rec->ExceptionInformation[0]);
    if (rec->ExceptionCode == debug_print_wide) {
        const auto* wide = reinterpret_cast<const wchar_t*>(rec->ExceptionInformation[1]);
        text = to_utf8(std::wstring_view(wide, length ? length - 1 : 0));
    } else {
        const auto* ansi = reinterpret_cast<const char*>(rec->ExceptionInformation[1]);
        text = from_system_code_page(std::string_view(ansi, length ? length - 1 : 0));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    h->record("trace", "", decode_trace_line(text));
    return EXCEPTION_CONTINUE_EXECUTION;
}

// A message box's texts are in place when it is activated: the host records them and answers
// OK, as a user would. Any other dialog is left to whoever opened it, and noted.
LRESULT CALLBACK host::cbt_proc(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && g_current) {
        HWND dialog = reinterpret_cast<HWND>(wparam);
        if (is_message_box(dialog)) {
            captured_box box;
            box.title = to_utf8(window_text(dialog));
            HWND text_control = GetDlgItem(dialog, 0xFFFF);
            std::wstring text = text_control ? window_text(text_control) : std::wstring();
            if (text.empty()) EnumChildWindows(dialog, &find_static_text, reinterpret_cast<LPARAM>(&text));
            box.text = to_utf8(text);
            box.owner = GetWindow(dialog, GW_OWNER);
            g_current->box_shown(std::move(box));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        } else if (class_name(dialog) == L"#32770") {
            g_current->dialog_left_open(dialog);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK host::main_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // A menu command has 0 in the high word; accelerators 1, controls their notification.
    if (msg == WM_COMMAND && HIWORD(wparam) == 0 && lparam == 0 && g_current && hwnd == g_current->main_) {
        g_current->menu_command(LOWORD(wparam));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

std::optional<host_services> host_services::current() {
    if (!g_current) return std::nullopt;
    return host_services(*g_current);
}

std::string error_words(AE_Err err) {
    const char* what = nullptr;
    switch (err) {
    case AE_Err_NONE: return "no error";
    case AE_Err_GENERIC: what = "generic"; break;
    case AE_Err_STRUCT: what = "unknown handle"; break;
    case AE_Err_PARAMETER: what = "bad parameter"; break;
    case AE_Err_ALLOC: what = "out of memory"; break;
    case AE_Err_NOT_FOUND: what = "not found"; break;
    case AE_Err_MISSING_SUITE: what = "missing suite"; break;
    default: break;
    }
    return "error " + std::to_string(err) + (what ? std::string(" (") + what + ")" : std::string());
}

std::string call_record::to_string() const {
    std::string line = kind;
    line.resize(8, ' ');
    line += name;
    if (!detail.empty()) {
        if (!name.empty()) line += ' ';
        line += detail;
    }
    return line;
}

host::host(host_config config)
    : config_(std::move(config)), global_refcon_(config_.global_refcon), render_(std::make_unique<render_state>()) {
    for (const auto& [name, times] : config_.failing_calls) {
        if (times) failures_left_[name] = *times;
    }
    if (g_current) throw std::logic_error("aesim: only one host at a time");
    g_current = this;
    thread_id_ = GetCurrentThreadId();
    // The real host's main thread is an OLE single-threaded apartment before any plug-in runs.
    ole_ = SUCCEEDED(OleInitialize(nullptr));
    debug_handler_ = AddVectoredExceptionHandler(1, &debug_print_handler);
    cbt_hook_ = SetWindowsHookExW(WH_CBT, &cbt_proc, nullptr, thread_id_);
    create_windows();
    build_menu_bar();
    set_keys({});
}

host::~host() {
    if (module_) quit();
    if (cbt_hook_) UnhookWindowsHookEx(cbt_hook_);
    if (debug_handler_) RemoveVectoredExceptionHandler(debug_handler_);
    // The window stays for the next host; its menu is this project's.
    if (menu_bar_) {
        SetMenu(main_, nullptr);
        DestroyMenu(menu_bar_);
    }
    // The windows stay for the next host on this thread (see create_windows).
    pump();
    if (ole_) OleUninitialize();
    g_current = nullptr;
}

void host::create_windows() {
    // Made once per thread and kept until the process ends: under Wine without a window
    // manager, destroying a captioned window waits two seconds for the manager's answer,
    // which a test run creating a host per test cannot afford.
    struct thread_windows {
        DWORD thread = 0;
        HWND main = nullptr, tool = nullptr, other = nullptr;
    };
    static thread_windows kept;
    if (kept.thread != thread_id_ || !IsWindow(kept.main)) {
        register_classes(&host::main_window_proc);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        kept.thread = thread_id_;
        kept.main = CreateWindowExW(0, main_class, L"aesim", WS_OVERLAPPEDWINDOW, 100, 100, 800, 600, nullptr, nullptr,
                                    instance, nullptr);
        // A floating panel of the host: owned by the main window, not its child.
        kept.tool = CreateWindowExW(WS_EX_TOOLWINDOW, tool_class, L"aesim panel", WS_OVERLAPPED | WS_CAPTION, 950, 100,
                                    300, 300, kept.main, nullptr, instance, nullptr);
        // A window the main window does not own, standing in for another application.
        kept.other = CreateWindowExW(0, other_class, L"aesim other", WS_OVERLAPPEDWINDOW, 950, 450, 300, 300, nullptr,
                                     nullptr, instance, nullptr);
        // Shown without taking the foreground: only set_foreground moves it, so that tests of
        // other processes on the same display keep theirs.
        ShowWindow(kept.other, SW_SHOWNOACTIVATE);
        ShowWindow(kept.tool, SW_SHOWNOACTIVATE);
        ShowWindow(kept.main, SW_SHOWNOACTIVATE);
    }
    main_ = kept.main;
    tool_ = kept.tool;
    other_ = kept.other;
    pump();
}

void host::pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND host::window(window_role role) const {
    switch (role) {
    case window_role::main: return main_;
    case window_role::tool: return tool_;
    case window_role::other: return other_;
    }
    return nullptr;
}

const AE_BasicSuite* host::basic_suite() const { return basic_suite_table(); }

void host::record(std::string kind, std::string name, std::string detail) {
    log_.push_back({std::move(kind), std::move(name), std::move(detail)});
}

void host::note(std::string name, std::string detail) { record("host", std::move(name), std::move(detail)); }

void host::set_failing(const std::string& name, std::optional<int> times) {
    config_.failing_calls[name] = times;
    if (times)
        failures_left_[name] = *times;
    else
        failures_left_.erase(name);
}

void host::clear_failing(const std::string& name) {
    config_.failing_calls.erase(name);
    failures_left_.erase(name);
}

bool host::should_fail(const std::string& name) {
    auto it = config_.failing_calls.find(name);
    if (it == config_.failing_calls.end()) return false;
    if (!it->second) return true;
    int& left = failures_left_[name];
    if (left <= 0) return false;
    --left;
    return true;
}

AE_Err host::acquire(const char* name, int32_t version, const void** suite) {
    const std::string key = suite_key(name, version);
    if (!suite) {
        record("acquire", key, "-> no out argument");
        return AE_Err_PARAMETER;
    }
    const void* table = find_suite(name, version);
    if (!table || should_fail(key)) {
        record("acquire", key, "-> missing");
        return AE_Err_MISSING_SUITE;
    }
    ++outstanding_[key];
    if (config_.unreadable_suites.count(key)) {
        record("acquire", key, "-> unreadable table");
        // The lowest 64 KiB of an address space are never mapped.
        *suite = reinterpret_cast<const void*>(std::uintptr_t{0x100});
        return AE_Err_NONE;
    }
    record("acquire", key);
    *suite = table;
    return AE_Err_NONE;
}

AE_Err host::release(const char* name, int32_t version) {
    const std::string key = suite_key(name, version);
    auto it = outstanding_.find(key);
    if (it == outstanding_.end() || it->second == 0) {
        record("release", key, "-> not acquired");
        return AE_Err_PARAMETER;
    }
    if (--it->second == 0) outstanding_.erase(it);
    record("release", key);
    return AE_Err_NONE;
}

std::map<std::string, int> host::unreleased() const { return outstanding_; }

AE_Err host::register_idle(AEGP_PluginID id, AEGP_IdleHook hook, AEGP_IdleRefcon refcon) {
    if (!hook) return AE_Err_PARAMETER;
    idle_hooks_.push_back({hook, refcon});
    return AE_Err_NONE;
}

AE_Err host::register_death(AEGP_PluginID id, AEGP_DeathHook hook, AEGP_DeathRefcon refcon) {
    if (!hook) return AE_Err_PARAMETER;
    death_hooks_.push_back({hook, refcon});
    return AE_Err_NONE;
}

AEGP_ProjectH host::project_handle() {
    // Any stable non-null address names the one open project.
    return config_.has_project ? reinterpret_cast<AEGP_ProjectH>(&config_) : nullptr;
}

void host::box_shown(captured_box box) {
    record("box", "\"" + box.title + "\"",
           "\"" + box.text + "\"" +
               (box.owner == main_ ? " [owner: main window]"
                : box.owner        ? " [owner: other window]"
                                   : " [no owner]"));
    boxes_.push_back(std::move(box));
}

void host::dialog_left_open(HWND dialog) {
    record("host", "dialog", "\"" + to_utf8(window_text(dialog)) + "\" is not a message box: left to the plug-in");
}

std::vector<std::string> host::traces() const {
    std::vector<std::string> out;
    for (const call_record& r : log_) {
        if (r.kind == "trace") out.push_back(r.detail);
    }
    return out;
}

std::size_t host::count(const std::string& kind, const std::string& name) const {
    std::size_t n = 0;
    for (const call_record& r : log_) {
        if (r.kind == kind && r.name == name) ++n;
    }
    return n;
}

bool host::load(const std::wstring& library_path) {
    if (module_) {
        record("host", "load", "-> a plug-in is loaded already");
        return false;
    }
    // A fresh record for this load; the configured failures count from the start again.
    log_.clear();
    boxes_.clear();
    outstanding_.clear();
    effect_refs_ = 0;
    scripts_.clear();
    render_ = std::make_unique<render_state>();
    global_refcon_ = config_.global_refcon;
    failures_left_.clear();
    for (const auto& [name, times] : config_.failing_calls) {
        if (times) failures_left_[name] = *times;
    }
    const std::string shown_path = to_utf8(library_path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(library_path), ec)) {
        record("host", "load", "-> there is no plug-in file at " + shown_path);
        return false;
    }
    HMODULE module = LoadLibraryW(library_path.c_str());
    if (!module) {
        const DWORD err = GetLastError();
        record("host", "load",
               "-> the system cannot load " + shown_path + ": " + system_message(err) + " (system error " +
                   std::to_string(err) + ")");
        return false;
    }
    std::wstring type = to_wide(AE_PROPS_RESOURCE_TYPE);
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(AE_PROPS_RESOURCE_ID), type.c_str());
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) {
        record("host", "load", "-> no property list");
        FreeLibrary(module);
        return false;
    }
    std::string error;
    auto props =
        parse_plugin_props(std::string_view(static_cast<const char*>(bytes), SizeofResource(module, res)), error);
    if (!props || props->get("kind") != "general") {
        record("host", "load", "-> " + (props ? std::string("not a general plug-in") : error));
        FreeLibrary(module);
        return false;
    }
    const std::string entry_name = props->get("entry_point");
    auto entry =
        reinterpret_cast<AEGP_PluginInitFunc>(reinterpret_cast<void*>(GetProcAddress(module, entry_name.c_str())));
    if (!entry) {
        record("host", "load", "-> no export " + entry_name);
        FreeLibrary(module);
        return false;
    }
    module_ = module;
    library_path_ = library_path;
    record("host", "load", props->get("name") + " (" + props->get("category") + "), entry " + entry_name);
    record("hook", "entry",
           "version " + std::to_string(config_.major_version) + "." + std::to_string(config_.minor_version) +
               ", plug-in " + std::to_string(config_.plugin_id));
    in_hook_ = true;
    const AE_Err err =
        entry(basic_suite_table(), config_.major_version, config_.minor_version, config_.plugin_id, &global_refcon_);
    in_hook_ = false;
    record("hook", "entry", "-> " + error_words(err));
    return true;
}

void host::idle(int count) {
    for (int i = 0; i < count; ++i) {
        pump();
        // Never re-entered: a hook that runs a modal loop keeps the host out of its idle work.
        if (in_hook_) return;
        for (std::size_t k = 0; k < idle_hooks_.size(); ++k) {
            AE_long max_sleep = 50;
            record("hook", "idle");
            in_hook_ = true;
            const AE_Err err = idle_hooks_[k].hook(global_refcon_, idle_hooks_[k].refcon, &max_sleep);
            in_hook_ = false;
            if (err != AE_Err_NONE) record("hook", "idle", "-> " + error_words(err));
        }
    }
    pump();
}

void host::quit() {
    for (const death_entry& d : death_hooks_) {
        record("hook", "death");
        in_hook_ = true;
        const AE_Err err = d.hook(global_refcon_, d.refcon);
        in_hook_ = false;
        record("hook", "death", "-> " + error_words(err));
    }
    death_hooks_.clear();
    idle_hooks_.clear();
    if (module_) {
        FreeLibrary(module_);
        module_ = nullptr;
        library_path_.clear();
        record("host", "unload");
    }
    for (const auto& [suite, n] : outstanding_) record("host", "unreleased", suite + " x" + std::to_string(n));
    if (effect_refs_ > 0) record("host", "unreleased", "effect references x" + std::to_string(effect_refs_));
    for (const auto& [kind, n] : live_objects()) record("host", "unreleased", kind + " x" + std::to_string(n));
}

std::map<std::string, int> host::live_objects() const { return render_->live(); }

void host::set_keys(const std::vector<int>& virtual_keys) {
    BYTE state[256] = {};
    auto down = [&](int vk) {
        if (vk >= 0 && vk < 256) state[vk] = 0x80;
    };
    for (int vk : virtual_keys) {
        down(vk);
        switch (vk) {
        case VK_LCONTROL:
        case VK_RCONTROL: down(VK_CONTROL); break;
        case VK_LSHIFT:
        case VK_RSHIFT: down(VK_SHIFT); break;
        case VK_LMENU:
        case VK_RMENU: down(VK_MENU); break;
        default: break;
        }
    }
    SetKeyboardState(state);
}

bool host::set_foreground(window_role role) {
    HWND target = window(role);
    SetForegroundWindow(target);
    pump();
    return GetForegroundWindow() == target;
}

}  // namespace aesim
