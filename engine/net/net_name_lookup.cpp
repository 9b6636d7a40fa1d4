/*
 * Runs the blocking resolver on a detached thread that shares a State with this object. The thread
 * holds its own reference, so cancel() or destruction just drops ours, and a late answer lands in
 * a State that this object no longer reads.
 */
#include "engine/net/net_name_lookup.h"

#include <mutex>
#include <thread>

#include "engine/net/net_address.h"

namespace eng {

struct NetNameLookup::State {
  std::mutex mutex;
  bool done = false;
  std::string address;
};

NetNameLookup::~NetNameLookup() { cancel(); }

void NetNameLookup::start(std::string_view host) {
  cancel();
  _host = std::string(host);
  _state = std::make_shared<State>();
  if (NetAddress::is_dotted_ipv4(host)) {
    _state->done = true;
    _state->address = _host;
    return;
  }
  // The name is copied because _host may change while the thread runs.
  std::thread([state = _state, name = _host] {
    const std::optional<std::string> ip = NetAddress::resolve_ipv4(name);
    // Locked after the look-up, so pending() and result() do not wait for a name server.
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->address = ip.value_or("");
    state->done = true;
  }).detach();
}

void NetNameLookup::cancel() {
  _state.reset();
  _host.clear();
}

bool NetNameLookup::pending() const {
  if (!_state) return false;
  const std::lock_guard<std::mutex> lock(_state->mutex);
  return !_state->done;
}

std::optional<std::string> NetNameLookup::result() const {
  if (!_state) return std::nullopt;
  const std::lock_guard<std::mutex> lock(_state->mutex);
  if (!_state->done) return std::nullopt;
  return _state->address;
}

}  // namespace eng
