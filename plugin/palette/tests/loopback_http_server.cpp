/*
 * Plays the server side of an HTTP exchange on a worker thread while the test runs the client and
 * waits on its own thread. The constructor binds the listener and starts serve(), which passes
 * each accepted connection to serve_connection(); that reads one request, records it with its
 * fault, answers by the plan and lingers until the client leaves. The recorded requests and the
 * stop, release and client-gone flags are shared under mutex_, and changed_ wakes the waiting
 * side. Accepting and receiving go in short slices, so the worker soon notices a stop or the
 * deadline.
 */
#include "plugin/palette/tests/loopback_http_server.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qx_test {

namespace {

constexpr int slice_ms = 50;
// Tested between reads, so data can pass it by up to one buffer before the connection is dropped
// without an answer.
constexpr std::size_t request_limit = 64 * 1024;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The value of a header (names compared without case), empty when it is missing.
std::string header(const std::string& head, const std::string& name) {
    const std::string l = lower(head);
    // The leading line break ties the name to the start of a line, so the same text inside another
    // header's value does not match. Lower-casing keeps the length, so offsets found in l also fit
    // head.
    const std::string key = "\r\n" + lower(name) + ":";
    const std::size_t at = l.find(key);
    if (at == std::string::npos) return {};
    std::size_t begin = at + key.size();
    const std::size_t end = head.find("\r\n", begin);
    while (begin < end && head[begin] == ' ') ++begin;
    return head.substr(begin, end - begin);
}

std::vector<std::pair<std::string, std::string>> form_fields(const std::string& body, const std::string& boundary) {
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string delimiter = "\r\n--" + boundary;
    // The first boundary has no line break before it; adding one lets the same delimiter find it.
    const std::string text = "\r\n" + body;
    std::size_t at = text.find(delimiter);
    while (at != std::string::npos) {
        const std::size_t part = at + delimiter.size();
        if (text.compare(part, 2, "--") == 0) break;
        const std::size_t next = text.find(delimiter, part);
        // A part without a closing delimiter is dropped.
        if (next == std::string::npos) break;
        const std::string chunk = text.substr(part, next - part);
        const std::size_t blank = chunk.find("\r\n\r\n");
        if (blank != std::string::npos) {
            // The chunk starts with the line break after the boundary, which header() needs to
            // find the first header. A chunk with name="time", a blank line and 42 gives the pair
            // time, 42.
            const std::string disposition = header(chunk.substr(0, blank + 2), "Content-Disposition");
            const std::size_t n = disposition.find("name=\"");
            std::string name;
            if (n != std::string::npos) name = disposition.substr(n + 6, disposition.find('"', n + 6) - (n + 6));
            fields.emplace_back(name, chunk.substr(blank + 4));
        }
        at = next;
    }
    return fields;
}

bool signed_decimal(const std::string& s) {
    // A lone minus and an empty text both fail the size test below; -42 passes.
    const std::size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.size() > digits && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(digits), s.end(),
                                            [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string fault_of(const seen_request& r) {
    if (r.method != "POST") return "method " + r.method;
    if (r.path != "/scripts/kd_quorix/") return "path " + r.path;
    if (r.fields.size() != 2 || r.fields[0].first != "updates" || r.fields[1].first != "time") return "fields";
    if (r.fields[0].second != "1") return "updates " + r.fields[0].second;
    if (!signed_decimal(r.fields[1].second)) return "time " + r.fields[1].second;
    return {};
}

std::string reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// announced is separate from the body's size so that a reply can promise more than it carries.
std::string response(int status, const std::string& body, std::size_t announced) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nContent-Type: text/plain\r\n" +
           "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

loopback_http_server::loopback_http_server(reply_plan plan, std::chrono::seconds lifetime)
    : plan_(std::move(plan)), deadline_(std::chrono::steady_clock::now() + lifetime) {
    listener_ = net::bind_loopback(port_, true);
    // Started last, because serve() uses the listener, the deadline and the mutex at once.
    if (listener_ != net::no_socket) thread_ = std::thread([this] { serve(); });
}

loopback_http_server::~loopback_http_server() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a thread between testing its condition and going to sleep
        // cannot miss the wake-up.
        stop_ = true;
    }
    changed_.notify_all();
    // The worker may still be accepting on listener_, so it has to end before the socket is
    // closed.
    if (thread_.joinable()) thread_.join();
    net::close_socket(listener_);
}

std::string loopback_http_server::base_url() const {
    return listener_ == net::no_socket ? std::string() : "http://127.0.0.1:" + std::to_string(port_);
}

// Reads stop_, so callers hold mutex_.
bool loopback_http_server::running() const { return !stop_ && std::chrono::steady_clock::now() < deadline_; }

std::optional<seen_request> loopback_http_server::wait_for_request(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A request recorded before the call satisfies this at once, even with a bound of 0.
    if (!changed_.wait_for(lock, bound, [this] { return !requests_.empty(); })) return std::nullopt;
    return requests_.front();
}

bool loopback_http_server::wait_for_client_gone(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return client_gone_; });
}

