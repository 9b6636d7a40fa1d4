// The base of every interactive world mechanism (lifts, cable lines, breaking and swinging
// holds, timed hazards, team chests): the intake of the climbers' weight, the ways to talk to
// the players, the builders of holds and shapes on moving parts, and the network-state pair.
//
// Loads. Climbers report their weight once per physics tick from their integration step,
// through add_load of a Hold or MechBody owned by the mechanism, which calls on_load; the report
// is only queued. At the start of its fixed-rate update the mechanism takes the queue
// (take_loads), and until its next update every query (total_load, loaders, crowd, ...) reads
// exactly the reports made since its previous update: one tick of reports, never one twice,
// whatever the order of the climbers' steps and the update within a tick.
//
// Writing a mechanism:
//   class MyLift : public Mechanism {
//    public:
//     MyLift() : Mechanism("MyLift") {}
//     std::string_view net_type() const override { return "my_lift"; }   // stable, snake case
//     std::vector<float> net_state() const override;                      // own layout
//     void net_apply(std::span<const float> a) override;                  // via NetStateReader
//    protected:
//     void _ready() override;                     // build the geometry (make_hold, MechBody, ...)
//     void _mech_process(double dt) override;     // the state machine; loads already taken
//   };
// Fields the builder sets go before the node enters the scene. The base joins "mechanisms",
// runs the fixed-rate update at the default priority (0: after the climbers' steps, before the
// co-op layer at 40 and the team solver at 50) and calls take_loads first in every update.
// Keep climbers across ticks only as eng::Handle<Climber>; copy config values you need later.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/physics/debris_body.h"
#include "engine/physics/shape.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "world/hold.h"
#include "world/i_load_owner.h"
#include "world/mech/i_net_state.h"

namespace tez {

class Climber;
class IJuice;
class MechBody;

class Mechanism : public eng::Node3D, public ILoadOwner, public INetState {
 public:
  // One add_load a climber made on one of the mechanism's holds or bodies.
  struct LoadReport {
    eng::Vector3 point{0.0f};  // world point where the weight acts
    eng::Vector3 force{0.0f};  // world force, newtons
    eng::Handle<eng::Node> who;  // the reporting climber
    int tag = 0;               // the receiving body's mech_tag
  };

  // The weight of one climber (N): one load unit.
  static constexpr float UNIT_WEIGHT = 55.0f * 9.8f;
  // Speed factor of break timers for a crowd of 0..4 (three are no faster than two).
  static constexpr std::array<float, 5> CROWD_RATE{1.0f, 1.0f, 2.0f, 2.0f, 2.5f};
  // The number of climbers 1..4 in the instrumental case ("Балка трещит под %s!"); [0] empty.
  static const std::array<std::string_view, 5> CROWD_WORDS;
  // The number of climbers 1..4 in the genitive case ("Камень не держит %s!"); [0] empty.
  static const std::array<std::string_view, 5> CROWD_NUM;
  // Default colour of dust puffs.
  static constexpr eng::Color DUST_COLOR{0.82f, 0.76f, 0.66f, 0.85f};
  // Mass of a debris piece (kg).
  static constexpr float DEBRIS_MASS = 8.0f;

  explicit Mechanism(std::string name = "Mechanism");
  ~Mechanism() override;

  // --- network state (INetState) ----------------------------------------------------------
  // The base is not synced: an empty array, and every array ignored.
  std::vector<float> net_state() const override { return {}; }
  void net_apply(std::span<const float> state) override { (void)state; }
  // The mechanism's own world position.
  eng::Vector3 net_home() const override { return global_position(); }

  // --- loads --------------------------------------------------------------------------------
  // ILoadOwner: queues the report (only holds and moving bodies call it).
  void on_load(const eng::Vector3& point, const eng::Vector3& force, eng::Node* who, int tag) override;
  // The queued reports become the current ones and a new queue starts; returns the current
  // list. The base's update calls it first in every tick; call it yourself only in tests.
  const std::vector<LoadReport>& take_loads();
  // The reports taken at the start of this tick.
  const std::vector<LoadReport>& current_loads() const { return _loads; }
  // Reports queued since the last take_loads.
  std::size_t pending_load_count() const { return _fresh.size(); }

  // Queries over the current reports with that tag (every tag when tag < 0). Climber pointers
  // are valid for this tick only.
  // Sum of the force magnitudes (N).
  float total_load(int tag = -1) const;
  // The reporter of the first report that is a climber (puppets count), or none.
  Climber* loaded_by_player(int tag = -1) const;
  // The distinct climbers, in the order of their first report.
  std::vector<Climber*> loaders(int tag = -1) const;
  // total_load / UNIT_WEIGHT: the load in climber weights.
  float load_units(int tag = -1) const;
  // 0 without reports; else max(loaders, floor(load_units + 0.3)) clamped to 0..4.
  int crowd(int tag = -1) const;
  // CROWD_RATE[n clamped to 0..4].
  static float crowd_rate(int n);
  // True only for a climber this machine simulates and controls: not a puppet, and the primary
  // climber or one whose parent is a player root taking local input (ILocalInputRoot).
  static bool is_here(const eng::Node* node);
  // Whether one of the climbers passes is_here.
  static bool any_here(std::span<Climber* const> climbers);

