// Looks a host name up on a thread of its own, so the game keeps running while a name server
// answers. Dotted addresses are known at once. The look-up cannot be cancelled: a lookup
// dropped early lets its thread finish alone and forgets the answer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class NetNameLookup {
 public:
  NetNameLookup() = default;
  ~NetNameLookup();
  NetNameLookup(const NetNameLookup&) = delete;
  NetNameLookup& operator=(const NetNameLookup&) = delete;

  // Starts looking `host` up, forgetting any look-up still running.
  void start(std::string_view host);
  // Forgets the look-up.
  void cancel();
  // A look-up started and not yet answered.
  bool pending() const;
  // Once answered: the dotted address, or an empty text when the name is unknown. Nothing
  // while pending or when none was started.
  std::optional<std::string> result() const;
  const std::string& host() const { return _host; }

 private:
  struct State;
  std::shared_ptr<State> _state;
  std::string _host;
};

}  // namespace eng
