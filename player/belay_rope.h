// The climber's own safety rope. It clips to belay rings (each clip also moves the respawn
// point there). While the climber stands, mantles or holds on, the rope only pays itself out;
// unsecured, it is a one-sided spring and damper between its anchor (the ring, or the edge it
// bends over) and the harness that arrests falls, reports each catch, lets the climber climb
// it while pulling, and caps the stretch hard. A chain of 30 segments pinned at both ends gives
// it its shape, drapes it over rock and finds that edge; a striped tube draws it through up to
// six rings clipped before. Running out of rope unclips it.
//
// Lives in world space (its own transform is identity).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/i_save_listener.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "player/i_belay_rope.h"
#include "player/i_belay_rope_view.h"
#include "world/mech/i_rope_unclip.h"

namespace tez {

class BelayRing;
class Climber;

class BelayRope : public eng::Node3D, public IBelayRope, public IBelayRopeView, public IRopeUnclip, public ISaveListener {
 public:
  // Chain segments; point 0 at the ring, point SEGMENTS at the harness.
  static constexpr int SEGMENTS = 30;
  static constexpr int POINTS = SEGMENTS + 1;
  // Distance-constraint passes per physics tick.
  static constexpr int ITERATIONS = 10;
  // Collision radius of each chain point, m.
  static constexpr float PARTICLE_RADIUS = 0.045f;
  // Radius of the drawn tube, m.
  static constexpr float ROPE_RADIUS = 0.024f;
  // Length of one colour stripe along the drawn rope, m.
  static constexpr float STRIPE = 0.22f;
  static constexpr eng::Color COLOR_A{1.0f, 0.42f, 0.16f, 1.0f};
  static constexpr eng::Color COLOR_B{1.0f, 0.93f, 0.55f, 1.0f};
  // Most earlier rings the drawn rope still runs through.
  static constexpr int PASSED_RINGS_KEPT = 6;
  // A teleport farther than this from the ring unclips, m.
  static constexpr float TELEPORT_UNCLIP = 12.0f;
  // A catch needs at least this speed away from the anchor, m/s.
  static constexpr float CATCH_SPEED = 2.5f;

  static constexpr std::string_view REASON_UNCLIPPED = "Отстегнулся";
  static constexpr std::string_view REASON_TELEPORTED = "Верёвка отстёгнута";
  static constexpr std::string_view REASON_RAN_OUT = "Верёвка кончилась — отстегнулся";

  explicit BelayRope(std::string name = "BelayRope");
  ~BelayRope() override;

  // Set by the rig once ready.
  eng::Handle<Climber> climber;
  // The ring the rope is clipped to.
  eng::Handle<BelayRing> ring;
  // Rings clipped before `ring`, oldest first, at most PASSED_RINGS_KEPT.
  std::vector<eng::Handle<BelayRing>> passed_rings;
  // Rope paid out from the anchor side, m; 0 while unclipped.
  float length = 0.0f;
  eng::Color color_a = COLOR_A;
  eng::Color color_b = COLOR_B;
  // All colours of a rope with more than two; empty for a two-colour rope.
  std::vector<eng::Color> palette;

  // Chain state: points now and one tick ago, and touching geometry in this tick's pass.
  std::array<eng::Vector3, POINTS> _pts{};
  std::array<eng::Vector3, POINTS> _prev{};
  std::array<std::uint8_t, POINTS> _contact{};
  // The rope currently arrests the climber.
  bool _taut = false;
  // Where the rope bends over an edge, and the rope length from the ring to it (0: none).
  eng::Vector3 _pivot{0.0f};
  float _pivot_path = 0.0f;
  // Height at which the climber last stopped being secure.
  float _fall_start_y = 0.0f;
  bool _was_secure = true;

  // Events: the ring's name; the reason; the fall distance (m, >= 0).
  eng::Signal<std::string> clipped_to;
  eng::Signal<std::string> unclipped;
  eng::Signal<float> caught;

  // IBelayRope
  bool is_clipped() const override;
  bool is_taut() const override;
  void toggle_clip() override;
  void on_climber_teleported(const eng::Vector3& to) override;
  RopeMotion constrain(const eng::Vector3& position, const eng::Vector3& velocity, float dt, bool secure,
                       const ClimbInputFrame& frame) override;

  // length / rope_max_length in 0..1; 0 when not clipped or no climber.
  float get_paid_out_ratio() const override;
  // The pivot when there is one, else the ring's clip point; unclipped: 1 m above the climber.
  eng::Vector3 get_anchor_point() const override;
  eng::Signal<float>& caught_signal() override { return caught; }
  // The climber's centre lowered by 0.1 m.
  eng::Vector3 get_harness() const;
  // The nearest ring within the clip radius of the harness or a raised shoulder, never the
  // current ring; none when nothing is strictly closer than the radius.
  BelayRing* nearest_ring_in_reach() const;
  void clip(BelayRing* r);
  // Releases the ring and every passed ring; nothing (and no event) when not clipped.
  void unclip(const std::string& reason) override;

  // One chain step of dt (the rope's own physics-tick update runs it while clipped).
  void simulate(float dt);
  // Rebuilds the drawn tube (each rendered frame).
  void redraw();
  // The drawn path: spans through the passed rings, then the smoothed live chain.
  std::vector<eng::Vector3> draw_path() const;
  // Catmull-Rom doubling: n points become 2n - 1 through every input point.
  static std::vector<eng::Vector3> _smooth(const std::vector<eng::Vector3>& points);
  // The tube's triangles along a path, striped from its first point.
  eng::MeshArrays build_tube(const std::vector<eng::Vector3>& path) const;
  // Sag direction of a span leaving a ring of that wall normal: world down within the wall
  // plane; world down itself when the wall normal is vertical.
  static eng::Vector3 sag_direction(const eng::Vector3& wall_normal);
  // Where a rope drawn to the climber meets its drawn body (the harness of its visual), or
  // fallback when it draws none.
  static eng::Vector3 drawn_harness(const Climber& c, const eng::Vector3& fallback);

  eng::MeshInstance3D* tube() const { return _tube.get(); }

  // ISaveListener: recolours on "equip".
  void on_save_changed(std::string_view what) override;

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _physics_process(double dt) override;
  void _process(double dt) override;

 private:
  void _reset_chain(const eng::Vector3& harness);
  // Chain point k touches rock and bends over it there, off the sag of slack below the
  // straight line from the ring to the harness.
  bool _runs_over_edge(int k, const eng::Vector3& ring_point, const eng::Vector3& harness) const;
  void _recolor();

  eng::Handle<eng::MeshInstance3D> _tube;
};

}  // namespace tez