  // --- talking to the players ---------------------------------------------------------------
  // When in the scene and the list is not empty: credit on the group "team" (ITeamCredit).
  void credit_team(std::span<Climber* const> climbers, std::string_view key) const;
  // The same for stored riders; climbers that have left are skipped.
  void credit_team(const std::vector<eng::Handle<Climber>>& climbers, std::string_view key) const;
  // A positional one-shot (pitch jitter, heard to 45 m) at a world point, by default the
  // mechanism's own position.
  void sfx(std::string_view sound, float volume_db = 0.0f, float pitch = 1.0f,
           std::optional<eng::Vector3> at = std::nullopt) const;
  // When in the scene: a toast of time seconds through show_event on the group "hud" (IHud).
  void event(std::string_view text, float time = 2.2f) const;
  // The effects node (first IJuice in the group "juice"), or none; none outside the scene.
  IJuice* juice() const;
  // The node loose pieces and puffs go under: the running scene, else the tree's root; none
  // when the mechanism is not in the scene.
  eng::Node* loose_root() const;
  // Cosmetic puffs at a world point, under the scene root; nothing when not in the scene.
  void dust(const eng::Vector3& point, int count = 5, float size = 0.1f, const eng::Color& color = DUST_COLOR);
  // A loose falling copy of a broken part under the scene root at source's world transform:
  // mass 8 kg, on no layer, colliding with ENVIRONMENT only, with the given shape and a copy of
  // every mesh that is a direct child of source; freed after life seconds. The caller hides
  // source. None when the mechanism is not in the scene.
  eng::DebrisBody* spawn_debris(const eng::Node3D* source, const eng::Shape& shape, const eng::Transform3D& shape_transform,
                                const eng::Vector3& velocity, const eng::Vector3& spin, double life = 4.5);

  // --- builders -----------------------------------------------------------------------------
  // HOLDS (plus ENVIRONMENT when solid) when enabled, no layer when disabled; hands holding a
  // disabled hold let go at their next tick.
  static void set_hold_enabled(Hold* hold, bool enabled);
  // A hold of that kind (grip multiplier default_multiplier(kind)), owned by mechanism with tag,
  // placed by transform under parent, then its collision shape (identity transform) inside it.
  static Hold* make_hold(eng::Node* parent, Mechanism* mechanism, int tag, const eng::Shape& shape,
                         const eng::Transform3D& transform, Hold::Kind kind = Hold::Kind::BEAM, bool solid = false);
  // Turns a primitive built along y to lie along x (a quarter turn about -z) or along z (a
  // quarter turn about x).
  static eng::Basis lying_along_x();
  static eng::Basis lying_along_z();
  // A moving body named name, a child of the mechanism, that passes its loads on with tag.
  MechBody* make_body(std::string name, int tag);
  // A cylinder collision shape along y.
  static eng::Shape cyl(float radius, float height) { return eng::Shape::cylinder(radius, height); }
  // A colour darkened by d (red, green and blue scaled by 1 - d) or lightened by d (each moved
  // toward 1 by the fraction d); alpha kept.
  static eng::Color darkened(const eng::Color& c, float d);
  static eng::Color lightened(const eng::Color& c, float d);
  // Whether a cable from station a to station b can carry anything: the stations apart (a
  // finite distance) and not one straight above the other.
  static bool cable_stations_ok(const eng::Vector3& a, const eng::Vector3& b);
  // The upright frame of a carrier on a cable along the unit direction dir (not vertical): x the
  // cable's horizontal direction, y up, z = x × up.
  static eng::Basis carrier_frame(const eng::Vector3& dir);
  // Progress along a rail eased at both ends: 0.25 smoothstep + 0.75 linear of u clamped to
  // 0..1 (0.75 of the speed at both ends).
  static float rail_ease(float u);
  // The frame (right, up, out) of a rail car from its builder's directions, made unit
  // ((1, 0, 0) and (0, 0, 1) for zero ones).
  static eng::Basis rail_frame(const eng::Vector3& right, const eng::Vector3& out);
  // v made unit length, or fallback when v is (nearly) zero or not finite.
  static eng::Vector3 unit_or(const eng::Vector3& v, const eng::Vector3& fallback);
  // A box collision shape of full size.
  static eng::Shape boxs(const eng::Vector3& size) { return eng::Shape::box(size); }
  // A mesh-only cylinder 1 m tall with that many sides, no outline, no shadow (ropes, chains).
  static eng::MeshInstance3D* unit_stick(eng::Node* parent, float radius, const eng::Color& color, int sides = 6);
  // Stretches a unit stick from a to b (in its parent's frame); hidden when they are closer
  // than 1 mm.
  static void place_stick(eng::MeshInstance3D* mesh, const eng::Vector3& a, const eng::Vector3& b);

 protected:
  // The mechanism's own fixed-rate update; this tick's loads are already taken.
  virtual void _mech_process(double dt) { (void)dt; }

 private:
  void _physics_process(double dt) final;

  std::vector<LoadReport> _fresh;
  std::vector<LoadReport> _loads;
};

}  // namespace tez
