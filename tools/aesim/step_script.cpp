/*
 * Parses a line-based script into steps and plays them against the host, writing a transcript as
 * it goes. parse_steps checks the whole text first, so a bad line is reported before anything has
 * run. run_steps echoes each step, carries it out and then prints the records the host's log
 * gained meanwhile. The log is the shared channel: a step that cannot be done adds a note to it
 * and the run goes on. Long catalogue traces and repeated records are shortened on the way out.
 */
#include "tools/aesim/step_script.h"

#include "tools/aesim/install_layout.h"
#include "tools/aesim/script_engine.h"
#include "tools/aesim/text.h"

#include <windows.h>

#include <cctype>
#include <charconv>
#include <sstream>

namespace aesim {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The plug-in's catalogue trace: a summary line, then one line per entry.
constexpr std::string_view catalogue_summary = "Quorix: catalogue: ";
// Catalogue lines are recognised by these prefixes alone, so they must match the plug-in's trace
// text exactly, the trailing space included.
constexpr std::string_view catalogue_entry = "Quorix: catalogue entry ";
// A catalogue trace longer than this shows its first and last lines only.
constexpr std::size_t catalogue_head = 5, catalogue_tail = 2;

// A text shorter than the prefix is simply unequal; substr clamps the length.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool is_catalogue_entry(const call_record& r) { return r.kind == "trace" && starts_with(r.detail, catalogue_entry); }

// The carriage return is in the set because parse_steps splits at the newline only, and a script
// with Windows line ends leaves one on each line. A blank text gives an empty string.
std::string trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// The whole word must be a decimal number: "12x", "+5" and a value too large for int are refused.
// out is written only on success, so a default put there beforehand survives a refusal.
bool read_number(const std::string& word, int low, int high, int& out) {
    int v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size() || v < low || v > high) return false;
    out = v;
    return true;
}

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

// Accepts a name from the table, one letter or digit, f1 to f12, or a hexadecimal code, in any
// letter case. "f5" gives VK_F1 + 4 and "0x1b" gives 27; anything else gives nullopt.
std::optional<int> key_from_name(std::string_view raw) {
    const std::string name = lower(raw);
    struct named {
        const char* name;
        int vk;
    };
    // The names without a side stand for the left key, so "ctrl" and "lctrl" are the same code.
    static const named table[] = {
        {"ctrl", VK_LCONTROL}, {"lctrl", VK_LCONTROL}, {"rctrl", VK_RCONTROL}, {"shift", VK_LSHIFT},
        {"lshift", VK_LSHIFT}, {"rshift", VK_RSHIFT},  {"alt", VK_LMENU},      {"lalt", VK_LMENU},
        {"ralt", VK_RMENU},    {"win", VK_LWIN},       {"lwin", VK_LWIN},      {"rwin", VK_RWIN},
        {"space", VK_SPACE},   {"tab", VK_TAB},        {"enter", VK_RETURN},   {"escape", VK_ESCAPE},
        {"up", VK_UP},         {"down", VK_DOWN},
    };
    for (const named& n : table) {
        if (name == n.name) return n.vk;
    }
    // Windows uses the upper-case ASCII value as the virtual key code of letters and digits: "a"
    // gives 65, "7" gives 55.
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
        return std::toupper(static_cast<unsigned char>(name[0]));
    // A lone "f" was already taken as a letter above. "f13" fails the range test and ends as an
    // unknown key.
    if (name.size() >= 2 && name[0] == 'f') {
        int n = 0;
        auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        if (ec == std::errc() && p == name.data() + name.size() && n >= 1 && n <= 12) return VK_F1 + n - 1;
    }
    // Zero and values above 255 are refused, as a virtual key code fits in one byte and 0 is no
    // key.
    if (name.size() > 2 && name[0] == '0' && name[1] == 'x') {
        int vk = 0;
        auto [p, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), vk, 16);
        if (ec == std::errc() && p == name.data() + name.size() && vk > 0 && vk < 256) return vk;
    }
    return std::nullopt;
}

