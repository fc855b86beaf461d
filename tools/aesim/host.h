#pragma once
// aesim: a simulated host that loads the plug-in library the way the real host does, serves its
// suites, drives its hooks from a real message loop and records everything for tests and the
// demo transcript. Windows only; one host per process at a time, on the thread that made it.

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plugin/host/ae_general.h"
#include "plugin/host/ae_suites.h"

namespace aesim {

// What the host is and what its open project holds (read from a project file, or set up by a
// test directly).
struct host_config {
    int major_version = 115;
    int minor_version = 0;
    AEGP_PluginID plugin_id = 1;
    // What the reference slot handed to the entry point holds; the hooks get the slot's value
    // back, whatever the plug-in left in it.
    AEGP_GlobalRefcon global_refcon = nullptr;
    bool suppress_interactive_ui = false;
    // Host functions that answer AE_Err_GENERIC, by name; a count limits how many times in
    // each load (nullopt: every time). Suites can be made unavailable by "suite name version".
    std::map<std::string, std::optional<int>> failing_calls;
    // Suites, by "suite name version", whose acquire succeeds but hands out a table address
    // that cannot be read, as a host with a damaged table would: the plug-in faults on its
    // first look into the table.
    std::set<std::string> unreadable_suites;

    bool has_project = true;
    std::string project_name = "Untitled Project.aep";
    int bits_per_channel = 8;
    // What the script "app.project.bitsPerChannel" answers; nullopt: bits_per_channel in
    // digits. It answers even while AEGP_GetProjectByIndex is made to fail.
    std::optional<std::string> bits_per_channel_script;

    // The project's items: compositions with their layers, and items that are not
    // compositions (footage). Names are UTF-8 and handed out so. A layer's source names
    // another item, or nothing.
    struct layer {
        std::string name;
        std::string source;
        AEGP_ObjectType type = AEGP_ObjectType_AV;
        // The effects on the layer in the order they were added, as positions in
        // installed_effects; the project starts without any, the host adds them.
        std::vector<std::size_t> effects;
    };
    struct composition {
        std::string name;
        std::vector<layer> layers;
        // The frame a render gives (render_suites.h): its size in pixels (0 x 0: an empty
        // world, as a failed render leaves), pixel aspect ratio, current time, the downsample
        // factor new render options start with, and what it shows: a PNG file (UTF-8 path;
        // a project file names it relative to itself) or, without one, the known pattern of
        // frame_source.h.
        int width = 0;
        int height = 0;
        AE_Ratio pixel_aspect{1, 1};
        AE_Time current_time{0, 1};
        int downsample = 1;
        std::string frame_png;
        // Whether a viewer has shown it, and whether that viewer shows frames through the
        // known colour transform of frame_source.h.
        bool viewer = true;
        bool color_transform = false;
    };
    std::vector<composition> compositions;
    std::vector<std::string> footage;
    // The active item, counting the compositions first and then the footage; -1 for none.
    int active_item = -1;
    // The selected layer of the active composition, by position; -1 for none.
    int selected_layer = -1;

    // The installed effects in the host's enumeration order. Names and categories are UTF-8
    // here; the host hands each out in the encoding of the call that asks (suites.cpp). An
    // empty category is allowed, "_Obsolete" marks retired ones. Keys: installed_effect_key.
    struct installed_effect {
        std::string name;
        std::string category;
        // The effect's Effect-menu command does nothing (as a command the host has lost its
        // handler for): choosing the item adds no effect.
        bool menu_adds_nothing = false;
    };
    std::vector<installed_effect> installed_effects;
    // Categories whose submenu in the Effect menu is greyed out.
    std::set<std::string> greyed_categories;
    // Preset files to lay out (relative paths, "/" between folders): under "Presets" beside
    // the host executable, and in the user presets folder of this host version. See
    // install_layout.h.
    std::vector<std::string> host_presets;
    std::vector<std::string> user_presets;
};

// The host's key for the installed effect at position index: not the position itself, so a
// plug-in that confuses the two is caught.
AEGP_InstalledEffectKey installed_effect_key(std::size_t index);

// One thing that happened, in order.
struct call_record {
    std::string kind;    // acquire, release, call, hook, box, trace, host
    std::string name;    // suite, function, hook, box title, ...
    std::string detail;  // arguments, result, box text, ...
    std::string to_string() const;
};

// A message box the plug-in showed (and the host answered with OK).
struct captured_box {
    std::string title;
    std::string text;
    HWND owner = nullptr;
};

enum class window_role { main, tool, other };

class host_services;
struct render_state;

// The test-facing side of the host: what tests and the step script drive and read. The suite
// functions reach the rest through host_services (host_services.h).
class host {
public:
    explicit host(host_config config);
    ~host();
    host(const host&) = delete;
    host& operator=(const host&) = delete;

