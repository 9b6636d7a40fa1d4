// The player root of a rig as far as mechanisms need it: whether the rig takes input from
// this machine (the keyboard and mouse, or a split-screen gamepad).
#pragma once

namespace tez {

class ILocalInputRoot {
 public:
  virtual ~ILocalInputRoot() = default;
  // The rig's use_local_input switch.
  virtual bool takes_local_input() const = 0;
};

}  // namespace tez
