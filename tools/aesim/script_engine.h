#pragma once
// What the host's script engine does when a script calls a function of an external object:
// the library is loaded by path, its ES exports are looked up and called around one call of the
// function, a text result is copied and handed back to the library's ESFreeMem, and the
// library is unloaded. The plug-in the host loaded stays loaded, so the call reaches the same
// instance. Also the loopback server through which a script running outside (the panel
// script under node) makes such calls while the host's loop and idle hooks go on.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/aesim/host.h"

namespace aesim {

// A tagged value as the engine hands it over or gets it back (types as es_extension.h).
struct script_value {
    int type = 0;
    double number = 0;
    std::int32_t integer = 0;
    std::string text;  // string and script text
};

struct script_answer {
    // Empty when the call was made; otherwise why not (no library, no export, ...).
    std::string failure;
    std::int32_t code = 0;  // the function's ES_ERR_* code
    script_value result;
    // A words form for the transcript: "-> 0, integer -1", "-> 0, script text of N bytes".
    std::string describe() const;
};

// One call of `function` in the library at path (a Windows path).
script_answer call_external(const std::wstring& library, const std::string& function,
                            const std::vector<script_value>& arguments);

// The argument of an "execute WORD ARG" step: a whole decimal integer is an integer, another
// number (with a point or an exponent, or nan, inf) a double, anything else a string.
script_value step_argument(const std::string& word);

// Serves requests on a loopback TCP port the system picks (written, as decimal text, to
// port_file once the port is open) for up to ms milliseconds, running the host's message loop
// and idle hooks in between. Each connection carries one JSON line and gets one back:
//   {"library": "C:\\...\\Quorix.aex", "function": "execute", "arguments": [{"type": 4, "value": "news"}]}
//   -> {"code": 0, "type": 123, "value": -1}      or {"failure": "..."}
//   {"end": true} -> {"ended": true}, and serving ends.
// False when the port could not be opened or the file not written.
bool serve_scripts(host& h, const std::wstring& port_file, int ms);

}  // namespace aesim
