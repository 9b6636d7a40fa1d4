// Checkpoints: which bodies they answer, where their box stands, the respawn point they give
// in each difficulty, a repeated entry, and the camp and flag of a camp checkpoint.
#include "world/checkpoint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/toon.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"
#include "tests/world/camp_fixture.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test adds checkpoints to the scene, lets a tick pass with nobody in their boxes, then
// brings a body in and reads what changed on the climber, the fire, the flag and the recorders.
// HERE and AWAY lie 20 m apart along z, so a climber sent to AWAY is well clear of a checkpoint at
// HERE and its next arrival counts as a new entry.
const eng::Vector3 HERE{0.0f, 0.0f, -10.0f};
const eng::Vector3 AWAY{0.0f, 1.0f, 10.0f};

class CheckpointTest : public test::CampFixture {
 protected:
  // The fields and the position are set before add_child hands ownership to the scene; the
  // returned pointer is only borrowed from it.
  Checkpoint* add_checkpoint(const std::string& title, const eng::Vector3& at = HERE) {
    auto cp = std::make_unique<Checkpoint>();
    cp->checkpoint_name = title;
    cp->spawn_yaw = 1.0f;
    cp->set_position(at);
    return scene.root()->add_child(std::move(cp));
  }
  // The checkpoint's first step passes with the climber away from it.
  void settle() {
    spawn(AWAY);
    root->use_local_input = false;
    climber->checkpoint_reached.connect([this](std::string t) { reached.push_back(t); });
    scene.ticks(1);
  }
  // A tick that takes the difficulty from its frame, then one that moves the climber there
  // (a teleport's step keeps the difficulty it had).
  void go(const eng::Vector3& to, bool hard = false) {
    // The order matters: the frame's difficulty has to be taken by a full tick before the
    // teleport, or the entry would be judged by the previous one.
    ClimbInputFrame f;
    f.hard = hard;
    climber->push_input(f);
    scene.ticks(1);
    climber->teleport(to, 0.0f);
    scene.ticks(1);
  }
  std::vector<std::string> reached;
};

TEST_F(CheckpointTest, OnlyClimbersArrivePuppetsIncluded) {
  struct Case {
    const char* name;
    int kind;  // 0 a plain body on the climber's layer, 1 a climber, 2 a co-op puppet
    bool arrives;
  };
  const Case cases[] = {{"plain body", 0, false}, {"climber", 1, true}, {"puppet", 2, true}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const eng::Vector3 at(x, 0.0f, -10.0f);
    x += 10.0f;
    // x has already been advanced here, so the ids run t3, t4, t5, while the checkpoints stand at
    // x = 0, 10 and 20, too far apart for one row's body to reach another's box.
    Campfire* fire = add_fire("t" + std::to_string(2 + static_cast<int>(x / 10.0f)), at + eng::Vector3(2, 0, 0));
    Checkpoint* cp = add_checkpoint("Лагерь «" + fire->camp_id + "»", at);
    cp->campfire = eng::Handle<Campfire>(fire);
    auto* flag = WorldKit::add_mesh(scene.root(), WorldKit::box(eng::Vector3(0.5f)), eng::Transform3D(), eng::Color(0.7f, 0.7f, 0.72f));
    cp->flag_mesh = eng::Handle<eng::MeshInstance3D>(flag);
    // Taken before any tick, as the plain body's row must find this same material still on the
    // flag.
    const auto grey = flag->material();
    scene.ticks(1);
    if (c.kind == 0) {
      auto body = std::make_unique<eng::RigidBody>();
      body->set_collision_layer(PhysLayers::PLAYER);
      // Without gravity the body stays 0.7 above the origin, inside the box, for both ticks.
      body->set_gravity_scale(0.0f);
      body->make_child<eng::CollisionShape>("Shape", eng::Shape::sphere(0.3f));
      body->set_position(at + eng::Vector3(0.0f, 0.7f, 0.0f));
      scene.root()->add_child(std::move(body));
    } else {
      auto made = std::make_unique<Climber>();
      made->config.gravity_scale = 0.0f;
      made->is_primary = false;
      made->puppet = c.kind == 2;
      // The target equals the starting position, so a puppet has nowhere else to be drawn to.
      made->net_target = at + eng::Vector3(0.0f, 0.7f, 0.0f);
      made->set_position(made->net_target);
      scene.root()->add_child(std::move(made));
    }
    scene.ticks(2);
    EXPECT_EQ(fire->lit, c.arrives);
    EXPECT_EQ(SaveGame::last_camp, c.arrives ? fire->camp_id : "base");
    EXPECT_EQ(flag->material(), c.arrives ? Toon::material(Checkpoint::C_FLAG_REACHED, 0.015f) : grey);
    // Forgets the camp this row may have saved, so that the next one doesn't start with it.
    SaveGame::reset_memory();
  }
}

