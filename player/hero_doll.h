// The climber's menu figure: the same toon body and outfit as the playable climber without
// physics, input or network, posed standing or sitting and kept alive by a procedural idle
// (breathing, swaying, looking about, blinking, a short wave of the right hand; sitting, it
// rubs its hands at the fire with a mug beside them). Its origin is on the floor between the
// feet; it faces -z with its right hand on +x. It dresses from the saved outfit and, with
// `follow_save`, follows every later change of it. Its colours and outline widths are the
// drawn climber's (ClimberVisual's).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/i_save_listener.h"
#include "engine/core/pcg32.h"
#include "engine/core/variant.h"
#include "engine/core/object.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class HeroDoll : public eng::Node3D, public ISaveListener {
 public:
  // Seconds a wave lasts.
  static constexpr double WAVE_TIME = 1.6;

  explicit HeroDoll(std::string name = "HeroDoll");

  // Chosen before the doll enters the scene: "stand" or "sit" (any other text stands).
  std::string pose = "stand";
  // Join the save listeners and re-dress on outfit changes of the save.
  bool follow_save = true;

  // Dresses the doll: the catalogue's default outfit overwritten by the argument's entries
  // (text values only); only slots whose item changed are rebuilt.
  void apply_outfit(const eng::Dictionary& outfit);
  // Starts a wave of WAVE_TIME seconds (restarts a running one). A sitting doll never waves.
  void wave();
  // "equip", "load" and "reset" re-dress in the save's outfit (with follow_save); other
  // texts are ignored.
  void on_save_changed(std::string_view what) override;

  // The full outfit last applied (empty before the doll is ready).
  const eng::Dictionary& outfit() const { return _outfit; }
  bool is_sitting() const { return pose == "sit"; }
  // Seconds left of the running wave (0 when idle).
  double wave_left() const { return _wave_timer; }
  // The eyes are squeezed shut for a blink.
  bool is_blinking() const { return _blink_timer < BLINK_SHUT; }
  // Seconds the doll has animated.
  double time() const { return _time; }

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _exit_tree() override;
  void _process(double dt) override;

 private:
  static constexpr double BLINK_SHUT = 0.12;

  void _build_body();
  // A carabiner with its gate on a holder at `at`; returns the recoloured body part.
  static eng::MeshInstance3D* _add_carabiner(eng::Node3D* parent, const eng::Vector3& at, const eng::Color& gate);
  void _animate(double dt);
  // Places a limb part from a to b (centred, not stretched).
  static void _place_segment(eng::Node3D* part, const eng::Vector3& a, const eng::Vector3& b);

  eng::Dictionary _outfit;
  double _time = 0.0;
  double _blink_timer = 2.0;
  double _wave_timer = 0.0;
  eng::Pcg32 _rng{5};
  bool _built = false;

  // Nodes of the body, in this doll's subtree.
  eng::Handle<eng::Node3D> _spine;
  eng::Handle<eng::Node3D> _head;
  eng::Handle<eng::Node3D> _hat_slot;
  eng::Handle<eng::Node3D> _pack_slot;
  eng::Handle<eng::Node3D> _coil_holder;
  eng::Handle<eng::Node3D> _coil_slot;
  eng::Handle<eng::Node3D> _chalk_slot;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _eyes;
  std::array<eng::Handle<eng::MeshInstance3D>, 5> _jacket;  // torso, then upper arm and forearm per side
  std::array<eng::Handle<eng::MeshInstance3D>, 6> _carabiners;
  std::array<eng::Handle<eng::MeshInstance3D>, 10> _hand_parts;
  std::array<eng::Handle<eng::Node3D>, 2> _hands;
  std::array<eng::Handle<eng::Node3D>, 2> _cuffs;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _upper_arms;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _forearms;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _thighs;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _shins;
  std::array<eng::Handle<eng::MeshInstance3D>, 2> _boots;
  eng::Handle<eng::Node3D> _mug;
};

}  // namespace tez
