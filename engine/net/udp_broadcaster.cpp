/*
 * Keeps one datagram socket and the single destination it sends to. open() gives up any earlier
 * socket first and stores socket, address and port only after every step has worked, so a failed
 * open leaves the object closed with the reason in _error. send() rebuilds the destination from
 * those fields on each call.
 */
#include "engine/net/udp_broadcaster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/net/net_address.h"

namespace eng {

UdpBroadcaster::~UdpBroadcaster() { close(); }

bool UdpBroadcaster::open(std::string_view ip, std::uint16_t port) {
  close();
  in_addr address{};
  const std::string text(ip);
  if (!NetAddress::is_dotted_ipv4(text) || inet_pton(AF_INET, text.c_str(), &address) != 1 || port == 0) {
    _error = "not a destination: " + text + ":" + std::to_string(port);
    return false;
  }
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) {
    _error = std::string("no socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  // Without this option the system refuses sends to a broadcast address, so failure here ends the
  // open.
  if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
    _error = std::string("broadcast refused: ") + std::strerror(errno);
    ::close(s);
    return false;
  }
  _socket = s;
  _ip = address.s_addr;
  _port = port;
  _error.clear();
  return true;
}

void UdpBroadcaster::close() {
  if (_socket >= 0) ::close(_socket);
  _socket = -1;
}

bool UdpBroadcaster::send(std::string_view bytes) {
  // A send while closed returns false and leaves _error as it was.
  if (_socket < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(_port);
  // _ip came from inet_pton already in network order; only the port needs swapping.
  to.sin_addr.s_addr = _ip;
  const ssize_t sent = ::sendto(_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent < 0) {
    _error = std::string("send failed: ") + std::strerror(errno);
    return false;
  }
  return static_cast<std::size_t>(sent) == bytes.size();
}

}  // namespace eng
