// The named input actions and the events bound to each, with a dead zone per action. The
// engine knows no actions of its own: the game fills the map from its table of defaults and
// may edit it while running (split screen takes the gamepad events out of the shared
// actions and puts them back afterwards).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input_binding.h"
#include "engine/input/input_event.h"

namespace eng {

class InputMap {
 public:
  struct Action {
    std::string name;
    // Strengths at or below this count as released.
    float deadzone = 0.5f;
    std::vector<InputBinding> events;
  };
  // One row of a game's table of default bindings.
  struct Row {
    std::string_view action;
    float deadzone;
    std::vector<InputBinding> events;
  };
  // Events taken out of actions, per action name, to be put back later.
  using Backup = std::vector<std::pair<std::string, std::vector<InputBinding>>>;

  InputMap() = default;
  // A map of the rows in order (later rows of the same name add to the first).
  static InputMap from_table(std::span<const Row> rows);

  // False when the action exists already (it is left as it is).
  bool add_action(std::string_view name, float deadzone = 0.5f);
  bool erase_action(std::string_view name);
  bool has_action(std::string_view name) const { return find(name) != nullptr; }
  const Action* find(std::string_view name) const;
  const std::vector<Action>& actions() const { return _actions; }
  // The action's dead zone; 0.5 for an unknown action.
  float deadzone(std::string_view name) const;
  bool set_deadzone(std::string_view name, float deadzone);

  // False for an unknown action or an event it already has.
  bool add_event(std::string_view action, const InputBinding& binding);
  bool erase_event(std::string_view action, const InputBinding& binding);
  void erase_events(std::string_view action);
  // Every event of the action (empty for an unknown action).
  std::span<const InputBinding> events(std::string_view action) const;
  // The action's gamepad button and gamepad axis events.
  std::vector<InputBinding> gamepad_events(std::string_view action) const;

  // Removes every gamepad event from every action and returns what was removed (actions
  // without any are not listed). The actions then answer only keyboard and mouse.
  Backup take_gamepad_events();
  // Puts the events of a backup back into their actions; actions that no longer exist are
  // skipped, events already present are not doubled. Returns how many were added.
  int restore_events(const Backup& backup);

  // Whether ev is an event of one of the action's bindings.
  bool event_is_action(const InputEvent& ev, std::string_view action) const;
  // Whether ev pushes the action past its dead zone (a key or button down, an axis beyond
  // the dead zone in the bound direction). Key repeats count only with allow_echo.
  bool event_is_action_pressed(const InputEvent& ev, std::string_view action, bool allow_echo = false) const;
  // Whether ev lets the action go (a key or button up, an axis back inside the dead zone).
  bool event_is_action_released(const InputEvent& ev, std::string_view action) const;

  // Grows with every edit (the input state re-reads the map when it changes).
  unsigned revision() const { return _revision; }

 private:
  Action* _find(std::string_view name);

  std::vector<Action> _actions;
  unsigned _revision = 0;
};

}  // namespace eng
