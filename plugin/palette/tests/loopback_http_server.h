#pragma once
// A small HTTP server for the news check's tests: it listens on 127.0.0.1 on a port the system
// picks, serves connections one at a time on a thread of its own, checks each request against
// what the news check must send (POST, the script path, the fields "updates" = "1" and "time"
// = a signed decimal) and answers as its plan says. It stops when destroyed, and by itself
// after lifetime, so a test that goes wrong still ends.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/palette/tests/loopback_socket.h"

namespace qx_test {

struct reply_plan {
    enum kind {
        answer,        // status and body at once
        hold,          // status and body once release() is called
        never_answer,  // reads the request, then keeps the connection open and silent
        cut_off,       // headers promising more than the body it sends, then silence
    };
    int status = 200;
    std::string body;
    kind mode = answer;
};

struct seen_request {
    std::string method;
    std::string path;
    // The multipart form's fields in the order they came.
    std::vector<std::pair<std::string, std::string>> fields;
    // Empty when the request is what the news check must send.
    std::string fault;
};

class loopback_http_server {
public:
    explicit loopback_http_server(reply_plan plan, std::chrono::seconds lifetime = std::chrono::seconds(60));
    ~loopback_http_server();
    loopback_http_server(const loopback_http_server&) = delete;
    loopback_http_server& operator=(const loopback_http_server&) = delete;

    // "http://127.0.0.1:PORT"; empty when no socket could be opened.
    std::string base_url() const;
    // The first request, once it has been read; nothing when none came within bound.
    std::optional<seen_request> wait_for_request(std::chrono::milliseconds bound);
    // True once the client closed the connection of the first request.
    bool wait_for_client_gone(std::chrono::milliseconds bound);
    // Lets a held answer go.
    void release();

private:
    void serve();
    void serve_connection(net::socket_id c);
    // Waits until released, stopped or out of time; true when released.
    bool wait_released();
    // Keeps a connection open until the client goes (true), the server stops or its time is up.
    bool linger(net::socket_id c);
    bool running() const;

    reply_plan plan_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint16_t port_ = 0;
    net::socket_id listener_ = net::no_socket;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<seen_request> requests_;
    bool client_gone_ = false;
    bool released_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// A loopback port that refuses every connection while this object lives.
class refusing_port {
public:
    refusing_port();
    ~refusing_port();
    refusing_port(const refusing_port&) = delete;
    refusing_port& operator=(const refusing_port&) = delete;
    std::string base_url() const;

private:
    std::uint16_t port_ = 0;
    net::socket_id socket_ = net::no_socket;
};

}  // namespace qx_test
