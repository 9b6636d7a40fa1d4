// Holds its children at their minimum size in its middle.
#pragma once

#include <string>

#include "engine/ui/container.h"

namespace eng {

class CenterContainer : public Container {
 public:
  explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}

 protected:
  Vector2 _minimum_size() const override;
  void _sort_children() override;
};

}  // namespace eng
