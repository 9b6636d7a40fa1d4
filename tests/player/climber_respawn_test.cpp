// Where the climber comes back: checkpoints with the hard-difficulty rule on titles, camps and
// warps; the gear modifiers of its outfit; the camera zones it is in; the nearest interactable.
#include <gtest/gtest.h>

#include "climber_fixture.h"
#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "player/i_interactable.h"
#include "player/i_outfit_wearer.h"
#include "world/camera_zone.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kEps = 1e-3f;

// A usable object at a position.
class Post : public eng::Node3D, public IInteractable {
 public:
  Post(std::string kind, float radius, bool local_only)
      : eng::Node3D("Post"), kind(std::move(kind)), radius(radius), local(local_only) {
    add_to_group("interactables");
  }
  float interact_radius() const override { return radius; }
  bool can_interact(const Climber&) const override { return true; }
  bool is_local_only() const override { return local; }
  Vector3 get_interact_point() const override { return global_position(); }
  std::string get_interact_hint() const override { return kind; }
  std::string interact(Climber&) override { return kind; }
  std::string kind;
  float radius;
  bool local;
};

// The drawn figure: records the outfits it is dressed in.
class Figure : public eng::Node3D, public IOutfitWearer {
 public:
  Figure() : eng::Node3D("Visual") {}
  void apply_outfit(const eng::Dictionary& outfit) override { outfits.push_back(outfit); }
  std::vector<eng::Dictionary> outfits;
};

// A belay rope that hears save notices.
class ListeningRope : public eng::Node, public ISaveListener {
 public:
  ListeningRope() : eng::Node("BelayRope") {}
  void on_save_changed(std::string_view what) override { heard.emplace_back(what); }
  std::vector<std::string> heard;
};

class ClimberRespawnTest : public ClimberFixture {
 protected:
  void SetUp() override { SaveGame::reset_memory(); }
  void TearDown() override { SaveGame::reset_memory(); }
};

TEST_F(ClimberRespawnTest, HardDifficultyMovesTheRespawnPointOnlyForCampsTheSummitAndTheBase) {
  struct Case {
    bool hard;
    const char* title;
    bool moves;
  };
  const Case cases[] = {
      {true, "Кольцо у колонны 2.3", false},
      {true, "Лагерь «Перевал»", true},
      {true, "Вершина", true},
      {true, "Базовый лагерь", true},
      {true, "Уступ у водопада", false},
      {true, "Старый Лагерь", false},  // the word must begin the title
      {false, "Кольцо у колонны 2.3", true},
      {false, "Уступ у водопада", true},
  };
  for (const Case& k : cases) {
    PhysicsScene fresh;
    Climber* c = add_climber(fresh.root(), Vector3(0, 1, 0));
    std::vector<std::string> reached;
    c->checkpoint_reached.connect([&](std::string t) { reached.push_back(t); });
    ClimbInputFrame f;
    f.hard = k.hard;
    c->push_input(f);
    fresh.ticks(1);
    ASSERT_EQ(c->hard_active, k.hard);
    c->set_checkpoint(Vector3(4, 5, 6), 1.5f, k.title);
    EXPECT_EQ(c->respawn_position, k.moves ? Vector3(4, 5, 6) : Vector3(0, 1, 0)) << k.title;
    EXPECT_FLOAT_EQ(c->respawn_yaw, k.moves ? 1.5f : 0.0f) << k.title;
    // The title counts in every difficulty, once.
    c->set_checkpoint(Vector3(7, 8, 9), 0.5f, k.title);
    EXPECT_THAT(reached, ElementsAre(k.title));
    EXPECT_EQ(c->checkpoint_name, k.title);
  }
}

TEST_F(ClimberRespawnTest, CampsMoveTheRespawnPointInEveryDifficulty) {
  Climber* c = spawn(Vector3(0, 1, 0));
  c->hard_active = true;
  c->set_camp(Vector3(10, 2, 3), 0.7f, "Лагерь «Мельница»");
  EXPECT_EQ(c->camp_title, "Лагерь «Мельница»");
  EXPECT_EQ(c->camp_position, Vector3(10, 2, 3));
  EXPECT_FLOAT_EQ(c->camp_yaw, 0.7f);
  EXPECT_EQ(c->respawn_position, Vector3(10, 2, 3));
  EXPECT_FLOAT_EQ(c->respawn_yaw, 0.7f);
  EXPECT_THAT(take_events(), IsEmpty());
}

