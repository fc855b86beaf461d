/*
 * Gives tests TCP sockets on the IPv4 loopback address, with waits bounded in milliseconds.
 * bind_loopback starts Winsock on first use and reports the port the system picked; accept_within
 * and receive_within wait in select before the blocking call, so a silent peer ends in a result
 * instead of a hang.
 */
#include "plugin/palette/tests/loopback_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace qx_test::net {

namespace {

bool winsock_ready() {
    // Startup runs once per process; a failure is remembered too, not retried.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

bool ready_within(socket_id s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(static_cast<SOCKET>(s), &set);
    // 1500 ms splits into 1 s and 500000 us.
    timeval t{ms / 1000, (ms % 1000) * 1000};
    // Winsock ignores the first argument. Timeout (0) and error (-1) both count as not ready.
    return select(0, &set, nullptr, nullptr, &t) > 0;
}

}  // namespace

socket_id bind_loopback(std::uint16_t& port, bool listening) {
    if (!winsock_ready()) return no_socket;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return no_socket;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int n = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (listening && listen(s, 8) != 0) ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        closesocket(s);
        return no_socket;
    }
    // Written on success only; failures leave the caller's port unchanged.
    port = ntohs(a.sin_port);
    return static_cast<socket_id>(s);
}

socket_id accept_within(socket_id listener, int ms) {
    if (!ready_within(listener, ms)) return no_socket;
    const SOCKET s = accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? no_socket : static_cast<socket_id>(s);
}

// Returns -2 when nothing became readable, -1 on a recv error, 0 once the peer has closed.
int receive_within(socket_id s, char* buffer, int size, int ms) {
    if (!ready_within(s, ms)) return -2;
    const int n = recv(static_cast<SOCKET>(s), buffer, size, 0);
    return n < 0 ? -1 : n;
}

bool send_all(socket_id s, std::string_view data) {
    while (!data.empty()) {
        // send may take fewer bytes than offered: 4 of 10 leaves 6 for the next round.
        const int n = send(static_cast<SOCKET>(s), data.data(), static_cast<int>(data.size()), 0);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void close_socket(socket_id s) {
    if (s != no_socket) closesocket(static_cast<SOCKET>(s));
}

}  // namespace qx_test::net
