#pragma once
// The few socket calls the tests' loopback HTTP server needs, with time limits on every wait.
// Bodies in posix/ and win32/.

#include <cstdint>
#include <string_view>

namespace qx_test::net {

using socket_id = std::intptr_t;
inline constexpr socket_id no_socket = -1;

// A TCP socket bound to 127.0.0.1 on a port the system picks (written to port). A socket
// that does not listen refuses every connection to that port while it stays open.
socket_id bind_loopback(std::uint16_t& port, bool listening);
// A connection accepted within ms milliseconds, or no_socket.
socket_id accept_within(socket_id listener, int ms);
// Bytes read (> 0), 0 when the peer closed, -1 on an error, -2 when nothing came within ms.
int receive_within(socket_id s, char* buffer, int size, int ms);
bool send_all(socket_id s, std::string_view data);
void close_socket(socket_id s);

}  // namespace qx_test::net