TEST_F(ClimberRespawnTest, AWarpTeleportsToTheCampWhichTheNextRespawnReturnsTo) {
  Climber* c = spawn(Vector3(0, 1, 0));
  scene.ticks(1);
  c->hands[Climber::LEFT].strength = 12.0f;
  c->hands[Climber::LEFT].tired = true;
  c->hands[Climber::RIGHT].tired = true;
  c->exhausted = true;
  take_events();

  c->warp_to(Vector3(20, 3, -5), 2.0f, "Лагерь «Перевал»");
  EXPECT_THAT(take_events(), ElementsAre("teleported", "exhausted_changed 0"));
  EXPECT_TRUE(c->is_teleporting());
  EXPECT_FLOAT_EQ(c->facing_yaw, 2.0f);
  EXPECT_EQ(c->checkpoint_name, "Лагерь «Перевал»");
  EXPECT_EQ(c->camp_title, "Лагерь «Перевал»");
  EXPECT_FLOAT_EQ(c->hands[Climber::LEFT].strength, 100.0f);
  EXPECT_FALSE(c->hands[Climber::RIGHT].tired);
  EXPECT_FLOAT_EQ(c->stamina, 100.0f);
  scene.ticks(1);
  EXPECT_VEC_NEAR(c->global_position(), Vector3(20, 3, -5), kEps);

  // The same title later fires nothing; a respawn from elsewhere comes back to the camp.
  c->set_checkpoint(Vector3(25, 3, -5), 0.0f, "Лагерь «Перевал»");
  EXPECT_THAT(take_events(), IsEmpty());
  c->respawn_position = Vector3(20, 3, -5);
  c->teleport(Vector3(0, 9, 0), 0.0f);
  scene.ticks(1);
  take_events();
  c->respawn();
  EXPECT_THAT(take_events(), ElementsAre("teleported", "respawned"));
  scene.ticks(1);
  EXPECT_VEC_NEAR(c->global_position(), Vector3(20, 3, -5), kEps);
}

TEST_F(ClimberRespawnTest, GearModifiersStartFromTheBaseValuesAndNeverCompound) {
  Climber* c = spawn();
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 45.0f);
  const eng::Dictionary gold{{"rope_max_length", 70.0}, {"clip_radius", 2.3}};
  c->apply_gear(gold);
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 70.0f);
  EXPECT_FLOAT_EQ(c->config.clip_radius, 2.3f);
  c->apply_gear(eng::Dictionary{});
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 45.0f);
  EXPECT_FLOAT_EQ(c->config.clip_radius, 1.5f);

  const eng::Dictionary big_chalk{{"chalk_duration", 1.7}, {"chalk_time", 0.75}, {"walk_speed", 3.0}};
  c->apply_gear(big_chalk);
  c->apply_gear(big_chalk);
  EXPECT_FLOAT_EQ(c->config.chalk_duration, 59.5f);
  EXPECT_FLOAT_EQ(c->config.chalk_time, 0.55f * 0.75f);
  // Keys other than the seven gear keys are ignored, and so is a value that is no number.
  EXPECT_FLOAT_EQ(c->config.walk_speed, 4.2f);
  c->apply_gear(eng::Dictionary{{"wet_slide", "lots"}, {"wet_slip_rate", 2.0}});
  EXPECT_FLOAT_EQ(c->config.wet_slide, 0.06f);
  EXPECT_FLOAT_EQ(c->config.wet_slip_rate, 0.44f);
  EXPECT_FLOAT_EQ(c->config.chalk_duration, 35.0f);
}

