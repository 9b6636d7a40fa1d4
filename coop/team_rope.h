// A team rope ties two consecutive members of the climbing team harness to harness. A chain
// of points hangs between them (verlet steps, pinned ends, stretch-only segments) and drapes
// over the world; from it the rope finds the corners it bends around, and the team's solver
// takes the path length, the pull direction at each end and the friction of the corners
// (capstan) from it. The rope controls its own length on the authority: a hanging climber
// climbs it, a secure partner hauls it in, and it pays itself back out when nobody hangs. Pulled
// far past its length (a warp, a respawn) it goes loose until the two come back together. It
// is drawn as a striped tube in the team colours, or a rare rope item's, whitened by tension.
//
// Lives in world space (its own transform is identity); Team makes and frees it.
#pragma once

#include <array>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/mesh_arrays.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class Climber;
class Team;

class TeamRope : public eng::Node3D {
 public:
  // Chain segments; point 0 at climber a, point SEGMENTS at climber b.
  static constexpr int SEGMENTS = 26;
  static constexpr int POINTS = SEGMENTS + 1;
  // Collision radius of a chain point (m).
  static constexpr float PARTICLE_RADIUS = 0.045f;
  // Radius of the drawn tube (m).
  static constexpr float ROPE_RADIUS = 0.021f;
  // Distance passes per tick.
  static constexpr int ITERATIONS = 8;
  // Length of one colour stripe along the drawn rope (m).
  static constexpr float STRIPE = 0.26f;
  // Friction coefficient of the rope around its corners.
  static constexpr float CAPSTAN_MU = 0.32f;
  // Stiffness (1/s²) and damping (1/s) per kilogram of the two climbers' mean mass.
  static constexpr float SPRING = 30.0f;
  static constexpr float DAMPING = 4.5f;
  // Shortening while a hanging climber pulls itself up, and while a secure partner hauls (m/s).
  static constexpr float CLIMB_SPEED = 0.95f;
  static constexpr float HAUL_SPEED = 0.75f;
  // Paying back out toward the rest length: both ends secure, and nobody hanging (m/s).
  static constexpr float PAY_OUT_SECURE = 1.2f;
  static constexpr float PAY_OUT_SLACK = 0.4f;
  // Shortest rope (m).
  static constexpr float MIN_LENGTH = 1.3f;
  // Most corners the rope bends around.
  static constexpr int MAX_CORNERS = 6;
  // Harness point relative to the climber's origin.
  static constexpr eng::Vector3 HARNESS{0.0f, -0.1f, 0.0f};
  // A pull above this many mean body weights jerks the rope (a creak), at most once so often (s).
  static constexpr float JERK_WEIGHTS = 1.8f;
  static constexpr float JERK_COOLDOWN = 0.9f;
  // Below this bend the corners carry no friction (rad).
  static constexpr float MIN_BEND = 0.05f;

  explicit TeamRope(std::string name = "TeamRope");
  ~TeamRope() override;

  // The two climbers, the owning team and the rest length; set before entering the tree.
  eng::Handle<Climber> a;
  eng::Handle<Climber> b;
  eng::Handle<Team> team;
  float rest = 6.5f;
  // Current length (m); negative until set, then it starts at rest when entering the tree.
  float length = -1.0f;
  // The last tension (N): written by the team's solver, or by the host's snapshot.
  float tension = 0.0f;
  // Pulled far past its length: no force until the two come back together.
  bool loose = false;
  eng::Color color_a{1.0f, 0.6f, 0.2f, 1.0f};
  eng::Color color_b{0.95f, 0.95f, 0.9f, 1.0f};
  // All stripe colours of a rope with more than two; empty for a two-colour rope.
  std::vector<eng::Color> palette;

  // What the rope gives the solver for two climber positions.
  struct Measure {
    // Unit pull direction at each end, along the rope toward the other end.
    eng::Vector3 dir_a{0.0f, 1.0f, 0.0f};
    eng::Vector3 dir_b{0.0f, -1.0f, 0.0f};
    // Path length through the corners (m).
    float length = 0.0f;
    // Total turning angle of the path (rad).
    float bend = 0.0f;
  };

  // A climber is gone (freed): the rope neither simulates nor draws.
  bool is_broken() const;
  // True when broken or loose; a loose rope whose path has come back within its length is
  // taut again with a freshly laid chain, and a taut one pulled far past it goes loose.
  bool update_loose();
  // The path for climbers at pa and pb: the corners of the last simulated chain, with only the
  // two end pieces following the positions given.
  Measure measure(const eng::Vector3& pa, const eng::Vector3& pb) const;
  // The path length as the rope hangs now (0 while a climber is gone).
  float path_length() const;
  float length_now() const { return length; }
  float max_stretch() const;
  float spring() const { return SPRING; }
  float damping() const { return DAMPING; }
  float bend_angle() const { return _bend; }
  // The share of the pull that friction around the corners lets through: e^(−μ·bend).
  float capstan() const;
  // The solver's tension of this tick; a strong jerk creaks, here and on every client.
  void note_tension(float force);
  // The creak of a jerked rope at a point, as every peer plays it.
  static void creak(const eng::Node* ref, const eng::Vector3& at);

  // One physics tick: length control (authority), the chain, its collisions and corners.
  void simulate(float dt);
  // Hangs the chain straight between the harness points, sagging in the middle by the slack.
  void lay_out();
  // Rebuilds the drawn tube (each rendered frame).
  void redraw();
  // The drawn path: the smoothed chain, its ends on the climbers' drawn harness points.
  std::vector<eng::Vector3> draw_path() const;
  // The tube's triangles along a path, striped and whitened by the tension.
  eng::MeshArrays build_tube(const std::vector<eng::Vector3>& path) const;

  const std::array<eng::Vector3, POINTS>& points() const { return _pts; }
  // The corners the rope bends around, from a to b.
  std::vector<eng::Vector3> corners() const;
  bool is_laid_out() const { return _laid_out; }
  eng::MeshInstance3D* tube() const { return _tube.get(); }

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _physics_process(double dt) override;
  void _process(double dt) override;

 private:
  bool _authority() const;
  void _control_length(float dt);
  void _step_chain(const eng::Vector3& ha, const eng::Vector3& hb, float dt);
  void _find_corners(const eng::Vector3& ha, const eng::Vector3& hb);
  void _take_colors();

  std::array<eng::Vector3, POINTS> _pts{};
  std::array<eng::Vector3, POINTS> _prev{};
  std::array<eng::Vector3, MAX_CORNERS> _corners{};
  int _corner_count = 0;
  float _inner = 0.0f;
  float _bend = 0.0f;
  float _jerk_cooldown = 0.0f;
  bool _laid_out = false;
  eng::Handle<eng::MeshInstance3D> _tube;
};

}  // namespace tez
