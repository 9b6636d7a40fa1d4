// The summit finale: the ending a player gets by looking through the binoculars on the
// observatory's platform. From the moment the world exists it records the local climber's
// path (crumbs) and counts its mishaps; the sequence then pans a binocular view down onto the
// route, flies a camera out around the mountain while golden beads trace the path the climber
// took, and brings up a card of the climb's statistics until jump or clip is pressed.
//
// The sequence plays on this machine only, for its primary climber: it takes the rig's input
// away (empty frames every tick), makes its own camera current, holds the wind calm, raises the
// height-zone director's cinematic value and drives the overlay's summit view (group "hud").
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/camera_3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class Binoculars;
class Climber;
class LevelBuilder;
class PlayerRoot;

class Finale : public eng::Node3D {
 public:
  enum class Phase { IDLE, BINOCULARS, ORBIT, CARD, ENDING };

  static constexpr double BINO_TIME = 4.0;
  static constexpr double ORBIT_TIME = 14.0;
  static constexpr float CRUMB_STEP = 1.0f;
  static constexpr int CRUMB_CAP = 6000;
  static constexpr eng::Color C_BEAD{1.0f, 0.68f, 0.08f};
  static constexpr eng::Color C_BEAD_TOP{1.0f, 0.86f, 0.3f};
  // A press before this (s) is ignored; afterwards it skips to the card or closes it.
  static constexpr double PRESS_GUARD = 0.6;
  // The card comes 1 s before the orbit ends; input returns this long after the closing press.
  static constexpr double CARD_TIME = 17.0;
  static constexpr double ENDING_TIME = 0.25;
  // Gaps between crumbs at least this long (teleports, warps, respawns) add no distance.
  static constexpr float TELEPORT_GAP = 6.0f;
  // Fewer crumbs, or less height gained than this (m), and the route's waypoints make the path.
  static constexpr int MIN_CRUMBS = 80;
  static constexpr float MIN_GAIN = 100.0f;
  static constexpr float FALLBACK_STEP = 1.2f;

  // What the card shows, taken at the start.
  struct Stats {
    double time = 0.0;  // seconds
    float distance = 0.0f;
    float height = 0.0f;
    int respawns = 0;
    int catches = 0;
    int slips = 0;
    int knocks = 0;
    int burns = 0;
    int gusts = 0;
    int camps = 0;
  };

  explicit Finale(std::string name = "Finale");
  ~Finale() override;

  // --- set by the route's summit step -------------------------------------------------------
  // Where the cloud sea and the height-zone director are found.
  eng::Handle<LevelBuilder> lb;
  // The eye point and viewing direction of the binocular view.
  eng::Handle<Binoculars> binoculars;
  // The main mountain's axis at ground level.
  eng::Vector3 center{0.0f, 0.0f, -62.0f};
  // The route's waypoints in order (shortcuts left out).
  std::vector<eng::Vector3> fallback_path;
  // Camps along the route.
  int camps_total = 6;

  // --- state --------------------------------------------------------------------------------
  // From the start until ENDING_TIME after the finish.
  bool active = false;
  Phase phase = Phase::IDLE;
  // Seconds since the start of the sequence.
  double time = 0.0;
  // The recorded path of the primary climber, crumb_step apart.
  std::vector<eng::Vector3> crumbs;
  float crumb_step = CRUMB_STEP;
  Stats stats;
  // The bead positions of the current sequence.
  std::vector<eng::Vector3> path;

  // Begins the sequence; nothing when it runs already or no climber has been seen yet.
  void start();
  // Ends it (input comes back ENDING_TIME later); nothing when idle or already ending.
  void finish();
  // The card's six lines.
  std::string card_text() const;

  // Points around the axis point `center`: each neighbouring pair joined along the shorter
  // turn about the axis, radius and height interpolated, in about `step` metres.
  static std::vector<eng::Vector3> densify(const std::vector<eng::Vector3>& points, const eng::Vector3& center,
                                           float step);
  // The binocular view's target seen from the eye point E looking along forward: the best
  // fallback point 10 to 75 m below, ahead and in sight; otherwise 40 m ahead and 45 m down.
  eng::Vector3 choose_target(const eng::Vector3& eye, const eng::Vector3& forward) const;

  // --- what tests and the overlay read ------------------------------------------------------
  eng::Camera3D* camera() const { return _camera.get(); }
  eng::MultiMeshInstance3D* beads() const { return _beads.get(); }
  eng::MeshInstance3D* head() const { return _head.get(); }
  Climber* climber() const;
  double play_time() const { return _play_time; }
  float distance() const { return _distance; }
  int camps_reached() const { return int(_camps.size()); }
  const eng::Vector3& target() const { return _target; }
  const eng::Vector3& eye() const { return _eye; }

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _physics_process(double dt) override;
  void _process(double dt) override;

 private:
  void _find_climber();
  void _record(double dt);
  void _on_checkpoint(const std::string& title);
  void _take_stats();
  void _build_path();
  void _build_beads();
  void _find_clouds();
  void _binocular_view(double t);
  void _orbit_view(double t);
  void _show_beads(double t, float e);
  void _set_cinematic(float value) const;
  void _set_cloud_alpha(float alpha) const;
  void _end();
  PlayerRoot* _root() const;

  eng::Handle<Climber> _climber;
  bool _subscribed = false;
  bool _rope_subscribed = false;
  eng::Handle<eng::Camera3D> _camera;
  eng::Handle<eng::MultiMeshInstance3D> _beads;
  eng::Handle<eng::MeshInstance3D> _head;
  // Counters since the world was built.
  double _play_time = 0.0;
  int _respawns = 0;
  int _catches = 0;
  int _slips = 0;
  int _knocks = 0;
  std::set<std::string> _camps;
  float _highest = 0.0f;
  float _distance = 0.0f;
  // The distance's own trail: a point every CRUMB_STEP, whatever the crumbs' spacing.
  eng::Vector3 _trail{0.0f};
  bool _has_trail = false;
  // The sequence.
  bool _input_was_on = false;
  bool _paused_wind = false;
  bool _card_shown = false;
  bool _pressed = false;
  double _ending_left = 0.0;
  float _orbit_start = 0.0f;
  eng::Vector3 _eye{0.0f};
  eng::Vector3 _target{0.0f};
  // The cloud sea's material and its alpha when found.
  std::shared_ptr<eng::Material> _clouds;
  bool _clouds_looked_up = false;
  float _cloud_alpha = 0.62f;
};

}  // namespace tez
