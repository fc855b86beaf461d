#pragma once
// A small script of steps for the simulated host, one step a line. "#" starts a comment: the
// transcript echoes a comment line where it stands and a step's trailing comment with the step.
//
//   idle [N]              N idle ticks (default 1, at most 10000): pump messages, call every
//                         idle hook; long runs report their progress every 1000 ticks
//   keys [KEY ...]        exactly these keys are held from now on; "keys" alone releases all.
//                         KEY: ctrl shift alt win (the left keys), lctrl rctrl lshift rshift
//                         lalt ralt lwin rwin, space tab enter escape up down, a-z, 0-9,
//                         f1-f12, or a virtual-key code as 0xNN
//   foreground WINDOW     main, tool (a panel the main window owns) or other (not owned)
//   catalogue             every entry of the catalogue the plug-in built last, as it traced it
//                         (the transcript shortens long catalogue traces)
//   activate NAME         makes a composition or footage item of the project active ("none":
//                         no item is active; a new item leaves no layer selected)
//   select NAME           selects a layer of the active composition ("none": no layer)
//   mouse X Y             moves the mouse pointer to a screen point (device pixels)
//   click X Y             a left click at a screen point: the window there is activated and
//                         gets the button's press and release
//   type TEXT             types the rest of the line into the window with the keyboard focus
//   press KEY ...         presses and releases each key in turn (names as for keys)
//   wait MS               runs the host's message loop and idle hooks for MS milliseconds
//                         (at most 60000), so the plug-in's timers come due
//   screenshot FILE [WHAT]  saves a PNG of the screen, or of WHAT: "main" (the host's main
//                         window) or the title of a visible window of the host's thread
//                         ("Effects Popup"); FILE is relative to the current folder. The
//                         message loop and idle hooks run 200 ms first, so that what was
//                         drawn has reached the screen
//   write FILE [TEXT]     writes TEXT as the whole of FILE, a plain relative path (one word) under the
//                         user's local application-data folder (folders made as needed), as
//                         a user editing a file by hand; no TEXT leaves FILE empty. In TEXT
//                         "\n" is a line break, "\#" a "#" (a bare one starts the comment) and
//                         "\\" a backslash
//   execute WORD [ARG]    calls the plug-in's script function `execute` as the host's script
//                         engine does (the library loaded again by its path around the one
//                         call, ESFreeMem for a text result): WORD as a string, ARG as an
//                         integer, a double (with a point or an exponent, or nan, inf) or a
//                         string
//   serve FILE [MS]       serves script calls from outside on a loopback port for up to MS
//                         milliseconds (default 120000, at most 600000) or until an end
//                         request, the message loop and idle hooks running; the port goes
//                         into FILE (relative to the current folder). See script_engine.h
//   quit                  death hooks, then unload the plug-in (also done after the last step)
//
// After every step but a comment the transcript lists each composition's layers with their
// effects ("effects "Main Comp": Title: Glow; Beach.mov: none").

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/aesim/host.h"

namespace aesim {

struct step {
    // A comment line is a step that does nothing but stand in the transcript.
    enum class kind {
        comment,
        idle,
        keys,
        foreground,
        catalogue,
        quit,
        activate,
        select,
        mouse,
        click,
        type,
        press,
        wait,
        screenshot,
        write,
        execute,
        serve,
    } what;
    int count = 1;
    int x = 0, y = 0;                // mouse, click
    std::string argument;            // activate, select, type: the name or text; screenshot, write: the file
    std::string target;              // screenshot: empty for the screen, "main" or a window title; write: the text
    std::vector<std::string> words;  // execute: the command word and its argument
    std::vector<int> keys;
    window_role window = window_role::main;
    std::string text;     // the step as written (words joined by one space), for the transcript
    std::string comment;  // the comment on its line, without "#" and outer spaces
};

inline constexpr int max_idle_count = 10000;
inline constexpr int max_wait_ms = 60000;
inline constexpr int screenshot_settle_ms = 200;
inline constexpr int default_serve_ms = 120000;
inline constexpr int max_serve_ms = 600000;
inline constexpr int idle_progress_every = 1000;

// A key name as the script writes it, or nullopt.
std::optional<int> key_from_name(std::string_view name);

// nullopt with error naming the line for an unknown step or argument.
std::optional<std::vector<step>> parse_steps(std::string_view script, std::string& error);

// Runs the steps on a host that has loaded the plug-in, writing each step with its comment and
// the log records it produced to the transcript.
void run_steps(host& h, const std::vector<step>& steps, std::ostream& transcript);
// Writes log records [from, end) to the transcript: runs of identical lines fold into one, and
// a long catalogue trace shows its first and last entries and says how many it leaves out.
void write_records(const host& h, std::size_t from, std::ostream& transcript);
// The catalogue entries of the plug-in's last catalogue trace, one line each.
void write_catalogue(const host& h, std::ostream& transcript);

}  // namespace aesim
