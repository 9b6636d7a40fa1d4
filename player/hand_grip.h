// One hand of a climber: idle at the shoulder, reaching along the aim, or gripping a body at
// an anchor kept in that body's own frame, so that the hand holds on to moving and rotating
// mechanisms. Also carries the hand's fatigue, slip, chalk and wetness, and the surface values
// of the held body.
#pragma once

#include "engine/core/object.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class HandGrip {
 public:
  // Values travel over the network.
  enum Phase : int { IDLE = 0, REACHING = 1, GRIPPED = 2 };

  // The fastest an anchor is taken to move (m/s); faster jumps are teleports or snaps.
  static constexpr float MAX_ANCHOR_SPEED = 15.0f;

  HandGrip() = default;
  explicit HandGrip(int side) : side(side) {}

  int side = 0;  // 0 left, 1 right
  Phase phase = IDLE;
  // How far the reach is extended, 0..1.
  float extension = 0.0f;
  // Seconds; the hand may not reach while it is above 0.
  float cooldown = 0.0f;
  // Physics identity of the last body this hand let go (0: none).
  eng::ObjectId ignore_rid = 0;
  // Seconds; while above 0 the grip search ignores the body of ignore_rid.
  float ignore_timer = 0.0f;
  // The held body.
  eng::Handle<eng::Node3D> body;
  // The anchor and its surface normal in the held body's frame.
  eng::Vector3 local_anchor{0.0f};
  eng::Vector3 local_normal{0.0f, 1.0f, 0.0f};
  // The anchor and its normal in world space, refreshed each step.
  eng::Vector3 anchor_world{0.0f};
  eng::Vector3 anchor_normal{0.0f, 1.0f, 0.0f};
  // m/s, at most MAX_ANCHOR_SPEED.
  eng::Vector3 anchor_velocity{0.0f};
  // The anchor of the previous refresh.
  eng::Vector3 prev_anchor{0.0f};
  // The current arm-rope length (m).
  float rope_length = 0.68f;
  // The held body's grip multiplier.
  float grip_multiplier = 1.0f;
  // Where a reaching hand points; the shoulder while idle.
  eng::Vector3 reach_point{0.0f};
  // Seconds since the grip.
  float grip_time = 0.0f;
  // 0 to the climber's hand_max_strength.
  float strength = 100.0f;
  // A tired hand cannot grab.
  bool tired = false;
  // Slip accumulator; reaching 1 slips the hand off.
  float slip = 0.0f;
  // Chalk on the hand, 0..1.
  float chalk = 0.0f;
  // Seconds of chalking left; the hand cannot grab while it runs.
  float chalk_timer = 0.0f;
  // The hand's current drain (strength/s).
  float effort = 0.0f;
  // Seconds before a free hand recovers.
  float recover_delay = 0.0f;
  // The held body's surface class (a Hold::Surface value).
  int surface = 0;
  // Drain factor of the held surface.
  float surface_drain = 1.0f;
  // Slide speed of the held surface (m/s).
  float surface_slide = 0.0f;
  // The held surface lets the other hand rest.
  bool surface_rest = false;
  // Wetness at the anchor, 0..1.
  float wet = 0.0f;
  // The body's speed at the moment of the grip (m/s).
  float grab_speed = 0.0f;
  // The grip was made while not grounded.
  bool grab_airborne = false;
  // A teammate's weight carried by this hand (load units), written by the co-op team solver.
  float team_load = 0.0f;

  bool is_gripped() const { return phase == GRIPPED; }
  bool is_reaching() const { return phase == REACHING; }

  // Takes hold of body at a world point with its world surface normal; the arm rope starts
  // at start_length.
  void attach(eng::Node3D* grip_body, const eng::Vector3& point, const eng::Vector3& normal, float start_length);
  // Lets go (phase IDLE, extension 0.4), remembering the body to ignore.
  void detach();
  // The body is set, still exists and is in the scene.
  bool is_anchor_valid() const;
  // Follows the anchor on the held body (nothing while the anchor is invalid).
  void refresh(float dt);
  // Slides the anchor over the held body; false when the hand slid off.
  bool slide_along(const eng::Vector3& world_dir, float distance);
  // Full strength (the climber's hand_max_strength), not tired, no slip or effort, chalking
  // stopped; chalk and wetness stay.
  void reset_fatigue(float max_strength);

 private:
  // Reads the grip multiplier and surface values of the held body.
  void _read_surface(eng::Node3D* grip_body);
};

}  // namespace tez
