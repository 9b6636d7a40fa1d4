// The drawn body of one climber: a procedural toon figure (ball head with a face, capsule
// torso and limbs, three-fingered hands, boots, scarf, harness with carabiners, chalk bag,
// backpack with a rope coil and a mug) that follows the simulated climber without ever
// feeding back into it. It is the climber's child "Visual", kept top-level: every frame it
// puts itself at the climber's position with no rotation and poses every part in world space.
//
// Once per rendered frame it updates the effort levels (tremble, strain, panic, panting,
// sweat) and the spine (tilt by state, landing squash, rope-catch bounce); then, in fixed
// sub-steps of 1/120 s from an accumulator, the arms, legs, pack, mug, scarf and gear
// pendants advance as Verlet chains, a limb with a job posed by a two-bone solver toward a
// target and a free one drawn toward a rest pose; last the meshes are laid on the chains and
// the hands and face are finished.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/i_save_listener.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/core/variant.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "player/climber_config.h"
#include "player/i_outfit_wearer.h"
#include "player/i_harness_source.h"
#include "player/verlet_chain.h"

namespace tez {

class Climber;
class ClimberFx;
class ClimberJuice;
class HandGrip;

class ClimberVisual : public eng::Node3D, public ISaveListener, public IOutfitWearer,
                      public IHarnessSource {
 public:
  // Length of one simulation sub-step of the limbs and accessories (s).
  static constexpr float SIM_STEP = 1.0f / 120.0f;
  // The sub-step accumulator counts time in these units per sub-step (whole numbers, so a
  // frame capped at 0.1 s gives exactly 12 sub-steps).
  static constexpr std::int64_t SIM_UNITS = 1000;
  // A frame counts at most this much time (s).
  static constexpr float FRAME_CAP = 0.1f;
  // A move longer than this between frames re-lays the pose (m).
  static constexpr float RESET_DISTANCE = 3.0f;
  // Bone lengths (m).
  static constexpr float UPPER_ARM = 0.32f;
  static constexpr float FOREARM = 0.32f;
  static constexpr float THIGH = 0.2f;
  static constexpr float SHIN = 0.2f;
  // Each hip sits this far to the side of the spine's axis and this far below the shoulder line.
  static constexpr float HIP_WIDTH = 0.1f;
  static constexpr float HIP_DROP = 0.4f;
  static constexpr float OUTLINE = 0.012f;
  static constexpr float HAND_OUTLINE = 0.0096f;
  static constexpr float RIM = 0.3f;
  // Length of the burned-hand reaction (s).
  static constexpr float BURN_TIME = 1.25f;
  // Length of the rope-ladder kick (s).
  static constexpr float KICK_TIME = 0.45f;

  static constexpr eng::Color COL_JACKET{1.0f, 0.47f, 0.2f};
  static constexpr eng::Color COL_PANTS{0.27f, 0.36f, 0.62f};
  static constexpr eng::Color COL_BOOTS{0.42f, 0.26f, 0.16f};
  static constexpr eng::Color COL_SKIN{1.0f, 0.8f, 0.66f};
  static constexpr eng::Color COL_WHITE{0.98f, 0.97f, 0.95f};
  static constexpr eng::Color COL_CHALK{0.97f, 0.97f, 1.0f};
  static constexpr eng::Color COL_SCARF{0.36f, 0.78f, 0.5f};
  static constexpr eng::Color COL_BELT{0.35f, 0.22f, 0.14f};
  static constexpr eng::Color COL_EYES{0.08f, 0.06f, 0.08f};
  static constexpr eng::Color COL_CHEEKS{1.0f, 0.55f, 0.55f};
  static constexpr eng::Color COL_METAL{0.72f, 0.74f, 0.8f};
  // The rope's tie-in loop at the harness.
  static constexpr eng::Color COL_ROPE_A{1.0f, 0.42f, 0.16f};
  static constexpr eng::Color COL_MOUTH{0.36f, 0.1f, 0.13f};
  static constexpr eng::Color COL_SWEAT{0.55f, 0.86f, 1.0f};
  static constexpr eng::Color COL_NOSE{1.0f, 0.68f, 0.58f};
  // Carabiner gates: red, green, blue, yellow.
  static constexpr std::array<eng::Color, 4> COL_GATES{eng::Color{1.0f, 0.3f, 0.42f}, eng::Color{0.3f, 0.86f, 0.42f},
                                                       eng::Color{0.28f, 0.62f, 1.0f}, eng::Color{1.0f, 0.75f, 0.2f}};

  // Seconds a gesture lasts: "point" 1.6, "wave" 1.8, "reach" 2.2, any other kind 1.5.
  static float gesture_time(std::string_view kind);

  // The animation state, readable for tests and debug views. Pairs are indexed by side.
  struct Anim {
    float time = 0.0f;  // animation clock (s), advanced once per frame
    eng::Vector3 up{0.0f, 1.0f, 0.0f};  // current up direction of the spine
    float squash = 0.0f;                // landing squash
    float boing = 0.0f;                 // bounce amount of a rope catch
    float boing_t = 10.0f;              // seconds since the rope catch
    int prev_state = -1;                // the previous frame's climber state (-1 none)
    float prev_vy = 0.0f;               // the previous frame's vertical velocity (m/s)
    std::array<float, 2> tremble{0.0f, 0.0f};
    float body_tremble = 0.0f;  // the larger hand tremble (at least 0.25 pulling on the rope)
    float strain = 0.0f;
    float panic = 0.0f;
    float pant = 0.0f;
    float big_drop_amount = 0.0f;                 // size of the big sweat drop, 0..1
    std::array<float, 2> slip_kick{0.0f, 0.0f};  // arm flung up after a slip
    std::array<float, 2> shake{0.0f, 0.0f};      // shake-out of a free tired hand
    std::array<float, 2> arm_hard{0.0f, 0.0f};   // posing weight of each arm, 0 free .. 1 posed
    std::array<float, 2> leg_hard{0.0f, 0.0f};
    float gait = 0.0f;  // walking phase (rad)
    float kick_t = 0.0f;
    std::string gesture;  // running gesture's kind
    int gesture_side = -1;
    eng::Vector3 gesture_point{0.0f};
    float gesture_t = 0.0f;  // seconds left
    std::array<float, 2> burn{0.0f, 0.0f};
    bool initialized = false;
    eng::Vector3 last_pos{0.0f};
    // Hands and face.
    std::array<eng::Quaternion, 2> hand_basis{eng::Quaternion(1, 0, 0, 0), eng::Quaternion(1, 0, 0, 0)};
    std::array<float, 2> curl{0.6f, 0.6f};  // finger curl, 0 open .. 1.5 fist
    std::array<float, 2> hand_chalk_shown{-1.0f, -1.0f};  // -1: tint needed
    eng::Color palm_color = COL_SKIN;
    float blink_timer = 2.0f;
    float blink = 0.0f;
    float big_drop_t = 0.0f;
    float head_yaw = 0.0f;
    float head_pitch = 0.0f;
  };

  // A gear pendant: a one-segment chain hanging from a point of the spine or the pack pivot.
  struct Pendant {
    VerletChain chain;
    eng::Handle<eng::Node3D> holder;
    bool on_pack = false;  // attached to the pack pivot, else to the spine
    eng::Vector3 local_point{0.0f};
    float limit = 0.0f;  // rad
    float length = 0.0f;
  };

  // The two bones' ends found by the solver.
  struct TwoBone {
    eng::Vector3 joint{0.0f};
    eng::Vector3 end{0.0f};
  };

  // What the face shows for a set of levels.
  struct FaceLook {
    eng::Vector3 eyes{0.85f, 1.35f, 0.6f};
    bool teeth_shown = false;
    bool mouth_shown = true;
    eng::Vector3 mouth{1.3f, 0.35f, 0.45f};
    eng::Vector3 teeth{1.0f, 1.0f, 1.0f};
  };

  explicit ClimberVisual(std::string name = "Visual");
  ~ClimberVisual() override;

  // The parent climber, or none when the node stands elsewhere.
  eng::Handle<Climber> climber;
  // The tuning record in use: the climber's own, else a default one.
  ClimberConfig cfg;
  // Slot -> item id currently worn; empty until the first dressing.
  eng::Dictionary outfit;
  // The dust, footprint and shake child (only under a climber).
  eng::Handle<ClimberJuice> juice;

  // --- operations ---------------------------------------------------------------------------
  // A gesture ("point" toward point, "wave", "reach" or any other kind) on the first free
  // hand, right before left; dropped when both hands grip or reach. Replaces a running one.
  void play_gesture(const std::string& kind, const eng::Vector3& point);
  // The drawn tie-in loop in front of the belly (world); the climber's position 0.1 m down
  // before the body is built.
  eng::Vector3 get_harness_world() const override;
  // The mouth of the chalk bag (world); the climber's position before the body is built.
  eng::Vector3 get_chalk_bag_world() const;
  // Dresses in the catalogue defaults overwritten by the given slots; rebuilds only the slots
  // whose item changed. Ignored before the body is built.
  void apply_outfit(const eng::Dictionary& equipment) override;
  // Recolours a worn team jacket in that team slot's colour; other jackets stay.
  void on_team_slot(int slot);
  // "equip", "load" and "reset" re-dress from the climber's outfit (or the saved one).
  void on_save_changed(std::string_view what) override;

  // --- pure helpers -------------------------------------------------------------------------
  // The analytic two-bone limb: the joint bends toward the pole direction; a target out of
  // reach straightens and stretches both bones alike; a target at the root hangs straight down.
  static TwoBone solve_two_bone(const eng::Vector3& root, const eng::Vector3& target, float l1, float l2,
                                const eng::Vector3& pole);
  // The base turned about rest × actual by the angle between them, at most limit; unchanged
  // for parallel or opposite directions.
  static eng::Basis swing_basis(const eng::Basis& base, const eng::Vector3& rest, const eng::Vector3& actual,
                                float limit);
  // The finger curl a hand aims for: by what it does, the held surface, fatigue and slip.
  static float wanted_curl(const HandGrip& hand, int state, float shake, float tremble, float time, float max_strength);
  // The palm colour for a chalk amount.
  static eng::Color chalk_tint(const eng::Color& palm, float chalk);
  // Head yaw and pitch (rad) for a unit look direction given in the spine's frame.
  static eng::Vector2 look_angles(const eng::Vector3& local_dir);
  static FaceLook face_look(float strain, float panic, float pant, float blink, bool exhausted, float body_tremble,
                            float time);

  // --- inspection ---------------------------------------------------------------------------
  const Anim& anim() const { return _a; }
  bool is_built() const { return _built; }
  // Sub-steps run by the last frame, and pose resets so far.
  int last_sub_steps() const { return _last_sub_steps; }
  int reset_count() const { return _reset_count; }
  const VerletChain& arm_chain(int side) const { return _arm_chain[static_cast<std::size_t>(side & 1)]; }
  const VerletChain& leg_chain(int side) const { return _leg_chain[static_cast<std::size_t>(side & 1)]; }
  const VerletChain& scarf_chain() const { return _scarf_chain; }
  const VerletChain& pack_chain() const { return _pack_chain; }
  const VerletChain& mug_chain() const { return _mug_chain; }
  const std::vector<Pendant>& pendants() const { return _pendants; }
  eng::Node3D* spine() const { return _spine.get(); }
  eng::Node3D* head_pivot() const { return _head.get(); }
  eng::Node3D* hat_slot() const { return _hat_slot.get(); }
  eng::Node3D* hand(int side) const { return _hands[static_cast<std::size_t>(side & 1)].get(); }
  eng::MeshInstance3D* upper_arm(int side) const { return _upper_arms[static_cast<std::size_t>(side & 1)].get(); }
  eng::MeshInstance3D* forearm(int side) const { return _forearms[static_cast<std::size_t>(side & 1)].get(); }
  const std::shared_ptr<eng::Material>& hand_material(int side) const {
    return _hand_mat[static_cast<std::size_t>(side & 1)];
  }
  // Torso, then upper arm and forearm of each side.
  eng::MeshInstance3D* jacket_part(int i) const { return _jacket[static_cast<std::size_t>(i)].get(); }
  eng::MeshInstance3D* carabiner_body(int i) const { return _carabiners[static_cast<std::size_t>(i)].get(); }
  eng::MeshInstance3D* mouth() const { return _mouth.get(); }
  eng::MeshInstance3D* teeth() const { return _teeth.get(); }
  eng::MeshInstance3D* eye(int side) const { return _eyes[static_cast<std::size_t>(side & 1)].get(); }
  eng::Node3D* big_drop() const { return _big_drop.get(); }
  eng::Node3D* coil() const { return _coil.get(); }
  ClimberFx* fx() const;

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _exit_tree() override;
  void _process(double dt) override;

 private:
  // The spine frame of this frame, read by the sub-steps and the mesh placement.
  struct Frame {
    eng::Transform3D spine;  // with scale
    eng::Basis basis;        // orthonormal
    eng::Vector3 fwd{0.0f, 0.0f, -1.0f};
    eng::Vector3 right{1.0f, 0.0f, 0.0f};
  };

  void _build_body();
  eng::MeshInstance3D* _add_carabiner(eng::Node3D* holder, const eng::Color& gate);
  void _add_pendant(bool on_pack, const eng::Vector3& local_point, float length, float limit_deg, float damping,
                    eng::Node3D* holder);
  void _connect_events(Climber& c);
  void _frame(float dt);

  // Posing.
  void _update_effort(Climber& c, float dt);
  void _update_spine(Climber& c, float dt, const eng::Vector3& pos);
  void _reset_pose(Climber& c, const eng::Vector3& pos);
  void _simulate(Climber& c, float dt);
  void _simulate_arm(Climber& c, int side, float dt, float hs, bool climbing, bool falling, bool on_rope);
  void _simulate_leg(Climber& c, int side, float dt, float hs, bool falling);
  void _apply_meshes(Climber& c, float dt);
  void _place_hand(Climber& c, int side, float dt);
  void _update_face(Climber& c, float dt);
  Frame _spine_frame() const;
  eng::Vector3 _shoulder(const Frame& f, int side) const;
  eng::Vector3 _hip(const Frame& f, int side) const;
  eng::Vector3 _head_point() const;
  eng::Vector3 _pendant_root(const Pendant& p) const;
  eng::Transform3D _pack_pivot_world() const;
  eng::Vector3 _jitter(float seed, float frequency) const;
  eng::Vector3 _rope_dir(const Climber& c, const eng::Vector3& from) const;
  eng::Vector3 _gesture_target(float s, const eng::Vector3& shoulder, const eng::Vector3& fwd,
                               const eng::Vector3& right) const;
  static void _place_segment(eng::Node3D* mesh, const eng::Vector3& a, const eng::Vector3& b, float base_length,
                             const eng::Vector3& forward, bool keep_length = false);

  // Reactions to the climber's and the rope's events.
  void _on_chalked(int side);
  void _on_gripped(int side, const eng::Vector3& point);
  void _on_slipped(int side);
  void _on_burned(int side);
  void _on_caught(float fall);
  void _burn_label(const eng::Vector3& head);
  eng::Vector3 _hand_point(int side) const;

  Anim _a;
  eng::Pcg32 _rng{7};
  bool _built = false;
  bool _rope_connected = false;
  // Sub-step time owed, in SIM_UNITS per sub-step.
  std::int64_t _accumulator = 0;
  int _last_sub_steps = 0;
  int _reset_count = 0;
  Frame _f;

  std::array<VerletChain, 2> _arm_chain;
  std::array<VerletChain, 2> _leg_chain;
  VerletChain _scarf_chain;
  VerletChain _mug_chain;
  VerletChain _pack_chain;
  std::vector<Pendant> _pendants;
  // Index of the rope-coil pendant and the chalk bag's in _pendants.
  std::size_t _coil_pendant = 0;
  std::size_t _chalk_pendant = 0;

  eng::Handle<eng::Node3D> _spine;
  eng::Handle<eng::Node3D> _head;
  eng::Handle<eng::Node3D> _hat_slot;
  eng::Handle<eng::Node3D> _pack_pivot;
  eng::Handle<eng::Node3D> _pack_slot;
  eng::Handle<eng::Node3D> _chalk_slot;
  eng::Handle<eng::Node3D> _coil;
  eng::Handle<eng::Node3D> _big_drop;
  eng::Handle<eng::Node3D> _mug;
  eng::Handle<eng::MeshInstance3D> _mouth;
  eng::Handle<eng::MeshInstance3D> _teeth;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _eyes;
  std::array<eng::Handle<eng::MeshInstance3D>, 5> _jacket;
  std::array<eng::Handle<eng::MeshInstance3D>, 6> _carabiners;
  std::array<eng::Handle<eng::MeshInstance3D>, 3> _scarf;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _upper_arms;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _forearms;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _thighs;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _shins;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _boots;
  std::array<eng::Handle<eng::Node3D>, 2> _hands;
  std::array<eng::Handle<eng::Node3D>, 2> _cuffs;
  // Per hand: three finger base joints, three tip joints, the thumb joint.
  std::array<std::array<eng::Handle<eng::Node3D>, 3>, 2> _finger_base;
  std::array<std::array<eng::Handle<eng::Node3D>, 3>, 2> _finger_tip;
  std::array<eng::Handle<eng::Node3D>, 2> _thumbs;
  std::array<std::shared_ptr<eng::Material>, 2> _hand_mat;
  std::array<std::vector<eng::Handle<eng::MeshInstance3D>>, 2> _hand_parts;
  eng::Handle<ClimberFx> _fx;
};

}  // namespace tez