    // Loads the library, finds its entry point through its property list and calls it.
    // False (with a "host" record saying why) when any step fails. Every load starts a fresh
    // record: the log, the boxes, the suite balance, the reference slot and the counts of
    // configured failures begin again as the configuration gives them.
    bool load(const std::wstring& library_path);
    bool loaded() const { return module_ != nullptr; }
    // The path the loaded library was loaded from (empty when none is).
    const std::wstring& library_path() const { return library_path_; }
    // Pumps the message queue and calls every idle hook, count times.
    void idle(int count = 1);
    // Calls the death hooks once, then unloads the library.
    void quit();

    // Sets the calling thread's keyboard state to exactly these virtual keys held down (the
    // either-side codes follow the sided ones), as the thread's next GetKeyState sees it.
    void set_keys(const std::vector<int>& virtual_keys);
    // Brings one of the host's windows to the foreground; true when the system agrees.
    bool set_foreground(window_role role);
    HWND window(window_role role) const;

    const host_config& config() const { return config_; }
    DWORD thread_id() const { return thread_id_; }
    // Changes which host functions answer errors from now on (see host_config::failing_calls).
    void set_failing(const std::string& name, std::optional<int> times);
    void clear_failing(const std::string& name);
    const AE_BasicSuite* basic_suite() const;
    const std::vector<call_record>& log() const { return log_; }
    const std::vector<captured_box>& boxes() const { return boxes_; }
    std::vector<std::string> traces() const;
    std::size_t count(const std::string& kind, const std::string& name) const;
    // Suites acquired and not released, as "name version" with the outstanding count.
    std::map<std::string, int> unreleased() const;
    // Host objects the plug-in made and has not released yet (render options, frame
    // receipts, worlds, colour profiles, memory handles, memory locks), by kind with their count.
    std::map<std::string, int> live_objects() const;
    int idle_hook_count() const { return static_cast<int>(idle_hooks_.size()); }
    int death_hook_count() const { return static_cast<int>(death_hooks_.size()); }
    // The reference slot's value now.
    AEGP_GlobalRefcon global_refcon() const { return global_refcon_; }

    // A "host" record of the host's own doing (a step's outcome, ...).
    void note(std::string name, std::string detail);

    // -- the layers' effects (effects.cpp)

    // The main window's menu bar: File, Edit, Composition, Layer, Effect, Animation, View,
    // Window, Help. The Effect menu holds "Effect Controls", a separator, then one submenu per
    // category of the installed effects (in name order, without "_Obsolete" and effects that
    // have none), each listing its effects in the host's order; "&" is written "&&".
    HMENU menu_bar() const { return menu_bar_; }
    // The command id of an effect's item in the Effect menu; 0 when it has none.
    UINT effect_command(std::size_t effect) const;
    // Adds an installed effect to a layer of a composition, recording how; false when the
    // layer takes no effects (cameras, lights) or does not exist.
    bool add_effect(std::size_t comp, std::size_t layer, std::size_t effect, const std::string& how);
    // One line per composition with its layers' effects: `"Main Comp": Title: Glow, Tint;
    // Beach.mov: none`. Layers without a name show their source's name, else "(unnamed)".
    std::vector<std::string> layer_effects() const;
    // Effect references handed out by AEGP_ApplyEffect and not yet disposed.
    int outstanding_effect_refs() const { return effect_refs_; }
    // What AEGP_ExecuteScript was given, in order.
    const std::vector<std::string>& scripts() const { return scripts_; }

