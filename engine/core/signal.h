// Typed one-to-many notifications. A connection dies with either end: when the Signal is
// destroyed, or when the owner Object given to connect() is destroyed, or on disconnect().
// Emitting is re-entrant: handlers may connect, disconnect, emit again or free the owner.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace eng {

namespace detail {
struct SignalStateBase {
  virtual ~SignalStateBase() = default;
  virtual void disconnect(std::uint64_t id) = 0;
};
}  // namespace detail

// Returned by connect(); dropping it does not disconnect.
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SignalStateBase> state, std::uint64_t id)
      : _state(std::move(state)), _id(id) {}
  void disconnect() {
    if (auto s = _state.lock()) s->disconnect(_id);
    _state.reset();
  }
  bool connected() const { return !_state.expired(); }

 private:
  std::weak_ptr<detail::SignalStateBase> _state;
  std::uint64_t _id = 0;
};

template <class... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  Signal() : _state(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Connection connect(Fn fn) { return _state->add(std::move(fn), nullptr); }
  // The connection dies with owner.
  Connection connect(const Object* owner, Fn fn) {
    return _state->add(std::move(fn), owner ? owner->token() : nullptr);
  }

  void emit(Args... args) const {
    std::shared_ptr<State> keep = _state;  // the signal's owner may die inside a handler
    const std::size_t count = keep->slots.size();
    ++keep->emitting;
    for (std::size_t i = 0; i < count && i < keep->slots.size(); ++i) {
      std::shared_ptr<Slot> slot = keep->slots[i];
      if (!slot->alive) continue;
      if (slot->owner && !slot->owner->object) {
        slot->alive = false;
        continue;
      }
      slot->fn(args...);
    }
    if (--keep->emitting == 0) keep->compact();
  }

  std::size_t connection_count() const {
    return static_cast<std::size_t>(std::count_if(_state->slots.begin(), _state->slots.end(), [](const auto& s) {
      return s->alive && (!s->owner || s->owner->object);
    }));
  }
  void disconnect_all() {
    for (auto& s : _state->slots) s->alive = false;
    _state->compact();
  }

 private:
  struct Slot {
    std::uint64_t id = 0;
    Fn fn;
    std::shared_ptr<detail::ObjectToken> owner;  // null for a connection without an owner
    bool alive = true;
  };
  struct State : detail::SignalStateBase, std::enable_shared_from_this<State> {
    std::vector<std::shared_ptr<Slot>> slots;
    std::uint64_t next_id = 1;
    int emitting = 0;
    Connection add(Fn fn, std::shared_ptr<detail::ObjectToken> owner) {
      auto slot = std::make_shared<Slot>();
      slot->id = next_id++;
      slot->fn = std::move(fn);
      slot->owner = std::move(owner);
      slots.push_back(slot);
      return Connection(std::weak_ptr<detail::SignalStateBase>(this->shared_from_this()), slot->id);
    }
    void disconnect(std::uint64_t id) override {
      for (auto& s : slots)
        if (s->id == id) s->alive = false;
      compact();
    }
    void compact() {
      if (emitting > 0) return;
      std::erase_if(slots, [](const auto& s) { return !s->alive; });
    }
  };

  std::shared_ptr<State> _state;
};

}  // namespace eng
