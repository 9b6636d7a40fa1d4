// The hand-placed start area at the foot of the mountain: the tutorial stations (the boulder,
// the bars over the stream, the prospectors' deck, the cliff and its roof, the first shelf),
// the training bars and the practice area beside the path, the base camp, the mine entrance
// and the scaffold. Each station is one builder the world node calls in its build order; the
// boulder, deck and cliff draw hold rolls and planks from the main stream, the practice area
// its slopers from the second. Climbable stations go under "Route_FirstAscent", scenery and
// every sign post under "Decor".
#pragma once

#include "engine/core/transform3d.h"
#include "engine/scene/node3d.h"
#include "world/hold.h"

namespace tez {

class LevelBuilder;

class StartArea {
 public:
  explicit StartArea(LevelBuilder& world) : _w(world) {}

  // Under the base camp's spawn: the checkpoint "Базовый лагерь" stands here, 4 x 2.5 x 4.
  static constexpr eng::Vector3 BASE_CHECKPOINT{0.0f, 0.0f, 20.0f};
  // The deck's top and its x edges; the gate in its +x railing runs between these z.
  static constexpr float DECK_TOP = 3.6f;
  static constexpr float DECK_HALF_WIDTH = 4.0f;
  static constexpr float DECK_FRONT_Z = -3.0f;
  static constexpr float GATE_FRONT_Z = -4.8f;
  static constexpr float GATE_BACK_Z = -7.2f;
  // The mine's rails run out from the cliff along z; no ramp support stands on them.
  static constexpr float MINE_X = 9.0f;
  static constexpr float TRACK_HALF_WIDTH = 0.65f;  // the sleepers' half length

  // Station 1: the boulder, its holds, lip, ramp and sign, and the base camp's checkpoint
  // (kept in the world's base_checkpoint). 84 + 5 main-stream draws.
  void boulder();
  // Station 2: six solid bars over the stream on their frame.
  void bars();
  // The prospectors' deck at 3.6 m with railings, walk-up ramp, checkpoint and lamp; one
  // main-stream draw per plank (17).
  void deck();
  // Station 3: the holds of tier 0's front face, the roof and the first shelf's rim; one
  // main-stream draw per hold (14).
  void cliff_and_roof();
  // The checkpoint "Первая полка" and its sign.
  void first_shelf();
  // Two metal bars left of the path near the camp.
  void training_bars();
  // Tent, the base campfire (kept in the world's base_fire, joined to the base checkpoint),
  // benches, crates, barrel and the camp's sign.
  void base_camp();
  // The boarded-up mine entrance right of the deck and the scaffold left of it.
  void mine_and_scaffold();
  // The first belay ring, beside the cliff's wall holds (after the second stream is seeded).
  void cliff_ring();
  // The sloper boulder and the wet log; one second-stream draw per sloper (3).
  void practice();

  // A deck railing from a to b: a collider box 0.12 wide and 1 m high standing on the line is
  // what stops a climber; the top rail and the posts are meshes.
  static void _railing(eng::Node* parent, const eng::Vector3& a, const eng::Vector3& b);
  // A lip from a to b: a yellow beam of radius 0.07 that can be gripped but not stood on.
  static Hold* _lip(eng::Node* parent, const eng::Vector3& a, const eng::Vector3& b);
  // A camera zone of that size centred there, pulling the camera back by extra metres.
  // Marks every mesh below node static, as nothing built here ever moves; camp fires and belay
  // rings keep their own, which animate.
  static void _settle(eng::Node* node);
  static void _camera_zone(eng::Node* parent, const eng::Vector3& center, const eng::Vector3& size, float extra);

 private:
  eng::Node3D* _station(const char* name);
  void _ramp_support(eng::Node* parent, float x);

  LevelBuilder& _w;
};

}  // namespace tez