void loopback_http_server::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set, so a release that comes before the request lets the later answer go without
        // waiting.
        released_ = true;
    }
    changed_.notify_all();
}

bool loopback_http_server::wait_released() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_until(lock, deadline_, [this] { return released_ || stop_; });
    return released_ && !stop_;
}

void loopback_http_server::serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running()) return;
        }
        const net::socket_id c = net::accept_within(listener_, slice_ms);
        if (c != net::no_socket) {
            serve_connection(c);
            net::close_socket(c);
        }
    }
}

void loopback_http_server::serve_connection(net::socket_id c) {
    // The head, then as many body bytes as it announces.
    std::string data;
    std::size_t head_end = std::string::npos, body_size = 0;
    bool continued = false;
    char buffer[4096];
    for (;;) {
        // The 4 is the blank line's "\r\n\r\n": with head_end 100 and a body of 50, the request is
        // whole at 154 bytes.
        if (head_end != std::string::npos && data.size() >= head_end + 4 + body_size) break;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running() || data.size() > request_limit) return;
        }
        const int n = net::receive_within(c, buffer, sizeof buffer, slice_ms);
        if (n == 0 || n == -1) return;
        // A slice that passed without data gives -2, which falls through to the next check of
        // running().
        if (n > 0) data.append(buffer, static_cast<std::size_t>(n));
        if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = data.substr(0, head_end + 2);
            body_size = static_cast<std::size_t>(std::strtoull(header(head, "Content-Length").c_str(), nullptr, 10));
            // Such a client may hold its body back until it gets this interim answer, so it has to
            // go out before the body is read.
            if (!continued && lower(header(head, "Expect")) == "100-continue") {
                continued = true;
                net::send_all(c, "HTTP/1.1 100 Continue\r\n\r\n");
            }
        }
    }

    const std::string head = data.substr(0, head_end + 2);
    seen_request r;
    // For "POST /scripts/kd_quorix/ HTTP/1.1" the spaces are at 4 and 24, so the path is the 19
    // characters from 5.
    const std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    r.method = head.substr(0, sp1);
    r.path = sp1 == std::string::npos ? std::string() : head.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string type = header(head, "Content-Type");
    const std::size_t b = type.find("boundary=");
    // The boundary runs to the end of the header value. Without one, fields stays empty and
    // fault_of() reports it.
    if (b != std::string::npos) r.fields = form_fields(data.substr(head_end + 4, body_size), type.substr(b + 9));
    r.fault = fault_of(r);
    const bool first = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(r);
        return requests_.size() == 1;
    }();
    // Sent before any answer, so a test can see a request whose reply is held or never comes.
    changed_.notify_all();

    if (!r.fault.empty()) {
        const std::string text = "bad request: " + r.fault;
        net::send_all(c, response(400, text, text.size()));
    } else if (plan_.mode == reply_plan::cut_off) {
        // A body of "3" announces 9 bytes; linger() then keeps the connection open while the
        // client waits for the other 8.
        net::send_all(c, response(plan_.status, plan_.body, plan_.body.size() + 8));
    } else if (plan_.mode != reply_plan::never_answer) {
        if (plan_.mode == reply_plan::hold && !wait_released()) return;
        net::send_all(c, response(plan_.status, plan_.body, plan_.body.size()));
    }
    // Returning at once would close the connection, and a silent server would look like one that
    // hung up. Only the first request's connection may set the flag.
    if (linger(c) && first) {
        std::lock_guard<std::mutex> lock(mutex_);
        client_gone_ = true;
    }
    changed_.notify_all();
}

bool loopback_http_server::linger(net::socket_id c) {
    char buffer[512];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running()) return false;
        }
        const int n = net::receive_within(c, buffer, sizeof buffer, slice_ms);
        // A close and an error both count as the client being gone; bytes that still arrive are
        // read and dropped.
        if (n == 0 || n == -1) return true;
    }
}

// port_ is declared before socket_, so its 0 is set before bind_loopback() writes the real port;
// the other order would wipe it.
refusing_port::refusing_port() : socket_(net::bind_loopback(port_, false)) {}

refusing_port::~refusing_port() { net::close_socket(socket_); }

std::string refusing_port::base_url() const {
    return socket_ == net::no_socket ? std::string() : "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace qx_test
