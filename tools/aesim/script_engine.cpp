/*
 * Plays the script engine's side of one call into an external library, and lets a script in
 * another process make such calls over a loopback socket. call_external turns the arguments into
 * tagged data, makes the call and copies the result out before the library is terminated and
 * unloaded. serve_scripts alternates between running the host and polling its listener; a request
 * line goes through answer_request to call_external, and the outcome is noted in the host's log as
 * well as sent back. Module, sockets and Winsock belong to scope objects, so an early return
 * releases what was acquired up to it.
 */
#include "tools/aesim/script_engine.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "plugin/host/es_extension.h"
#include "tools/aesim/text.h"

namespace aesim {

namespace {

// The library stays loaded for exactly one call.
class library_handle {
public:
    // A failed load leaves the module null, so get() must be tested before use. For a library
    // already in the process LoadLibraryW only raises its reference count, and the destructor
    // takes just that one reference back.
    explicit library_handle(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {}
    ~library_handle() {
        if (module_) FreeLibrary(module_);
    }
    library_handle(const library_handle&) = delete;
    library_handle& operator=(const library_handle&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

// The caller vouches that F matches the export's real signature; nothing checks it here. A missing
// export comes back as null.
template <typename F>
F find_export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Whether the engine's function list names the function (names separated by commas, each
// maybe followed by an argument signature after an underscore).
bool lists_function(const char* list, const std::string& function) {
    if (!list) return false;
    std::string all(list);
    std::size_t pos = 0;
    // The bound is <= because pos may equal the size after a trailing comma; the empty last name
    // then ends the loop. In "execute_s,ping" the comma is at 9, so "execute_s" is cut to
    // "execute", and the next search starts at 10.
    while (pos <= all.size()) {
        std::size_t end = all.find(',', pos);
        if (end == std::string::npos) end = all.size();
        std::string name = all.substr(pos, end - pos);
        name = name.substr(0, name.find('_'));
        if (name == function) return true;
        pos = end + 1;
    }
    return false;
}

}  // namespace

// A failure replaces the whole form, since code and result still hold their defaults then.
std::string script_answer::describe() const {
    if (!failure.empty()) return "-> " + failure;
    std::string out = "-> " + std::to_string(code) + ", ";
    switch (result.type) {
    case ES_TYPE_UNDEFINED: return out + "undefined";
    case ES_TYPE_INTEGER: return out + "integer " + std::to_string(result.integer);
    case ES_TYPE_DOUBLE: return out + "double " + std::to_string(result.number);
    case ES_TYPE_STRING: return out + "string \"" + result.text + "\"";
    case ES_TYPE_SCRIPT: return out + "script text of " + std::to_string(result.text.size()) + " bytes";
    default: return out + "type " + std::to_string(result.type);
    }
}

script_answer call_external(const std::wstring& library, const std::string& function,
                            const std::vector<script_value>& arguments) {
    script_answer answer;
    library_handle lib(library);
    if (!lib.get()) {
        answer.failure =
            "the engine cannot load " + to_utf8(library) + " (system error " + std::to_string(GetLastError()) + ")";
        return answer;
    }
    const auto initialize = find_export<ES_InitializeFunc>(lib.get(), "ESInitialize");
    const auto version = find_export<ES_GetVersionFunc>(lib.get(), "ESGetVersion");
    const auto terminate = find_export<ES_TerminateFunc>(lib.get(), "ESTerminate");
    const auto free_mem = find_export<ES_FreeMemFunc>(lib.get(), "ESFreeMem");
    const auto call = find_export<ES_ScriptFunc>(lib.get(), function.c_str());
    // A missing function is not tested here: it gets its own message below. Nothing has been
    // initialized yet, so this return needs no terminate().
    if (!initialize || !version || !terminate || !free_mem) {
        answer.failure = "the library lacks an ES export";
        return answer;
    }
    version();
    // The function must be both listed and exported. initialize() runs before either test can
    // fail, so this way out has to call terminate().
    if (!lists_function(initialize(nullptr, 0), function) || !call) {
        terminate();
        answer.failure = "the library has no function \"" + function + "\"";
        return answer;
    }
    std::vector<std::string> texts;
    // argv keeps pointers into these strings. Without the reserve a growing vector would move
    // them, and a short string's characters move with it, leaving earlier pointers dangling. At
    // most one text is added per argument, so this capacity is enough.
    texts.reserve(arguments.size());
    std::vector<ES_TaggedData> argv(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const script_value& a = arguments[i];
        argv[i] = ES_TaggedData{};
        argv[i].type = a.type;
        if (a.type == ES_TYPE_DOUBLE) {
            argv[i].data.number = a.number;
        } else if (a.type == ES_TYPE_INTEGER) {
            argv[i].data.integer = a.integer;
        } else if (a.type == ES_TYPE_STRING || a.type == ES_TYPE_SCRIPT) {
            // The copy gives the library a writable, zero-terminated buffer that lives until the
            // call is over, while the caller's arguments stay const.
            texts.push_back(a.text);
            argv[i].data.string = texts.back().data();
        }
    }
    ES_TaggedData result{};
    answer.code = call(argv.empty() ? nullptr : argv.data(), static_cast<int32_t>(argv.size()), &result);
    answer.result.type = result.type;
    if (result.type == ES_TYPE_DOUBLE) {
        answer.result.number = result.data.number;
    } else if (result.type == ES_TYPE_INTEGER) {
        answer.result.integer = result.data.integer;
    } else if ((result.type == ES_TYPE_STRING || result.type == ES_TYPE_SCRIPT) && result.data.string) {
        answer.result.text = result.data.string;
        // The text is copied first because this call ends the pointer's life, and it is freed
        // before terminate() while the library is still initialized.
        free_mem(result.data.string);
    }
    terminate();
    return answer;
}

// Tries integer, then double, then falls back to text. "12" is an integer; "3000000000" exceeds
// INT32_MAX and becomes a double; "1e3" stops the integer parse at the e and becomes the double
// 1000; "12px" stays a string.
script_value step_argument(const std::string& word) {
    script_value v;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an old value
    // would spoil the test below.
    errno = 0;
    const long long whole = std::strtoll(word.c_str(), &end, 10);
    // For an empty word end already points at the terminating zero, so without the empty() test it
    // would pass as the integer 0.
    if (!word.empty() && *end == 0 && errno == 0 && whole >= INT32_MIN && whole <= INT32_MAX) {
        v.type = ES_TYPE_INTEGER;
        v.integer = static_cast<std::int32_t>(whole);
        return v;
    }
    const double d = std::strtod(word.c_str(), &end);
    if (!word.empty() && *end == 0) {
        v.type = ES_TYPE_DOUBLE;
        v.number = d;
        return v;
    }
    v.type = ES_TYPE_STRING;
    v.text = word;
    return v;
}

namespace {

class socket_handle {
public:
    explicit socket_handle(SOCKET s = INVALID_SOCKET) : s_(s) {}
    ~socket_handle() {
        if (s_ != INVALID_SOCKET) closesocket(s_);
    }
    socket_handle(const socket_handle&) = delete;
    socket_handle& operator=(const socket_handle&) = delete;
    SOCKET get() const { return s_; }

private:
    SOCKET s_;
};

class winsock {
public:
    // Must be constructed before the sockets of its scope, so that it is destroyed after they are
    // closed. Cleanup is paired only with a startup that succeeded.
    winsock() { ok_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~winsock() {
        if (ok_) WSACleanup();
    }
    bool ok() const { return ok_; }

private:
    WSADATA data_{};
    bool ok_ = false;
};

// False when the peer closes, an error or timeout comes, or 64 MiB pass without a newline. The
// newline itself is not stored.
bool read_line(SOCKET s, std::string& line) {
    char c = 0;
    while (line.size() < (64u << 20)) {
        const int n = recv(s, &c, 1, 0);
        if (n != 1) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

// send may take only part of the text, hence the loop. On an error the rest is dropped and the
// caller is not told.
void send_all(SOCKET s, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const int n = send(s, text.data() + done, static_cast<int>(text.size() - done), 0);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// One request: the reply line, and whether it asked to end.
nlohmann::json answer_request(host& h, const std::string& line, bool& end) {
    using nlohmann::json;
    // Bad JSON, a missing key or a wrong value type throws, and becomes a failure reply instead of
    // ending the server.
    try {
        const json request = json::parse(line);
        if (request.value("end", false)) {
            end = true;
            return json{{"ended", true}};
        }
        std::vector<script_value> arguments;
        std::string shown;
        for (const json& a : request.at("arguments")) {
            script_value v;
            v.type = a.at("type").get<int>();
            if (v.type == ES_TYPE_DOUBLE)
                v.number = a.at("value").get<double>();
            else if (v.type == ES_TYPE_INTEGER)
                v.integer = a.at("value").get<std::int32_t>();
            else if (v.type == ES_TYPE_STRING || v.type == ES_TYPE_SCRIPT)
                v.text = a.at("value").get<std::string>();
            shown += (shown.empty() ? "" : ", ") + a.dump();
            arguments.push_back(std::move(v));
        }
        const std::string function = request.value("function", std::string("execute"));
        const std::wstring library = to_wide(request.at("library").get<std::string>());
        const script_answer answer = call_external(library, function, arguments);
        // Noted before the failure test, so refused calls show in the log too.
        h.note("script", function + "(" + shown + ") " + answer.describe());
        if (!answer.failure.empty()) return json{{"failure", answer.failure}};
        json reply{{"code", answer.code}, {"type", answer.result.type}};
        switch (answer.result.type) {
        case ES_TYPE_DOUBLE: reply["value"] = answer.result.number; break;
        case ES_TYPE_INTEGER: reply["value"] = answer.result.integer; break;
        case ES_TYPE_STRING:
        case ES_TYPE_SCRIPT: reply["value"] = answer.result.text; break;
        default: break;
        }
        return reply;
    } catch (const std::exception& e) {
        return json{{"failure", std::string("bad request: ") + e.what()}};
    }
}

}  // namespace

bool serve_scripts(host& h, const std::wstring& port_file, int ms) {
    winsock ws;
    if (!ws.ok()) return false;
    socket_handle listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (listener.get() == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    // getsockname overwrites address with the port the system chose for port 0; the file and the
    // note below read it from there.
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), 4) != 0 ||
        getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    {
        // Written under another name first: a reader never sees half a number.
        const std::filesystem::path target(port_file);
        std::filesystem::path partial = target;
        partial += L".partial";
        {
            // This inner scope closes the stream before the rename, which Windows would refuse
            // while the file is open.
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << ntohs(address.sin_port);
            if (!out) return false;
        }
        std::error_code ec;
        std::filesystem::rename(partial, target, ec);
        if (ec) return false;
    }
    h.note("serve", "scripts served on 127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    bool end = false;
    while (!end && GetTickCount64() < deadline) {
        h.wait(10);
        // select rewrites the set, so it is rebuilt on each turn. The zero timeout makes it a
        // poll; the pause comes from h.wait.
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener.get(), &ready);
        timeval none{0, 0};
        if (select(0, &ready, nullptr, nullptr, &none) != 1) continue;
        socket_handle client(accept(listener.get(), nullptr, nullptr));
        if (client.get() == INVALID_SOCKET) continue;
        // A client that stops talking does not hold the host for long.
        const DWORD timeout_ms = 30000;
        setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout_ms),
                   sizeof timeout_ms);
        std::string line;
        if (!read_line(client.get(), line)) continue;
        // The reply must stay one line, which indent -1 ensures. Invalid UTF-8 from the library is
        // replaced, because dump would otherwise throw outside answer_request's try.
        send_all(client.get(),
                 answer_request(h, line, end).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    }
    if (!end) h.note("serve", "-> time is up, no end request came");
    return true;
}

}  // namespace aesim
