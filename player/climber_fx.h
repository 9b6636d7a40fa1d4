// A climber's own sweat drops and chalk puffs: two fixed pools of meshes that stay where they
// were spawned while the climber moves on. Unlike the shared effects node, a full pool skips
// the rest of a request and never cuts a live drop or puff short.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class ClimberFx : public eng::Node3D {
 public:
  static constexpr int SWEAT_POOL = 20;
  static constexpr int PUFF_POOL = 28;
  static constexpr eng::Color SWEAT_COLOR{0.55f, 0.86f, 1.0f};
  static constexpr eng::Color PUFF_COLOR{0.98f, 0.98f, 1.0f};
  // Sweat drops fall lighter than the world's gravity (m/s²).
  static constexpr float DROP_GRAVITY = 7.0f;
  // A frame moves effects by at most this many seconds.
  static constexpr float FRAME_CAP = 0.1f;

  // One pooled drop or puff; life <= 0 is a free slot.
  struct Slot {
    eng::Handle<eng::MeshInstance3D> mesh;
    float life = 0.0f;  // seconds left
    float max = 0.0f;   // the life span it started with
    eng::Vector3 position{0.0f};
    eng::Vector3 vel{0.0f};  // m/s
    float size = 0.0f;       // m, puffs only
  };

  explicit ClimberFx(std::string name = "Fx");

  // Releases drops around the head at rate per second over dt; a burst of n drops is rate 1
  // with dt n. Fractions owed carry to the next call.
  void sweat(const eng::Vector3& head, float rate, float dt);
  // Up to count chalk puffs at the point; size in m, spread in m/s.
  void puff(const eng::Vector3& point, int count, float size = 0.08f, float spread = 0.6f);
  // Moves every live drop and puff by dt (capped at FRAME_CAP).
  void advance(float dt);

  // --- inspection -----------------------------------------------------------------------------
  const std::array<Slot, SWEAT_POOL>& sweat_slots() const { return _sweat; }
  const std::array<Slot, PUFF_POOL>& puff_slots() const { return _puffs; }
  int live_sweat() const;
  int live_puffs() const;
  // Fractional drops owed to the next sweat call.
  float sweat_owed() const { return _sweat_acc; }

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  void _build();
  // A unit direction from x and z in [-1, 1] and y in [y_lo, y_hi] (y_lo > 0).
  eng::Vector3 _direction(float y_lo, float y_hi);

  std::array<Slot, SWEAT_POOL> _sweat;
  std::array<Slot, PUFF_POOL> _puffs;
  float _sweat_acc = 0.0f;
  eng::Pcg32 _rng{11};
  bool _built = false;
};

}  // namespace tez
