// What the zip-line crossing asks of a climber's belay rope (the climber's `tether` node): is
// it clipped, and unclip it with a reason the overlay shows as a toast (an empty reason for a
// silent unclip). The belay rope node offers it; a tether without it is left alone.
#pragma once

#include <string>

namespace tez {

class IRopeUnclip {
 public:
  virtual ~IRopeUnclip() = default;
  virtual bool is_clipped() const = 0;
  // Releases every ring and fires the rope's unclipped event with the reason; nothing while
  // not clipped.
  virtual void unclip(const std::string& reason) = 0;
};

}  // namespace tez
