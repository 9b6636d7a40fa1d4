// Builders of climbing fixtures: single holds, rows of holds, slabs of rock and moving bodies,
// each added to the scene the way the world's builders do (the body first, then its shape).
#pragma once

#include "engine/physics/static_body.h"
#include "world/hold.h"
#include "world/mech/mech_body.h"

namespace tez::test {

class HoldWall {
 public:
  HoldWall() = delete;

  // The default hold: a 12 cm cube.
  static constexpr float HOLD_SIZE = 0.12f;

  // A box hold centred at a position (local to the parent).
  static Hold* hold(eng::Node* parent, const eng::Vector3& position, const eng::Vector3& size = eng::Vector3(HOLD_SIZE),
                    Hold::Kind kind = Hold::Kind::JUG, Hold::Surface surface = Hold::Surface::SOLID);
  // count holds from start, each step further on.
  static std::vector<Hold*> row(eng::Node* parent, const eng::Vector3& start, const eng::Vector3& step, int count);
  // A slab of plain rock (environment layer) centred at a position.
  static eng::StaticBody* rock(eng::Node* parent, const eng::Vector3& center, const eng::Vector3& size);
  // A moving body with one box shape, centred at a position.
  static MechBody* mech_body(eng::Node* parent, const eng::Vector3& position, const eng::Vector3& size);

  // The benchmarks' climbing wall: a floor slab whose top is y = 0, and a rock face 40 m wide
  // and 23 m high whose front is at z = FACE_Z, with 60 columns and 50 rows of holds (3,000)
  // 0.4 m apart on it, the lowest row at 1 m.
  static constexpr float FACE_Z = -1.0f;
  static void hold_face(eng::Node* parent);
};

}  // namespace tez::test
