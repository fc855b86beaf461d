/*
 * Gives the loopback test servers their TCP sockets through POSIX calls, with waits bounded by
 * poll so that a silent peer cannot block a test forever. A server binds, accepts, receives and
 * sends, then closes each socket it was given.
 */
#include "plugin/palette/tests/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qx_test::net {

namespace {

bool ready_within(socket_id s, int ms) {
    pollfd p{static_cast<int>(s), POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

}  // namespace

// Port 0 lets the system pick a free port, which getsockname then reads back. Without listening
// the port stays reserved but refuses connections.
socket_id bind_loopback(std::uint16_t& port, bool listening) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return no_socket;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (listening && listen(s, 8) != 0) ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        ::close(s);
        return no_socket;
    }
    port = ntohs(a.sin_port);
    return s;
}

socket_id accept_within(socket_id listener, int ms) {
    if (!ready_within(listener, ms)) return no_socket;
    const int s = accept(static_cast<int>(listener), nullptr, nullptr);
    return s < 0 ? no_socket : s;
}

// Returns -2 when nothing arrived in time, -1 on an error and 0 once the peer has closed.
int receive_within(socket_id s, char* buffer, int size, int ms) {
    if (!ready_within(s, ms)) return -2;
    const ssize_t n = recv(static_cast<int>(s), buffer, static_cast<std::size_t>(size), 0);
    return n < 0 ? -1 : static_cast<int>(n);
}

bool send_all(socket_id s, std::string_view data) {
    while (!data.empty()) {
        // A client that went away must not end the test process with SIGPIPE.
        const ssize_t n = send(static_cast<int>(s), data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        // send may take only part of the data.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void close_socket(socket_id s) {
    if (s != no_socket) ::close(static_cast<int>(s));
}

}  // namespace qx_test::net
