// Listens for UDP datagrams (room beacons) on one port of every local address. Several
// listeners on one machine may share the port. Non-blocking: receive() takes whatever waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/net_address.h"

namespace eng {

struct UdpDatagram {
  NetAddress from;                 // the sender
  std::vector<std::uint8_t> bytes;
};

class UdpListener {
 public:
  static constexpr std::size_t kMaxDatagramBytes = 2048;  // longer datagrams are dropped
  static constexpr std::size_t kMaxPerReceive = 512;      // a flood cannot hold up a frame

  UdpListener() = default;
  ~UdpListener();
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;

  // Binds every local address on `port` (0 picks a free one) with address reuse. False with
  // error() when binding fails.
  bool open(std::uint16_t port);
  void close();
  bool is_open() const { return _socket >= 0; }
  // The bound port.
  std::uint16_t port() const { return _port; }

  // Appends every waiting datagram (up to kMaxPerReceive); returns how many were appended.
  std::size_t receive(std::vector<UdpDatagram>& out);

  const std::string& error() const { return _error; }

 private:
  int _socket = -1;
  std::uint16_t _port = 0;
  std::string _error;
};

}  // namespace eng
