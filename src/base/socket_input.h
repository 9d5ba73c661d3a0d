// Looks at a connected socket a library holds, without taking anything from it:
// whether input waits on it, and how many bytes its connection has received.
#pragma once

#include <cstdint>
#include <optional>

namespace parlune::base {

// True when bytes, the peer's end of the stream or a failure wait to be read.
bool socket_has_input(int socket);

// The bytes of data the TCP connection has received so far, read or not;
// nothing when the socket is not TCP.
std::optional<std::uint64_t> tcp_bytes_received(int socket);

// Closes a socket a library handed back to us for closing.
void close_socket(int socket);

}  // namespace parlune::base