    // -- what a user does (user_input.cpp). Points are screen points in device pixels.

    // Makes an item of the project active by name (a composition or footage); false when
    // there is none of that name. An empty name: no item is active.
    bool activate_item(const std::string& name);
    // Selects a layer of the active composition by name; false without one of that name. An
    // empty name: no layer is selected.
    bool select_layer(const std::string& name);
    void move_mouse(POINT screen);
    // A left click: the window under the point is activated (taking the focus from whatever
    // had it), then gets the button's press and release.
    void click(POINT screen);
    // Each character as typed into the window with the keyboard focus.
    void type_text(const std::wstring& text);
    // Each key pressed and released in turn over the window with the keyboard focus; the
    // message loop makes the characters the keys stand for.
    void press_keys(const std::vector<int>& virtual_keys);
    // Runs the message loop and the idle hooks for ms milliseconds, as the host's loop does.
    void wait(int ms);
    // Writes text as the whole of a file under the user's local application-data folder
    // (relative is a plain relative path, "/" between folders; missing folders are made);
    // false when it could not.
    bool write_user_file(const std::string& relative, const std::string& text);
    // The visible window of this thread with that title, or null.
    HWND find_window(const std::wstring& title) const;
    // A PNG of the screen (window null) or of a window as the screen shows it; false when it
    // could not be read or written.
    bool save_screenshot(const std::wstring& path, HWND window) const;

private:
    friend class host_services;

    struct idle_entry {
        AEGP_IdleHook hook;
        AEGP_IdleRefcon refcon;
    };
    struct death_entry {
        AEGP_DeathHook hook;
        AEGP_DeathRefcon refcon;
    };

    void create_windows();
    void build_menu_bar();
    void menu_command(UINT id);
    static LRESULT CALLBACK main_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    void pump();
    void record(std::string kind, std::string name, std::string detail = {});
    bool should_fail(const std::string& name);
    AE_Err acquire(const char* name, int32_t version, const void** suite);
    AE_Err release(const char* name, int32_t version);
    AE_Err register_idle(AEGP_PluginID id, AEGP_IdleHook hook, AEGP_IdleRefcon refcon);
    AE_Err register_death(AEGP_PluginID id, AEGP_DeathHook hook, AEGP_DeathRefcon refcon);
    AEGP_ProjectH project_handle();
    void box_shown(captured_box box);
    void dialog_left_open(HWND dialog);
    static LRESULT CALLBACK cbt_proc(int code, WPARAM wparam, LPARAM lparam);
    static LONG CALLBACK debug_print_handler(EXCEPTION_POINTERS* info);

    host_config config_;
    // How many more times each counted failure of config_.failing_calls answers an error in
    // this load.
    std::map<std::string, int> failures_left_;
    DWORD thread_id_ = 0;
    bool ole_ = false;
    HWND main_ = nullptr;
    HWND tool_ = nullptr;
    HWND other_ = nullptr;
    HMODULE module_ = nullptr;
    std::wstring library_path_;
    AEGP_GlobalRefcon global_refcon_ = nullptr;
    std::vector<idle_entry> idle_hooks_;
    std::vector<death_entry> death_hooks_;
    bool in_hook_ = false;
    std::map<std::string, int> outstanding_;
    std::unique_ptr<render_state> render_;
    std::vector<call_record> log_;
    std::vector<captured_box> boxes_;
    HHOOK cbt_hook_ = nullptr;
    void* debug_handler_ = nullptr;
    HMENU menu_bar_ = nullptr;
    // Effect-menu command ids to positions in installed_effects.
    std::map<UINT, std::size_t> effect_commands_;
    int effect_refs_ = 0;
    std::vector<std::string> scripts_;
};

// The suite name and version pairs the host serves, as "name version".
const std::vector<std::string>& served_suites();

// An error code of the host's interface in words: "no error", "error 6 (missing suite)".
std::string error_words(AE_Err err);

}  // namespace aesim