// Stops at the first bad line: error gets its number, counted from 1, and the steps parsed so far
// are dropped. An empty script is valid and gives an empty list.
std::optional<std::vector<step>> parse_steps(std::string_view script, std::string& error) {
    std::vector<step> steps;
    std::size_t pos = 0;
    int line_no = 0;
    while (pos < script.size()) {
        std::size_t end = script.find('\n', pos);
        std::string_view line = script.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // A last line without a newline is still handled, then pos reaches the size and ends the
        // loop.
        pos = end == std::string_view::npos ? script.size() : end + 1;
        ++line_no;
        std::string comment;
        // "\#" is a hash of the step's text, not the start of its comment.
        std::size_t hash = line.find('#');
        while (hash != std::string_view::npos && hash > 0 && line[hash - 1] == '\\') hash = line.find('#', hash + 1);
        // An escaping backslash stays in the line here; the write step resolves it later. In
        // "write a.txt x\#y # note" the first hash is passed over and the comment is "note".
        if (hash != std::string_view::npos) {
            comment = trim(line.substr(hash + 1));
            line = line.substr(0, hash);
        }
        std::vector<std::string> w = words(line);
        step s{};
        s.comment = comment;
        // A blank line leaves no step, while a line holding only a comment, even an empty one,
        // becomes a step so that the transcript repeats it.
        if (w.empty()) {
            if (hash != std::string_view::npos) {
                s.what = step::kind::comment;
                steps.push_back(std::move(s));
            }
            continue;
        }
        const std::string verb = lower(w[0]);
        // This is the form echoed in the transcript: the words as written, joined by single
        // spaces. Steps that need the original spacing take it from line instead.
        for (std::size_t i = 0; i < w.size(); ++i) s.text += (i ? " " : "") + w[i];
        // Returns nullopt, which converts to parse_steps' own result, so a branch can report and
        // leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return std::nullopt;
        };
        if (verb == "idle") {
            s.what = step::kind::idle;
            if (w.size() > 2) return fail("idle takes one count");
            // A bare "idle" keeps the count that step{} gave it.
            if (w.size() == 2) {
                auto [p, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), s.count);
                if (ec != std::errc() || p != w[1].data() + w[1].size() || s.count < 1 || s.count > max_idle_count)
                    return fail("idle count must be 1 to " + std::to_string(max_idle_count));
            }
        } else if (verb == "keys") {
            s.what = step::kind::keys;
            // No key is required, unlike for press: "keys" alone hands an empty list to set_keys.
            for (std::size_t i = 1; i < w.size(); ++i) {
                auto vk = key_from_name(w[i]);
                if (!vk) return fail("unknown key \"" + w[i] + "\"");
                s.keys.push_back(*vk);
            }
        } else if (verb == "foreground") {
            s.what = step::kind::foreground;
            if (w.size() != 2) return fail("foreground takes one window");
            const std::string which = lower(w[1]);
            if (which == "main")
                s.window = window_role::main;
            else if (which == "tool")
                s.window = window_role::tool;
            else if (which == "other")
                s.window = window_role::other;
            else
                return fail("foreground window must be main, tool or other");
        } else if (verb == "catalogue") {
            s.what = step::kind::catalogue;
            if (w.size() != 1) return fail("catalogue takes no argument");
        } else if (verb == "quit") {
            s.what = step::kind::quit;
            if (w.size() != 1) return fail("quit takes no argument");
        } else if (verb == "activate" || verb == "select" || verb == "type") {
            s.what = verb == "activate" ? step::kind::activate
                     : verb == "select" ? step::kind::select
                                        : step::kind::type;
            // The rest of the line as written: names and typed text keep their inner spaces.
            const std::string rest = trim(trim(line).substr(w[0].size()));
            if (rest.empty()) return fail(verb + " needs " + (verb == "type" ? "a text" : "a name or none"));
            // For activate and select, "none" in any case becomes an empty argument, the form
            // passed on for no item or layer. The type step takes the word literally and types it.
            s.argument = (verb != "type" && lower(rest) == "none") ? std::string() : rest;
        } else if (verb == "mouse" || verb == "click") {
            s.what = verb == "mouse" ? step::kind::mouse : step::kind::click;
            // Negative coordinates are allowed because a monitor left of or above the primary one
            // has them.
            if (w.size() != 3 || !read_number(w[1], -100000, 100000, s.x) || !read_number(w[2], -100000, 100000, s.y))
                return fail(verb + " takes a screen point X Y");
        } else if (verb == "press") {
            s.what = step::kind::press;
            if (w.size() < 2) return fail("press needs at least one key");
            for (std::size_t i = 1; i < w.size(); ++i) {
                auto vk = key_from_name(w[i]);
                if (!vk) return fail("unknown key \"" + w[i] + "\"");
                s.keys.push_back(*vk);
            }
        } else if (verb == "wait") {
            s.what = step::kind::wait;
            if (w.size() != 2 || !read_number(w[1], 1, max_wait_ms, s.count))
                return fail("wait takes milliseconds, 1 to " + std::to_string(max_wait_ms));
        } else if (verb == "write") {
            s.what = step::kind::write;
            // The path is a single word, so it cannot contain spaces. It is checked here, before
            // any step has run.
            if (w.size() < 2 || !is_contained_relative_path(w[1]))
                return fail("write needs a plain relative file path, then the text");
            s.argument = w[1];
            // Trimming first puts the verb at offset 0, so its length can be cut off, and then the
            // path's in the same way. "write a.txt  hi  there" leaves "hi  there", inner spaces
            // kept.
            const std::string rest = trim(trim(line).substr(w[0].size()));
            const std::string raw = trim(std::string_view(rest).substr(w[1].size()));
            for (std::size_t i = 0; i < raw.size(); ++i) {
                // A backslash at the very end has nothing to escape and is kept as it is.
                if (raw[i] != '\\' || i + 1 == raw.size()) {
                    s.target += raw[i];
                    continue;
                }
                // Stepping over the escaped character keeps it from starting another escape: two
                // backslashes and an n give one backslash and the letter n, not a line break.
                const char next = raw[++i];
                if (next == 'n')
                    s.target += '\n';
                else if (next == '#' || next == '\\')
                    s.target += next;
                else
                    return fail(std::string("write knows the escapes \\n, \\# and \\\\, not \\") + next);
            }
        } else if (verb == "screenshot") {
            s.what = step::kind::screenshot;
            if (w.size() < 2) return fail("screenshot needs a file");
            s.argument = w[1];
            const std::string rest = trim(trim(line).substr(w[0].size()));
            s.target = trim(std::string_view(rest).substr(w[1].size()));
            // An empty target, whether omitted or written "screen", makes run_steps pass a null
            // window. "main" stays as text and is resolved there; other text is looked up as a
            // window.
            if (lower(s.target) == "screen") s.target.clear();
        } else if (verb == "execute") {
            s.what = step::kind::execute;
            if (w.size() < 2 || w.size() > 3) return fail("execute takes a command word and at most one argument");
            // The verb is left out, so words[0] is the command word. run_execute reads it
            // unchecked and relies on the size test above.
            s.words.assign(w.begin() + 1, w.end());
        } else if (verb == "serve") {
            s.what = step::kind::serve;
            // Set before the test below, so that it holds when no time is given.
            s.count = default_serve_ms;
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !read_number(w[2], 1, max_serve_ms, s.count)))
                return fail("serve takes a file and milliseconds, 1 to " + std::to_string(max_serve_ms));
            s.argument = w[1];
        } else {
            return fail("unknown step \"" + w[0] + "\"");
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

// Prints the records from index from on, shortening two kinds of run: a long catalogue trace, and
// neighbours that read the same.
void write_records(const host& h, std::size_t from, std::ostream& transcript) {
    const auto& log = h.log();
    std::size_t i = from;
    while (i < log.size()) {
        if (is_catalogue_entry(log[i])) {
            std::size_t run = 1;
            while (i + run < log.size() && is_catalogue_entry(log[i + run])) ++run;
            // The extra 1 avoids replacing a single entry with a note about it. With 5 and 2
            // shown, 8 entries are printed in full, while 20 give the first 5, a note of 13 and
            // the last 2.
            if (run > catalogue_head + catalogue_tail + 1) {
                for (std::size_t k = 0; k < catalogue_head; ++k) transcript << "  " << log[i + k].to_string() << '\n';
                transcript << "  (" << run - catalogue_head - catalogue_tail
                           << " catalogue entries not shown here; the catalogue step lists them all)\n";
                for (std::size_t k = run - catalogue_tail; k < run; ++k)
                    transcript << "  " << log[i + k].to_string() << '\n';
                i += run;
                continue;
            }
        }
        const std::string line = log[i].to_string();
        // Only adjacent records are merged, compared by their printed form: A A B A becomes A
        // (x2), B, A, so the order of events stays readable.
        std::size_t run = 1;
        while (i + run < log.size() && log[i + run].to_string() == line) ++run;
        transcript << "  " << line;
        if (run > 1) transcript << "  (x" << run << ")";
        transcript << '\n';
        i += run;
    }
}

// Prints the latest catalogue in full, whatever write_records left out of it. Nothing is added to
// the log.
void write_catalogue(const host& h, std::ostream& transcript) {
    const auto& log = h.log();
    std::size_t at = log.size();
    // Searches backwards so that the newest summary wins. The test comes before the decrement
    // takes effect in the body, so index 0 is visited and the unsigned counter is not used after
    // wrapping; at keeps the log's size when none is found.
    for (std::size_t i = log.size(); i-- > 0;) {
        if (log[i].kind == "trace" && starts_with(log[i].detail, catalogue_summary)) {
            at = i;
            break;
        }
    }
    if (at == log.size()) {
        transcript << "  the plug-in has traced no catalogue yet\n";
        return;
    }
    transcript << "  " << log[at].detail.substr(std::string_view("Quorix: ").size()) << '\n';
    // The entries must follow their summary directly; the first other record ends the list.
    for (std::size_t i = at + 1; i < log.size() && is_catalogue_entry(log[i]); ++i)
        transcript << "    " << log[i].detail.substr(catalogue_entry.size()) << '\n';
}

namespace {

void echo(const step& s, std::ostream& transcript) {
    if (s.what == step::kind::comment) {
        transcript << (s.comment.empty() ? "#" : "# " + s.comment) << '\n';
        return;
    }
    transcript << "> " << s.text;
    if (!s.comment.empty()) transcript << "    # " << s.comment;
    transcript << '\n';
}

// Asks the host for its present effects instead of reading the log, so these lines appear even
// when a step recorded nothing.
void write_layer_effects(const host& h, std::ostream& transcript) {
    for (const std::string& line : h.layer_effects()) transcript << "  effects " << line << '\n';
}

// Idle ticks in rounds, each round's records written as it ends, with a progress line between
// rounds: a long run shows that it is moving.
void run_idle(host& h, int count, std::ostream& transcript) {
    int done = 0;
    while (done < count) {
        // The last round takes what is left: if idle_progress_every were 100, a count of 250 would
        // run as 100, 100 and 50.
        const int round = count - done < idle_progress_every ? count - done : idle_progress_every;
        // Taken anew for each round, so a record is printed once, with the round that caused it.
        const std::size_t from = h.log().size();
        h.idle(round);
        done += round;
        write_records(h, from, transcript);
        if (count > idle_progress_every) transcript << "  (" << done << " of " << count << " idle ticks done)\n";
        transcript.flush();
    }
}

// The plug-in the host loaded, called again through its path as the script engine calls it.
void run_execute(host& h, const std::vector<std::string>& words) {
    // Without a loaded plug-in there is no path to call; the note puts that in the transcript and
    // the run continues.
    if (!h.loaded()) {
        h.note("execute", "-> no plug-in is loaded");
        return;
    }
    std::vector<script_value> arguments;
    script_value word;
    word.type = 4;  // a string
    word.text = words[0];
    arguments.push_back(word);
    // The argument's type follows from its spelling, so "5" arrives as an integer and "five" as a
    // string. The command word above is always passed as a string.
    if (words.size() > 1) arguments.push_back(step_argument(words[1]));
    // describe() also covers a call that could not be made, so a load failure appears in the same
    // note.
    h.note("execute", call_external(h.library_path(), "execute", arguments).describe());
}

}  // namespace

// Plays the steps in order. No step's failure ends the run: the refusals visible here become
// notes, printed with that step's other records.
void run_steps(host& h, const std::vector<step>& steps, std::ostream& transcript) {
    for (const step& s : steps) {
        echo(s, transcript);
        // Taken before the action, so everything logged while the step runs is printed under it.
        const std::size_t from = h.log().size();
        switch (s.what) {
        case step::kind::comment: break;
        case step::kind::idle:
            run_idle(h, s.count, transcript);
            write_layer_effects(h, transcript);
            // run_idle has already printed its records round by round; going on to write_records
            // below would print them a second time.
            continue;
        case step::kind::keys: h.set_keys(s.keys); break;
        case step::kind::foreground:
            if (!h.set_foreground(s.window)) h.note("foreground", "-> the system refused");
            break;
        case step::kind::catalogue: write_catalogue(h, transcript); break;
        case step::kind::quit: h.quit(); break;
        case step::kind::activate:
            if (!h.activate_item(s.argument)) h.note("activate", "-> the project has no item \"" + s.argument + "\"");
            break;
        case step::kind::select:
            if (!h.select_layer(s.argument))
                h.note("select", "-> the active composition has no layer \"" + s.argument + "\"");
            break;
        case step::kind::mouse: h.move_mouse({s.x, s.y}); break;
        case step::kind::click: h.click({s.x, s.y}); break;
        case step::kind::type: h.type_text(to_wide(s.argument)); break;
        case step::kind::press: h.press_keys(s.keys); break;
        case step::kind::wait: h.wait(s.count); break;
        case step::kind::execute: run_execute(h, s.words); break;
        case step::kind::serve:
            if (!serve_scripts(h, to_wide(s.argument), s.count))
                h.note("serve", "-> no loopback port could be opened and named in " + s.argument);
            break;
        case step::kind::screenshot: {
            // What the plug-in drew reaches the screen through the message loop first.
            h.wait(screenshot_settle_ms);
            // Null stands for the whole screen and stays so when the target is empty.
            HWND window = nullptr;
            if (lower(s.target) == "main") {
                window = h.window(window_role::main);
            } else if (!s.target.empty()) {
                window = h.find_window(to_wide(s.target));
                // Leaves before saving, since a null window would otherwise capture the whole
                // screen in place of the one asked for. The break only ends the switch, so the
                // note is still printed below.
                if (!window) {
                    h.note("screenshot", "-> no visible window \"" + s.target + "\"");
                    break;
                }
            }
            if (h.save_screenshot(to_wide(s.argument), window))
                h.note("screenshot", "saved " + s.argument);
            else
                h.note("screenshot", "-> could not save " + s.argument);
            break;
        }
        case step::kind::write:
            if (h.write_user_file(s.argument, s.target))
                h.note("write", "wrote " + s.argument + " in the user's local application data");
            else
                h.note("write", "-> could not write " + s.argument);
            break;
        }
        write_records(h, from, transcript);
        // A comment step touches nothing in the host, so its echo is enough.
        if (s.what != step::kind::comment) write_layer_effects(h, transcript);
    }
}

}  // namespace aesim
