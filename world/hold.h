// Every grippable thing in the world: a static body with a kind, a surface, a grip multiplier
// and optionally an owning mechanism. Hands find holds by their layer, read the surface when
// they grip (every tick on a dynamic surface), slide over the hold's first collision shape on
// slippery surfaces and report their weight to it; the hold passes the weight to its owner.
//
// Builders add a hold to the scene before its collision shape, so the shape is looked up
// again whenever it is needed and none is cached yet.
#pragma once

#include <optional>

#include "engine/core/object.h"
#include "engine/physics/shape.h"
#include "engine/physics/static_body.h"
#include "world/i_grip_surface.h"
#include "world/i_load_receiver.h"
#include "world/i_slide_surface.h"

namespace tez {

class Hold : public eng::StaticBody, public IGripSurface, public ISlideSurface, public ILoadReceiver {
 public:
  // Sets the default grip multiplier, the shape the world kit gives it and whether it can rest.
  enum class Kind : int { JUG, CRIMP, KNOB, BEAM, LIP, SLOPER };
  // Sets the drain factor and the slide rate; travels as a whole number.
  enum class Surface : int { SOLID, SLOPER, SLIPPERY };

  explicit Hold(std::string name = "Hold");

  Kind kind = Kind::JUG;
  // May change at any time (the balance board changes it every tick).
  Surface surface = Surface::SOLID;
  // Factor on a gripping hand's drain; builders set default_multiplier(kind).
  float grip_multiplier = 1.0f;
  // When >= 0, replaces the surface's slide rate (m/s).
  float slide_speed = -1.0f;
  // Also on ENVIRONMENT: bodies collide with it and stand on it. Read when ready and by
  // set_hold_enabled.
  bool solid = false;
  // Owning mechanism (an ILoadOwner) that receives this hold's loads; none for a plain hold.
  eng::Handle<eng::Node> mech;
  // Passed back to the mechanism with each load: which of its parts was loaded.
  int mech_tag = 0;
  // Gripping hands re-read the surface info every physics tick instead of only at the grip.
  bool dynamic_surface = false;
  // A hold that is not SOLID keeps the grip when the slid grip point comes to face down.
  bool wrap_grip = false;

  static float default_multiplier(Kind kind);

  // Takes the hold out of play (no layer) or puts it back (HOLDS, plus ENVIRONMENT when solid).
  void set_hold_enabled(bool enabled);
  bool is_hold_enabled() const { return collision_layer() != 0; }

  // Caches the first collision-shape child with its transform; keeps the old cache when there
  // is none. Call after adding shapes to a hold already in the scene.
  void _find_shape();
  bool has_cached_shape() const { return _shape.has_value(); }

  // IGripSurface
  float get_grip_multiplier() const override { return grip_multiplier; }
  SurfaceInfo get_surface_info() const override;
  // ISlideSurface: all in the hold's own frame (its node's local frame, scale included).
  SlideResult slide_point(const eng::Vector3& local_point, const eng::Vector3& local_dir, float distance) override;
  // ILoadReceiver: forwards to the owning mechanism with mech_tag; dropped without one.
  void add_load(const eng::Vector3& point, const eng::Vector3& force, eng::Node* who) override;

  // The point of the hold's shape nearest to a world point (the hold's origin without a shape).
  eng::Vector3 closest_point(const eng::Vector3& world_point);

 protected:
  void _ready() override;

 private:
  struct CachedShape {
    eng::Shape shape;
    eng::Transform3D transform;  // the shape child's transform inside the hold
  };

  void _ensure_shape();
  std::uint32_t _enabled_layer() const;

  std::optional<CachedShape> _shape;
};

}  // namespace tez