TEST_F(ClimberRespawnTest, TheSavedOutfitDressesTheClimberUnlessItHasItsOwn) {
  ASSERT_TRUE(SaveGame::unlock("rope_gold"));
  ASSERT_TRUE(SaveGame::equip("rope_gold"));
  Climber* c = spawn();
  // The gear of the saved outfit is applied when the climber is ready.
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 70.0f);

  ASSERT_TRUE(SaveGame::equip("rope_std"));
  c->on_save_changed("found");
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 70.0f);
  c->on_save_changed("equip");
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 45.0f);

  // Its own outfit: gear, the figure and the rope follow it, and saved changes are ignored.
  auto* figure = c->make_child<Figure>();
  auto* rope = scene.root()->make_child<ListeningRope>();
  c->tether = eng::Handle<eng::Node>(rope);
  eng::Dictionary own = SaveGame::equipped;
  own.set("rope", "rope_gold");
  c->set_outfit_override(own);
  EXPECT_EQ(c->get_outfit(), own);
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 70.0f);
  ASSERT_EQ(figure->outfits.size(), 1u);
  EXPECT_EQ(figure->outfits[0], own);
  EXPECT_THAT(rope->heard, ElementsAre("equip"));
  SaveGame::equip("rope_std");
  c->on_save_changed("equip");
  c->on_save_changed("reset");
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 70.0f);

  // An empty outfit returns to the saved one.
  c->set_outfit_override(eng::Dictionary{});
  EXPECT_EQ(c->get_outfit(), SaveGame::equipped);
  EXPECT_FLOAT_EQ(c->config.rope_max_length, 45.0f);
}

TEST_F(ClimberRespawnTest, CameraZonesCombineByTheirLargestExtra) {
  Climber* c = spawn();
  eng::Node small("Small"), large("Large"), odd("Odd");
  c->add_camera_zone(small, 1.5f);
  c->add_camera_zone(large, 3.0f);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 3.0f);
  c->remove_camera_zone(large);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 1.5f);
  c->remove_camera_zone(small);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 0.0f);
  c->add_camera_zone(odd, -2.0f);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 0.0f);
  // Entering the same zone twice keeps one entry.
  c->add_camera_zone(small, 1.5f);
  c->add_camera_zone(small, 1.5f);
  c->remove_camera_zone(small);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 0.0f);
}

TEST_F(ClimberRespawnTest, RealCameraZonesTellTheClimberAsItMoves) {
  // The size is read when the zone is ready, so it is set before the zone enters.
  const auto zone = [&](const Vector3& at, float size, float extra) {
    auto z = std::make_unique<CameraZone>();
    z->extra_distance = extra;
    z->size = Vector3(size);
    z->set_position(at);
    scene.root()->add_child(std::move(z));
  };
  zone(Vector3(0, 0, 0), 10.0f, 1.5f);
  zone(Vector3(3, 0, 0), 4.0f, 3.0f);
  Climber* c = spawn(Vector3(-3, 0, 0));
  scene.ticks(2);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 1.5f);
  c->teleport(Vector3(3, 0, 0), 0.0f);
  scene.ticks(2);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 3.0f);
  c->teleport(Vector3(30, 0, 0), 0.0f);
  scene.ticks(2);
  EXPECT_FLOAT_EQ(c->camera_extra_distance, 0.0f);
}

TEST_F(ClimberRespawnTest, TheNearestUsableInteractableWinsAndTiesKeepTheFirst) {
  Climber* c = spawn(Vector3(0, 1, 0));
  auto* first = scene.root()->make_child<Post>("first", 2.0f, false);
  first->set_position(Vector3(1, 1, 0));
  auto* tie = scene.root()->make_child<Post>("tie", 2.0f, false);
  tie->set_position(Vector3(-1, 1, 0));
  EXPECT_EQ(c->find_interactable(), static_cast<IInteractable*>(first));
  // Nearer, but the distance must be below its own radius.
  auto* small = scene.root()->make_child<Post>("small", 0.5f, false);
  small->set_position(Vector3(0, 1, 0.6f));
  EXPECT_EQ(c->find_interactable(), static_cast<IInteractable*>(first));
  auto* near = scene.root()->make_child<Post>("near", 0.9f, false);
  near->set_position(Vector3(0, 1, 0.8f));
  EXPECT_EQ(c->find_interactable(), static_cast<IInteractable*>(near));
  // A local-only object is never found for a climber of another machine.
  auto* fire = scene.root()->make_child<Post>("campfire", 2.0f, true);
  fire->set_position(Vector3(0, 1, 0.1f));
  EXPECT_EQ(c->find_interactable(), static_cast<IInteractable*>(fire));
  Climber* remote = spawn(Vector3(0, 1, 0), 0.0f, false);
  EXPECT_EQ(remote->find_interactable(), static_cast<IInteractable*>(near));
  // Out of the tree: nothing.
  std::unique_ptr<eng::Node> out = scene.root()->remove_child(c);
  EXPECT_EQ(static_cast<Climber*>(out.get())->find_interactable(), nullptr);
}

}  // namespace
}  // namespace tez::test
