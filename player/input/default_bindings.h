// The game's input actions and their default bindings: the keys the help texts name (W A S D,
// mouse buttons, Shift, Space, R, C, E, T, Ctrl or Q, 1 2 3, G, F3), the arrow keys for looking
// around, and gamepad bindings for every action a gamepad can play.
#pragma once

#include <span>

#include "engine/input/input_map.h"

namespace tez {

// Every row of the default table, in order.
std::span<const eng::InputMap::Row> default_binding_rows();
// A fresh map of the default table.
eng::InputMap default_bindings();

}  // namespace tez