TEST_F(CheckpointTest, TheBoxStandsOnTheOrigin) {
  Checkpoint* cp = add_checkpoint("Настил старателей");
  settle();
  struct Case {
    float centre_height;  // of the climber's capsule (1.2 m tall), above the checkpoint
    bool inside;
  };
  // The capsule reaches 0.6 m either way from its centre. At -0.8 its top is at -0.2, under the
  // box; at 3.3 its foot is at 2.7, over the 2.5 m top; at 2.9 the foot is at 2.3 and still
  // inside.
  for (const Case& c : {Case{-0.8f, false}, Case{0.7f, true}, Case{2.5f + 0.8f, false}, Case{2.5f + 0.4f, true}}) {
    SCOPED_TRACE(c.centre_height);
    go(AWAY);
    go(HERE + eng::Vector3(0.0f, c.centre_height, 0.0f));
    EXPECT_EQ(cp->overlaps(climber), c.inside);
  }
}

TEST_F(CheckpointTest, RespawnMovesEveryTimeButTheTitleIsAnnouncedOnceAndHardKeepsOnlyCampTitles) {
  struct Case {
    const char* title;
    bool hard;
    bool moves;
  };
  // On hard the plain ledge title leaves the respawn point alone, while the camp, summit and base
  // camp titles move it.
  const Case cases[] = {
      {"Первая полка", false, true},
      {"Настил старателей", true, false},
      {"Лагерь «Шаткий приют»", true, true},
      {"Вершина · Обсерватория", true, true},
      {"Базовый лагерь", true, true},
  };
  settle();
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::fmt("%s hard=%d", c.title, c.hard ? 1 : 0));
    const eng::Vector3 at(x, 0.0f, -10.0f);
    x += 8.0f;
    Checkpoint* cp = add_checkpoint(c.title, at);
    go(AWAY, c.hard);  // the checkpoint's first step
    reached.clear();
    for (int entry = 0; entry < 2; ++entry) {
      // A point no checkpoint here would give, so an untouched respawn shows up on either entry,
      // the second included.
      climber->respawn_position = eng::Vector3(99.0f);
      go(at + eng::Vector3(0.0f, 0.7f, 0.0f), c.hard);
      ASSERT_TRUE(cp->overlaps(climber));
      EXPECT_EQ(climber->respawn_position, c.moves ? at + eng::Vector3(0.0f, 0.7f, 0.0f) : eng::Vector3(99.0f));
      if (c.moves) {
        EXPECT_FLOAT_EQ(climber->respawn_yaw, 1.0f);
      }
      go(AWAY, c.hard);
    }
    // One title after two entries, also in the row where the respawn point never moved.
    EXPECT_THAT(reached, ElementsAre(c.title));
  }
}

TEST_F(CheckpointTest, ACampCheckpointSetsTheCampAfterTheCheckpointAndTwoMayShareOneFire) {
  Campfire* fire = add_fire("v2a", HERE + eng::Vector3(3, 0, 0));
  Checkpoint* landing = add_checkpoint("Лагерь «Тросовая полка»", HERE);
  Checkpoint* camp = add_checkpoint("Лагерь «Тросовая полка»", HERE + eng::Vector3(12, 0, 0));
  // One fire behind two checkpoints 12 m apart that also share a title.
  landing->campfire = camp->campfire = eng::Handle<Campfire>(fire);
  settle();
  go(HERE + eng::Vector3(0.0f, 0.7f, 0.0f));
  EXPECT_TRUE(fire->lit);
  // The fire's own spawn point, not the spot 0.7 above the checkpoint: the camp has the last word.
  EXPECT_EQ(climber->respawn_position, fire->spawn_point);
  EXPECT_EQ(climber->camp_title, "Лагерь «v2a»");
  go(HERE + eng::Vector3(12.0f, 0.7f, 0.0f));
  EXPECT_EQ(climber->respawn_position, fire->spawn_point);
  EXPECT_THAT(reached, ElementsAre("Лагерь «Тросовая полка»"));
  EXPECT_THAT(ignited, ElementsAre("v2a"));
  // Both visits save, though the fire is lit and announced only on the first.
  EXPECT_THAT(recorder->saves, ElementsAre("camps", "camps"));
  EXPECT_THAT(recorder->camp_lit, ElementsAre("v2a"));
}

}  // namespace
}  // namespace tez
