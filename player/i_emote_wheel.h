// The co-op team overlay's emote wheel as the keyboard input source uses it. The first member
// of the group "emote_wheel" that implements this is the wheel; with none, opening does
// nothing and closing gives the smart choice (the pointer never moved off the centre).
#pragma once

#include <string_view>

namespace tez {

class IEmoteWheel {
 public:
  static constexpr std::string_view GROUP = "emote_wheel";

  virtual ~IEmoteWheel() = default;
  // Opens with its choice preset to smart and the pointer offset at zero.
  virtual void open_wheel() = 0;
  // Closes and returns the choice: 9 near the centre, 1 2 3 by sector, 0 for none.
  virtual int close_wheel() = 0;
};

}  // namespace tez
