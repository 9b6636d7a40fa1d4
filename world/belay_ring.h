// A bolted ring on the wall that a belay rope clips to. Clipping makes it a small checkpoint:
// the climber takes the ring's title, respawn point and facing. A free ring pulses with a
// soft glow; a clipped one shows a carabiner and a sling instead.
//
// The ring's own frame, set by its builder: origin at the bolt, z out of the wall, y up along
// the wall, x level along the wall. Ropes find rings through the group "belay_rings".
#pragma once

#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class BelayRing : public eng::Node3D {
 public:
  static constexpr std::string_view GROUP = "belay_rings";
  static constexpr eng::Color C_METAL{0.78f, 0.8f, 0.86f, 1.0f};
  static constexpr eng::Color C_TAG_IDLE{0.95f, 0.85f, 0.3f, 1.0f};
  static constexpr eng::Color C_TAG_ON{0.3f, 0.9f, 0.45f, 1.0f};
  // Where ropes clip, in the ring's own frame.
  static constexpr eng::Vector3 CLIP_POINT{0.0f, -0.12f, 0.09f};

  explicit BelayRing(std::string name = "BelayRing");

  // Title that becomes the climber's checkpoint name on clipping.
  std::string ring_name = "Кольцо";
  // Respawn position (world) and facing (rad) given to a climber that clips here.
  eng::Vector3 spawn_point{0.0f};
  float spawn_yaw = 0.0f;

  // World point where a rope clips and its drawn line starts.
  eng::Vector3 get_clip_point() const;
  // The ring's z axis in the world, unit length.
  eng::Vector3 get_wall_normal() const;
  // Clipped look on, glow off (or the reverse); the last call wins when several ropes share it.
  void set_clipped(bool on);
  bool is_clipped() const { return _clipped; }

  // Seconds of glow pulse so far.
  float time() const { return _time; }
  // The parts built when ready (nullptr before): the pulsing glow, the tag, the clipped look.
  eng::MeshInstance3D* glow() const { return _glow.get(); }
  eng::MeshInstance3D* tag() const { return _tag.get(); }
  eng::Node3D* clipped_look() const { return _clipped_look.get(); }

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  void _build();
  void _apply_look();

  float _time = 0.0f;
  bool _clipped = false;
  eng::Handle<eng::MeshInstance3D> _glow;
  eng::Handle<eng::MeshInstance3D> _tag;
  eng::Handle<eng::Node3D> _clipped_look;
};

}  // namespace tez
