// A mechanism whose holds can be hot (the steam pipe): the touch assistant asks the owner of a
// candidate hold and scores a hot hold lower.
#pragma once

namespace tez {

class IHotOwner {
 public:
  virtual ~IHotOwner() = default;
  // The holds burn gripping hands now.
  virtual bool is_hot() const = 0;
};

}  // namespace tez
