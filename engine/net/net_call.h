// The description of one remote call: its id on the wire, which way it goes, its channel
// and, as template arguments, the C++ types of its arguments in order. The game declares its
// calls as constants and both sending and handling are checked against them when compiling.
#pragma once

#include <cstdint>

#include "engine/net/net_event.h"

namespace eng {

enum class NetDirection : std::uint8_t {
  TO_HOST,     // sent by a client, acted on only by the host
  TO_CLIENTS,  // sent by the host, acted on only by its clients
};

template <class... Args>
struct NetCall {
  std::uint16_t id = 0;
  NetDirection direction = NetDirection::TO_HOST;
  NetChannel channel = NetChannel::RELIABLE;
  const char* name = "";  // for logs and counters
};

}  // namespace eng
