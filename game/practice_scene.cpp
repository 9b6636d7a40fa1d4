/*
 * Puts together a small fixed climbing scene under a given node and hands back pointers to the
 * parts callers need. The services are set up by a separate call, because the scene itself adds
 * none. Geometry and holds come first, then the rings, the sign and finally the player rig. The
 * new nodes belong to the tree, so the returned pointers own nothing.
 */
#include "game/practice_scene.h"

#include <array>

#include "core/juice.h"
#include "engine/core/pcg32.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/input/default_bindings.h"
#include "player/player_scene.h"
#include "world/belay_ring.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

constexpr Color GROUND{0.42f, 0.55f, 0.32f, 1.0f};
constexpr Color ROCK{0.56f, 0.52f, 0.48f, 1.0f};
constexpr Color LEDGE_ROCK{0.5f, 0.46f, 0.44f, 1.0f};
constexpr Color BEAM_WOOD{0.55f, 0.36f, 0.2f, 1.0f};
// A fixed seed gives the hold builder the same random sequence on each build.
constexpr std::uint64_t HOLD_SEED = 20260101;

struct HoldColor {
  Hold::Kind kind;
  Color color;
};
// The grid cycles through this table in order, and the ledge holds take their colour from entry 0,
// so JUG has to stay first.
constexpr std::array<HoldColor, 5> HOLD_KINDS = {{
    {Hold::Kind::JUG, {0.95f, 0.75f, 0.2f, 1.0f}},
    {Hold::Kind::CRIMP, {0.3f, 0.65f, 0.95f, 1.0f}},
    {Hold::Kind::KNOB, {0.45f, 0.85f, 0.4f, 1.0f}},
    {Hold::Kind::LIP, {0.9f, 0.4f, 0.75f, 1.0f}},
    {Hold::Kind::SLOPER, {0.9f, 0.9f, 0.82f, 1.0f}},
}};

}  // namespace

void PracticeScene::install_services(eng::SceneTree& tree) {
  if (!tree.service<eng::PhysicsWorld>()) tree.add_service(std::make_unique<eng::PhysicsWorld>());
  // An input map that already holds an action is left as it is.
  if (auto* input = tree.service<eng::Input>(); input && input->map().actions().empty())
    input->set_map(default_bindings());
}

PracticeScene::Built PracticeScene::build(eng::Node* parent) {
  Built out;
  auto* root = parent->make_child<eng::Node3D>("Practice");
  out.root = root;
  // The renderer can be looked up only through a tree; under a detached parent the environment
  // stays untouched.
  if (root->is_inside_tree()) {
    if (auto* renderer = root->tree()->service<eng::Renderer>()) {
      eng::Environment& env = renderer->environment();
      env.background = eng::Environment::Background::SKY;
      env.fog_enabled = false;
    }
  }
  auto* sun = root->make_child<eng::DirectionalLight3D>("Sun");
  sun->look_at(Vector3(-0.4f, -0.8f, -0.6f));
  sun->shadow_enabled = true;
  root->make_child<Juice>("Juice");

  // Ground, the wall (face z = 0, 10 m wide, 8 m high) and a block with a ledge to its right.
  WorldKit::solid_box(root, Vector3(40.0f, 1.0f, 40.0f), WorldKit::xf(Vector3(0.0f, -0.5f, 0.0f)), GROUND);
  // Half the 1.2 m depth behind z = 0 puts the front face exactly on that plane, where the holds
  // are placed.
  WorldKit::solid_box(root, Vector3(10.0f, 8.0f, 1.2f), WorldKit::xf(Vector3(0.0f, 4.0f, -0.6f)), ROCK,
                      WorldKit::OUTLINE_PROP);
  WorldKit::solid_box(root, Vector3(3.0f, 2.2f, 2.6f), WorldKit::xf(Vector3(6.6f, 1.1f, -1.3f)), LEDGE_ROCK,
                      WorldKit::OUTLINE_PROP);

  // Holds of every kind in staggered rows up the wall, and a beam to hang from.
  eng::Pcg32 rng(HOLD_SEED);
  auto* holds = root->make_child<eng::Node3D>("Holds");
  const Vector3 out_of_wall(0.0f, 0.0f, 1.0f);
  int n = 0;
  for (int row = 0; row < 12; ++row) {
    const float y = 0.7f + 0.55f * static_cast<float>(row);
    // Odd rows move by half the 0.9 m spacing, so their holds sit between those of the rows above
    // and below.
    const float shift = row % 2 == 0 ? 0.0f : 0.45f;
    for (int col = 0; col < 7; ++col) {
      const float x = -3.2f + shift + 0.9f * static_cast<float>(col);
      // The counter runs on across rows: with 7 columns and 5 kinds, row 1 starts at 7 % 5 = 2, a
      // KNOB.
      const HoldColor& k = HOLD_KINDS[static_cast<std::size_t>(n++) % HOLD_KINDS.size()];
      WorldKit::hold(holds, k.kind, Vector3(x, y, 0.0f), out_of_wall, k.color, rng);
    }
  }
  WorldKit::beam(holds, Vector3(-4.6f, 3.3f, 0.35f), Vector3(-3.6f, 3.3f, 0.35f), 0.06f, BEAM_WOOD);
  // Holds under the ledge's lip for hanging before the mantle.
  for (float x : {5.9f, 6.6f, 7.3f})
    WorldKit::hold(holds, Hold::Kind::JUG, Vector3(x, 1.75f, 0.0f), out_of_wall, HOLD_KINDS[0].color, rng);

  // Two rings, the upper one within a clip radius of a climber hanging from the mid rows.
  auto* low = root->make_child<BelayRing>("LowRing");
  low->ring_name = "Нижнее кольцо";
  low->set_position(Vector3(-0.2f, 2.3f, 0.0f));
  low->spawn_point = Vector3(-0.2f, 1.0f, 1.4f);
  out.low_ring = low;
  auto* high = root->make_child<BelayRing>("HighRing");
  high->ring_name = "Верхнее кольцо";
  high->set_position(Vector3(0.25f, 5.2f, 0.0f));
  high->spawn_point = Vector3(0.25f, 1.0f, 1.4f);
  out.high_ring = high;

  // A board wide enough for the title at the label size.
  WorldKit::sign_post(root, Vector3(-2.6f, 0.0f, 3.2f), 20.0f, "Тренировочная стена", eng::Vector2(2.6f, 0.8f));

  // The climber is placed before the rig joins the scene, since Climber::_ready takes its position
  // then as the first respawn and camp point.
  std::unique_ptr<PlayerRoot> player = PlayerScene::instantiate("Player");
  player->get_node_as<Climber>("Climber")->set_position(START);
  out.player = root->add_child(std::move(player));
  return out;
}

}  // namespace tez
