// What the transport reports when it is polled: peers coming and going, and packets.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// Our own peer ids: the host is always 1, a host numbers its clients from 2 upward and never
// gives an id twice during the life of one transport.
using NetPeerId = std::int32_t;
inline constexpr NetPeerId kNetHostPeer = 1;
inline constexpr NetPeerId kNetNoPeer = 0;

// The three channels every transport opens.
enum class NetChannel : std::uint8_t {
  RELIABLE = 0,               // reliable and ordered
  UNRELIABLE = 1,             // unreliable, sequenced (late packets dropped); keep packets under the MTU
  UNRELIABLE_FRAGMENTS = 2,   // unreliable, sequenced, large packets split into unreliable fragments
};
inline constexpr int kNetChannelCount = 3;

enum class NetEventType : std::uint8_t {
  CONNECTED,          // host: a client connected; client: the connection to the host completed
  DISCONNECTED,       // host: a client left or timed out; client: our own graceful leave finished
  CONNECTION_FAILED,  // client: the connection never completed (no answer, or the room is full)
  HOST_GONE,          // client: the host closed the room or stopped answering after connecting
  PACKET,             // a packet arrived
};

struct NetEvent {
  NetEventType type = NetEventType::PACKET;
  NetPeerId peer = kNetNoPeer;  // who it concerns; 1 for the host on a client
  std::uint8_t channel = 0;     // packets: the channel it came on
  bool reliable = false;        // packets: whether it travelled reliably
  std::uint32_t reason = 0;     // disconnects: the code the other side gave when it disconnected (0 for a time-out)
  std::vector<std::uint8_t> payload;  // packets: the bytes
};

}  // namespace eng
