/*
 * Binds one non-blocking socket and drains it in bounded batches. open() replaces any earlier
 * socket and sets the fields only after bind succeeds; receive() then turns each accepted datagram
 * into a sender address and a copy of its bytes, appended after whatever the caller's vector
 * already holds.
 */
#include "engine/net/udp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

UdpListener::~UdpListener() { close(); }

bool UdpListener::open(std::uint16_t port) {
  close();
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) {
    _error = std::string("no socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    _error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(s);
    return false;
  }
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  // Reads the port back from the socket, because a request for port 0 is bound to a number the
  // system picks.
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &size);
  _socket = s;
  _port = ntohs(bound.sin_port);
  _error.clear();
  return true;
}

void UdpListener::close() {
  if (_socket >= 0) ::close(_socket);
  _socket = -1;
  _port = 0;
}

std::size_t UdpListener::receive(std::vector<UdpDatagram>& out) {
  if (_socket < 0) return 0;
  std::size_t count = 0;
  std::uint8_t buffer[kMaxDatagramBytes + 1];
  for (std::size_t i = 0; i < kMaxPerReceive; ++i) {
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    // With MSG_TRUNC the result is the datagram's full length, even beyond the buffer: a 5000-byte
    // datagram gives 5000.
    const ssize_t n = ::recvfrom(_socket, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: nothing more waits (or an error: try again next frame)
    }
    // Must come before the copy below, since n may exceed the buffer. Dropped datagrams still use
    // up a turn of the loop but are not counted.
    if (static_cast<std::size_t>(n) > kMaxDatagramBytes || from.sin_family != AF_INET) continue;
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
    UdpDatagram d;
    d.from = NetAddress{ip, ntohs(from.sin_port)};
    d.bytes.assign(buffer, buffer + n);
    out.push_back(std::move(d));
    ++count;
  }
  return count;
}

}  // namespace eng
