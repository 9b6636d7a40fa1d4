// A row or column of controls with a gap between them: each child gets its minimum along the
// axis, and the spare room goes to the children that expand, shared by their stretch ratios
// (a child whose share is below its minimum keeps its minimum). With no child expanding,
// the group sits at the start, centre or end.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/container.h"

namespace eng {

class BoxContainer : public Container {
 public:
  enum class Alignment { BEGIN, CENTER, END };

  BoxContainer(bool vertical, std::string name);

  bool vertical() const { return _vertical; }
  // Pixels between children; unset: the theme's separation.
  std::optional<float> separation;
  Alignment alignment = Alignment::BEGIN;

  float resolved_separation() const;

 protected:
  Vector2 _minimum_size() const override;
  void _sort_children() override;

 private:
  bool _vertical;
};

}  // namespace eng
