// Sends single UDP datagrams (the room beacon) to one destination, normally a broadcast
// address. Non-blocking: a datagram that cannot go out now is simply not sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class UdpBroadcaster {
 public:
  UdpBroadcaster() = default;
  ~UdpBroadcaster();
  UdpBroadcaster(const UdpBroadcaster&) = delete;
  UdpBroadcaster& operator=(const UdpBroadcaster&) = delete;

  // Opens a broadcast-enabled socket aimed at `ip`:`port` (the game uses 255.255.255.255;
  // tests aim at 127.255.255.255). False with error() when the socket or address fails.
  bool open(std::string_view ip, std::uint16_t port);
  void close();
  bool is_open() const { return _socket >= 0; }

  // Sends one datagram; false when it could not be sent now.
  bool send(std::string_view bytes);

  const std::string& error() const { return _error; }

 private:
  int _socket = -1;
  std::uint32_t _ip = 0;  // network byte order
  std::uint16_t _port = 0;
  std::string _error;
};

}  // namespace eng
