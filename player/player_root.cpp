/*
 * Looks up the rig's children by name once ready, keeps them in handles and links climber, rope,
 * camera, input source and overlay to one another. From then on each physics tick passes one
 * sampled frame to the climber, and an unhandled input event can toggle the overlay. A child that
 * is absent or of another class leaves an empty handle, which is tested before it is followed.
 */
#include "player/player_root.h"

#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/belay_rope.h"
#include "player/climber_debug_draw.h"
#include "player/input/local_input_source.h"
#include "player/orbit_camera.h"

namespace tez {

PlayerRoot::PlayerRoot(std::string name) : eng::Node3D(std::move(name)) {}

void PlayerRoot::_ready() {
  climber = dynamic_cast<Climber*>(find_child("Climber"));
  input_source = dynamic_cast<LocalInputSource*>(find_child("InputSource"));
  camera_rig = dynamic_cast<OrbitCamera*>(find_child("CameraRig"));
  debug_draw = dynamic_cast<ClimberDebugDraw*>(find_child("DebugDraw"));
  belay_rope = dynamic_cast<BelayRope*>(find_child("BelayRope"));
  Climber* c = climber.get();
  if (BelayRope* rope = belay_rope.get()) {
    rope->climber = c;
    // The link runs both ways, so rope and climber can each reach the other.
    if (c) c->tether = rope;
  }
  if (OrbitCamera* rig = camera_rig.get()) rig->set_target(c);
  if (LocalInputSource* src = input_source.get()) src->setup(c, camera_rig.get());
  if (ClimberDebugDraw* dd = debug_draw.get()) dd->climber = c;
  if (c && camera_rig) {
    // The body moves to the respawn point at its next step: snap there rather than to the
    // place it left.
    const eng::Handle<OrbitCamera> rig = camera_rig;
    const eng::Handle<Climber> who = climber;
    // The callback captures handles instead of raw pointers: a camera or climber freed before a
    // respawn then reads as null and is skipped.
    c->respawned.connect(this, [rig, who] {
      OrbitCamera* r = rig.get();
      Climber* climber_now = who.get();
      if (r && climber_now) r->snap_to(climber_now->respawn_position);
    });
  }
  set_physics_process(true);
  set_process_unhandled_input(true);
}

void PlayerRoot::_physics_process(double) {
  if (!use_local_input) return;
  LocalInputSource* src = input_source.get();
  Climber* c = climber.get();
  if (!src || !c) return;
  c->push_input(src->sample());
}

bool PlayerRoot::_unhandled_input(const eng::InputEvent& event) {
  const auto* input = tree()->service<eng::Input>();
  if (!input || !input->event_is_action_pressed(event, "toggle_debug")) return false;
  if (ClimberDebugDraw* dd = debug_draw.get()) dd->set_visible(!dd->is_visible());
  // False even after a toggle, so the result never tells the caller that the event was used.
  return false;
}

}  // namespace tez
