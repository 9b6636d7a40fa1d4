// Turns packets into remote calls. Each call is registered with its direction, channel and
// handler; a packet runs its handler only when it comes from the right side on the right
// channel and its arguments decode whole. Anything else is dropped and counted, never acted on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/net/net_call.h"
#include "engine/net/net_event.h"
#include "engine/net/net_reader.h"
#include "engine/net/net_transport.h"
#include "engine/net/net_writer.h"

namespace eng {

class NetDispatcher {
 public:
  enum class Outcome : std::uint8_t {
    HANDLED,
    NOT_A_PACKET,   // a connect or disconnect event: nothing to dispatch
    UNKNOWN_CALL,   // no call id, or one nobody registered
    WRONG_SIDE,     // a host call from a client, a client call on a client, ...
    WRONG_CHANNEL,
    MALFORMED,      // the arguments do not decode whole
  };

  struct Stats {
    std::uint64_t handled = 0;
    std::uint64_t unknown_call = 0;
    std::uint64_t wrong_side = 0;
    std::uint64_t wrong_channel = 0;
    std::uint64_t malformed = 0;
    std::uint64_t dropped() const { return unknown_call + wrong_side + wrong_channel + malformed; }
  };

  explicit NetDispatcher(const NetLimits& limits = {}) : _limits(limits) {}

  // Registers the handler of a call; false when its id is already taken.
  template <class... Args>
  bool on(const NetCall<Args...>& call,
          std::type_identity_t<std::function<void(NetPeerId sender, const Args&...)>> handler);

  // Runs the handler of a packet event when it passes every check. `local_is_host` says which
  // side this dispatcher serves.
  Outcome dispatch(const NetEvent& event, bool local_is_host);

  // Encodes a call. False (and `out` unusable) when an argument has no valid wire form.
  template <class... Args>
  bool encode(NetWriter& out, const NetCall<Args...>& call, const std::type_identity_t<Args>&... args) const;

  // Sends a call to one peer. False when it goes the wrong way for this transport (a client
  // sends only to the host, the host only to clients), does not encode, or cannot be queued.
  template <class... Args>
  bool send(NetTransport& transport, NetPeerId to, const NetCall<Args...>& call,
            const std::type_identity_t<Args>&... args) const;
  // Sends a host call to every client, or to every client but `except`; returns how many.
  template <class... Args>
  int send_to_all(NetTransport& transport, const NetCall<Args...>& call, const std::type_identity_t<Args>&... args) const;
  template <class... Args>
  int send_to_all_except(NetTransport& transport, NetPeerId except, const NetCall<Args...>& call,
                         const std::type_identity_t<Args>&... args) const;

  const Stats& stats() const { return _stats; }
  void reset_stats() { _stats = {}; }
  const NetLimits& limits() const { return _limits; }

 private:
  struct Entry {
    NetDirection direction = NetDirection::TO_HOST;
    NetChannel channel = NetChannel::RELIABLE;
    std::string name;
    // Decodes every argument; runs the handler only when all decoded and nothing is left.
    std::function<bool(NetPeerId, NetReader&)> run;
  };

  static bool goes_from(const NetTransport& transport, NetDirection direction) {
    return transport.is_host() == (direction == NetDirection::TO_CLIENTS);
  }

  NetLimits _limits;
  std::map<std::uint16_t, Entry> _calls;
  Stats _stats;
};

template <class... Args>
bool NetDispatcher::on(const NetCall<Args...>& call,
                       std::type_identity_t<std::function<void(NetPeerId, const Args&...)>> handler) {
  if (_calls.count(call.id) || !handler) return false;
  Entry entry;
  entry.direction = call.direction;
  entry.channel = call.channel;
  entry.name = call.name;
  entry.run = [handler = std::move(handler)](NetPeerId sender, NetReader& reader) {
    std::tuple<std::decay_t<Args>...> values;
    const bool decoded = std::apply([&reader](auto&... v) { return (reader.read(v) && ... && true); }, values);
    if (!decoded || !reader.at_end()) return false;
    std::apply([&](const auto&... v) { handler(sender, v...); }, values);
    return true;
  };
  _calls.emplace(call.id, std::move(entry));
  return true;
}

template <class... Args>
bool NetDispatcher::encode(NetWriter& out, const NetCall<Args...>& call, const std::type_identity_t<Args>&... args) const {
  out.clear();
  out.write_call(call.id);
  (out.write(args), ...);
  return out.complete();
}

template <class... Args>
bool NetDispatcher::send(NetTransport& transport, NetPeerId to, const NetCall<Args...>& call,
                         const std::type_identity_t<Args>&... args) const {
  if (!goes_from(transport, call.direction)) return false;
  if (!transport.is_host() && to != kNetHostPeer) return false;
  NetWriter writer(_limits);
  if (!encode(writer, call, args...)) return false;
  return transport.send(to, call.channel, writer.bytes());
}

template <class... Args>
int NetDispatcher::send_to_all(NetTransport& transport, const NetCall<Args...>& call,
                               const std::type_identity_t<Args>&... args) const {
  return send_to_all_except(transport, kNetNoPeer, call, args...);
}

template <class... Args>
int NetDispatcher::send_to_all_except(NetTransport& transport, NetPeerId except, const NetCall<Args...>& call,
                                      const std::type_identity_t<Args>&... args) const {
  if (call.direction != NetDirection::TO_CLIENTS || !transport.is_host()) return 0;
  NetWriter writer(_limits);
  if (!encode(writer, call, args...)) return 0;
  return transport.send_to_all(call.channel, writer.bytes(), except);
}

}  // namespace eng
