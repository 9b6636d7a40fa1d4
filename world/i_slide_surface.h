// A body a sliding grip moves over. A body without it never slides.
#pragma once

#include "engine/core/transform3d.h"

namespace tez {

// Where a slid grip ends up, in the body's own frame.
struct SlideResult {
  eng::Vector3 point{0.0f};
  eng::Vector3 normal{0.0f, 1.0f, 0.0f};  // unit outward surface normal at the point
  bool lost = false;                      // the grip slid off
};

class ISlideSurface {
 public:
  virtual ~ISlideSurface() = default;
  // local_point: the grip in the body's own frame; local_dir: unit slide direction in that
  // frame; distance: this tick's slide in metres.
  virtual SlideResult slide_point(const eng::Vector3& local_point, const eng::Vector3& local_dir,
                                  float distance) = 0;
};

}  // namespace tez
