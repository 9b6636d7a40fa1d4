/*
 * Builds the rig's node tree from the root down, each node owned by its parent, and checks a given
 * rig against the same names and classes. The names are a contract: PlayerRoot looks its children
 * up by them when it becomes ready, so a rename has to be made there and in both functions here.
 */
#include "player/player_scene.h"

#include "engine/render/camera_3d.h"
#include "player/climber.h"
#include "player/belay_rope.h"
#include "player/climber_visual.h"
#include "player/climber_debug_draw.h"
#include "player/input/local_input_source.h"
#include "player/orbit_camera.h"
#include "player/spring_arm.h"

namespace tez {

std::unique_ptr<PlayerRoot> PlayerScene::instantiate(std::string name) {
  auto root = std::make_unique<PlayerRoot>(std::move(name));
  auto* climber = root->make_child<Climber>("Climber");
  climber->make_child<ClimberVisual>("Visual");
  root->make_child<LocalInputSource>("InputSource");
  auto* rig = root->make_child<OrbitCamera>("CameraRig");
  auto* pitch = rig->make_child<eng::Node3D>("Pitch");
  auto* arm = pitch->make_child<SpringArm>("SpringArm");
  // The camera must be a direct child of the arm, which slides its first Node3D child along its
  // own z axis.
  auto* camera = arm->make_child<eng::Camera3D>("Camera");
  camera->near = 0.05f;
  camera->far = 4000.0f;
  auto* debug = root->make_child<ClimberDebugDraw>("DebugDraw");
  debug->set_visible(false);
  root->make_child<BelayRope>("BelayRope");
  return root;
}

bool PlayerScene::has_expected_tree(const PlayerRoot& root) {
  // A cast of null yields null, so a missing node and one of the wrong class fail alike. "Pitch"
  // is tested for presence alone.
  return dynamic_cast<Climber*>(root.get_node("Climber")) &&
         dynamic_cast<ClimberVisual*>(root.get_node("Climber/Visual")) &&
         dynamic_cast<LocalInputSource*>(root.get_node("InputSource")) &&
         dynamic_cast<OrbitCamera*>(root.get_node("CameraRig")) && root.get_node("CameraRig/Pitch") &&
         dynamic_cast<SpringArm*>(root.get_node("CameraRig/Pitch/SpringArm")) &&
         dynamic_cast<eng::Camera3D*>(root.get_node("CameraRig/Pitch/SpringArm/Camera")) &&
         dynamic_cast<ClimberDebugDraw*>(root.get_node("DebugDraw")) &&
         dynamic_cast<BelayRope*>(root.get_node("BelayRope"));
}

}  // namespace tez
