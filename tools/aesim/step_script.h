#pragma once
// A small script of steps for the simulated host, one step a line ("#" starts a comment):
//
//   idle [N]              N idle ticks (default 1): pump messages, call every idle hook
//   keys [KEY ...]        exactly these keys are held from now on; "keys" alone releases all.
//                         KEY: ctrl shift alt win (the left keys), lctrl rctrl lshift rshift
//                         lalt ralt lwin rwin, space tab enter escape, a-z, 0-9, f1-f12, or a
//                         virtual-key code as 0xNN
//   foreground WINDOW     main, tool (a panel the main window owns) or other (not owned)
//   quit                  death hooks, then unload the plug-in (also done after the last step)

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/aesim/host.h"

namespace aesim {

struct step {
    enum class kind { idle, keys, foreground, quit } what;
    int count = 1;
    std::vector<int> keys;
    window_role window = window_role::main;
    std::string text;  // the line as written, for the transcript
};

// A key name as the script writes it, or nullopt.
std::optional<int> key_from_name(std::string_view name);

// nullopt with error naming the line for an unknown step or argument.
std::optional<std::vector<step>> parse_steps(std::string_view script, std::string& error);

// Runs the steps on a host that has loaded the plug-in, writing each step and the log records
// it produced to the transcript (runs of identical records are folded into one line).
void run_steps(host& h, const std::vector<step>& steps, std::ostream& transcript);
// Writes log records [from, end) to the transcript, folding runs of identical lines.
void write_records(const host& h, std::size_t from, std::ostream& transcript);

}  // namespace aesim
