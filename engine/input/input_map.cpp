/*
 * Keeps the actions in a vector searched by name and answers whether an event belongs to, presses
 * or releases one of them. Edits go through _find and raise _revision when they take effect, which
 * is how a reader notices a change. The event queries keep no state: they judge the single event
 * given against the action's bindings and dead zone.
 */
#include "engine/input/input_map.h"

#include <algorithm>

namespace eng {

InputMap InputMap::from_table(std::span<const Row> rows) {
  InputMap map;
  for (const Row& row : rows) {
    // The result is ignored on purpose: a repeated name keeps the first row's dead zone, so rows
    // with 0.2 and then 0.6 leave 0.2, and only the new events are added.
    map.add_action(row.action, row.deadzone);
    for (const InputBinding& b : row.events) map.add_event(row.action, b);
  }
  return map;
}

const InputMap::Action* InputMap::find(std::string_view name) const {
  for (const Action& a : _actions)
    if (a.name == name) return &a;
  return nullptr;
}

InputMap::Action* InputMap::_find(std::string_view name) {
  for (Action& a : _actions)
    if (a.name == name) return &a;
  return nullptr;
}

bool InputMap::add_action(std::string_view name, float deadzone) {
  // Names stay unique, which the first-match lookups rely on.
  if (name.empty() || has_action(name)) return false;
  _actions.push_back(Action{std::string(name), std::clamp(deadzone, 0.0f, 1.0f), {}});
  ++_revision;
  return true;
}

bool InputMap::erase_action(std::string_view name) {
  const auto before = _actions.size();
  std::erase_if(_actions, [&](const Action& a) { return a.name == name; });
  if (_actions.size() == before) return false;
  ++_revision;
  return true;
}

float InputMap::deadzone(std::string_view name) const {
  const Action* a = find(name);
  return a ? a->deadzone : 0.5f;
}

bool InputMap::set_deadzone(std::string_view name, float deadzone) {
  Action* a = _find(name);
  if (!a) return false;
  a->deadzone = std::clamp(deadzone, 0.0f, 1.0f);
  ++_revision;
  return true;
}

bool InputMap::add_event(std::string_view action, const InputBinding& binding) {
  Action* a = _find(action);
  if (!a || std::find(a->events.begin(), a->events.end(), binding) != a->events.end()) return false;
  a->events.push_back(binding);
  ++_revision;
  return true;
}

bool InputMap::erase_event(std::string_view action, const InputBinding& binding) {
  Action* a = _find(action);
  if (!a) return false;
  const auto before = a->events.size();
  // Equality covers device and axis_sign too, so erasing a binding for device 0 leaves one for
  // every gamepad (-1) in place.
  std::erase(a->events, binding);
  if (a->events.size() == before) return false;
  ++_revision;
  return true;
}

void InputMap::erase_events(std::string_view action) {
  if (Action* a = _find(action)) {
    a->events.clear();
    ++_revision;
  }
}

std::span<const InputBinding> InputMap::events(std::string_view action) const {
  const Action* a = find(action);
  if (!a) return {};
  // This is a view of the live list, not a copy; adding or erasing events of this action can
  // invalidate it.
  return a->events;
}

std::vector<InputBinding> InputMap::gamepad_events(std::string_view action) const {
  std::vector<InputBinding> out;
  for (const InputBinding& b : events(action))
    if (b.is_gamepad()) out.push_back(b);
  return out;
}

InputMap::Backup InputMap::take_gamepad_events() {
  Backup backup;
  for (Action& a : _actions) {
    // Copied before the erase below, which would otherwise destroy the bindings to be returned.
    std::vector<InputBinding> taken = gamepad_events(a.name);
    if (taken.empty()) continue;
    std::erase_if(a.events, [](const InputBinding& b) { return b.is_gamepad(); });
    backup.emplace_back(a.name, std::move(taken));
  }
  if (!backup.empty()) ++_revision;
  return backup;
}

int InputMap::restore_events(const Backup& backup) {
  int added = 0;
  for (const auto& [name, list] : backup)
    for (const InputBinding& b : list)
      if (add_event(name, b)) ++added;
  return added;
}

bool InputMap::event_is_action(const InputEvent& ev, std::string_view action) const {
  for (const InputBinding& b : events(action))
    if (b.matches(ev)) return true;
  return false;
}

bool InputMap::event_is_action_pressed(const InputEvent& ev, std::string_view action, bool allow_echo) const {
  if (ev.echo && !allow_echo) return false;
  const Action* a = find(action);
  if (!a) return false;
  for (const InputBinding& b : a->events) {
    if (!b.matches(ev)) continue;
    const float s = b.strength_of(ev);
    // The comparison is strict: with a dead zone of 0.5, an axis at 0.5 is not a press but 0.6 is.
    if (s > 0.0f && s > a->deadzone) return true;
  }
  return false;
}

bool InputMap::event_is_action_released(const InputEvent& ev, std::string_view action) const {
  const Action* a = find(action);
  if (!a) return false;
  for (const InputBinding& b : a->events) {
    if (!b.matches(ev)) continue;
    if (b.kind == InputBinding::Kind::PAD_AXIS) {
      // A push the other way has strength 0 and so counts as a release, as does each axis event
      // inside the dead zone, even if the action was not held before.
      if (b.strength_of(ev) <= a->deadzone) return true;
    } else if (!ev.pressed) {
      return true;
    }
  }
  return false;
}

}  // namespace eng
