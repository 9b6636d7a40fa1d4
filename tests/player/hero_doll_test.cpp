// The menu doll: dressing from the save and following it, partial outfits, the idle's blink
// and wave timers, the sitting pose.
#include "player/hero_doll.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "core/toon.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "player/outfit_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

// Below the doll's limit of 0.1 s for a frame, so each step moves its clock by the full amount.
constexpr double kStep = 0.05;

class HeroDollTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a TEZ_ASSET_ROOT that is already set in the environment; the source
  // tree is only the fallback.
  static void SetUpTestSuite() { ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0); }
  // The save is shared static state. Resetting it before and after each test keeps unlocked and
  // worn items from reaching the next one.
  void SetUp() override {
    SaveGame::reset_for_tests();
    SaveGame::ensure();
  }
  void TearDown() override { SaveGame::reset_for_tests(); }

  // Pose and follow_save are set before the doll joins the tree, so they are in place when it
  // enters. The tree then owns the doll and the returned pointer is only borrowed.
  HeroDoll* add_doll(const std::string& pose = "stand", bool follow = true) {
    auto doll = std::make_unique<HeroDoll>();
    doll->pose = pose;
    doll->follow_save = follow;
    return tree.root()->add_child(std::move(doll));
  }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest frame. In doubles 0.15 / 0.05 comes out just under 3, and a
    // bare cast would run only 2 frames.
    const int frames = static_cast<int>(seconds / kStep + 0.5);
    for (int i = 0; i < frames; ++i) tree.frame(kStep);
  }
  // Changes the save without telling any doll: a test must call SaveGame::notify itself, or wear
  // the item before adding the doll. A failed ASSERT_TRUE leaves only this helper, not the calling
  // test.
  static void wear(std::string_view item) {
    SaveGame::unlock(item);
    ASSERT_TRUE(SaveGame::equip(item));
  }

  eng::SceneTree tree;
};

// Gives null when the name is not found or the node is not a Node3D.
eng::Node3D* node(HeroDoll* doll, std::string_view name) {
  return dynamic_cast<eng::Node3D*>(doll->find_descendant(name));
}

// Gives null for an empty slot as well as for a first child that is not a mesh.
const eng::MeshInstance3D* first_part(const eng::Node* slot) {
  return slot->child_count() ? dynamic_cast<const eng::MeshInstance3D*>(slot->child(0)) : nullptr;
}

Color albedo(const eng::MeshInstance3D* mi) { return mi->material()->param_color("albedo"); }

std::string text(const eng::Dictionary& d, std::string_view key) { return d.value(key).as_string(); }

// --- dressing ------------------------------------------------------------------------------

TEST_F(HeroDollTest, StartsInTheSavedOutfitAndBuildsEverySlot) {
  // Worn before the doll exists, so the outfit must come from the save on entering the tree, with
  // no notification involved.
  wear("hat_frog");
  wear("jacket_mint");
  HeroDoll* doll = add_doll();
  EXPECT_EQ(text(doll->outfit(), "hat"), "hat_frog");
  EXPECT_EQ(text(doll->outfit(), "jacket"), "jacket_mint");
  EXPECT_EQ(text(doll->outfit(), "pack"), "pack_hiker");
  // The outfit names six slots although only two items were put on; the others carry their
  // defaults.
  EXPECT_EQ(doll->outfit().size(), 6u);
  EXPECT_EQ(node(doll, "Hat")->child_count(), 9u) << "frog hat";
  EXPECT_EQ(node(doll, "Pack")->child_count(), 7u);
  EXPECT_EQ(node(doll, "CuffL")->child_count(), 1u);
  EXPECT_EQ(node(doll, "CuffR")->child_count(), 1u);
  EXPECT_EQ(node(doll, "Chalk")->child_count(), 5u);
  EXPECT_EQ(node(doll, "Coil")->child_count(), 4u);
  const auto* torso = first_part(node(doll, "Spine"));
  ASSERT_NE(torso, nullptr);
  // Materials are compared by identity. This works because Toon::material hands back the same
  // material for the same arguments, and it holds colour and the other parameters to the expected
  // values at once.
  EXPECT_EQ(torso->material(), Toon::material(GearCatalog::color_of("jacket_mint"), 0.012f, 0.3f));
  const auto* upper = dynamic_cast<const eng::MeshInstance3D*>(doll->find_child("UpperArmR"));
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->material(), torso->material()) << "sleeves match the jacket";
  EXPECT_TRUE(doll->is_in_group(SaveGame::LISTENERS));
}

TEST_F(HeroDollTest, PartialOutfitsReturnOtherSlotsToTheDefaultsAndRebuildOnlyChanges) {
  HeroDoll* doll = add_doll();
  doll->apply_outfit({{"pack", "pack_rocket"}, {"rope", "rope_gold"}, {"gloves", "gloves_sticky"}});
  EXPECT_EQ(text(doll->outfit(), "pack"), "pack_rocket");
  EXPECT_EQ(node(doll, "Pack")->child_count(), 15u);
  // The rope coil hangs from the pack, so its holder has to move whenever the pack changes.
  EXPECT_NEAR(glm::length(node(doll, "CoilHolder")->position() - OutfitKit::pack_coil_point("pack_rocket")), 0.0f,
              1e-6f);
  // Gloves recolour every hand part and the cuffs; the gold rope recolours the carabiners.
  const auto* palm = dynamic_cast<const eng::MeshInstance3D*>(node(doll, "HandL")->child(1));
  ASSERT_NE(palm, nullptr);
  EXPECT_EQ(palm->material(), Toon::material(OutfitKit::palm_color("gloves_sticky"), 0.0096f, 0.3f));
  const auto* carabiner = first_part(node(doll, "Carabiner"));
  ASSERT_NE(carabiner, nullptr);
  EXPECT_EQ(carabiner->material(), Toon::material(OutfitKit::COL_GOLD, 0.012f, 0.3f, 0.6f));

  // Only a hat: every other slot goes back to its default, and unchanged slots keep their parts.
  eng::Handle<eng::Node> chalk_part(node(doll, "Chalk")->child(0));
  // Handles rather than raw pointers, because the next outfit may free these parts and a handle
  // can then be asked whether its node still exists.
  eng::Handle<eng::Node> pack_part(node(doll, "Pack")->child(0));
  // Naming only the hat makes this a complete outfit, not a patch on the last one: rocket pack,
  // gold rope and sticky gloves must all go.
  doll->apply_outfit({{"hat", "hat_top"}});
  for (const char* slot : {"jacket", "pack", "gloves", "chalk", "rope"})
    EXPECT_EQ(text(doll->outfit(), slot), GearCatalog::default_in(slot)) << slot;
  EXPECT_EQ(text(doll->outfit(), "hat"), "hat_top");
  EXPECT_EQ(node(doll, "Hat")->child_count(), 4u);
  EXPECT_EQ(node(doll, "Pack")->child_count(), 7u) << "the hiker pack again";
  EXPECT_NEAR(glm::length(node(doll, "CoilHolder")->position() - OutfitKit::pack_coil_point("pack_hiker")), 0.0f,
              1e-6f);
  // The carabiner and palm pointers were taken before the change and are used again here, so these
  // parts must be recoloured in place. Rebuilding them would leave the pointers dangling.
  EXPECT_EQ(carabiner->material(), Toon::material(OutfitKit::COL_METAL, 0.012f, 0.3f, 0.0f));
  EXPECT_EQ(palm->material(), Toon::material(OutfitKit::COL_SKIN, 0.0096f, 0.3f));
  ASSERT_TRUE(chalk_part.is_valid());
  EXPECT_EQ(chalk_part->parent(), node(doll, "Chalk")) << "the unchanged chalk bag was not rebuilt";
  // The old part may have been freed or merely detached; either counts as rebuilt, as long as it
  // no longer hangs under the Pack node.
  EXPECT_NE(pack_part.get() ? pack_part->parent() : nullptr, node(doll, "Pack")) << "the pack was rebuilt";

  // The same outfit again changes nothing.
  eng::Handle<eng::Node> hat_part(node(doll, "Hat")->child(0));
  doll->apply_outfit({{"hat", "hat_top"}});
  EXPECT_EQ(hat_part->parent(), node(doll, "Hat"));
}

TEST_F(HeroDollTest, EmptyAndUnknownOutfitsDressInDefaults) {
  HeroDoll* doll = add_doll();
  // A hat other than the default comes first, so that the empty outfit has something to undo.
  doll->apply_outfit({{"hat", "hat_crown"}});
  doll->apply_outfit(eng::Dictionary());
  EXPECT_EQ(doll->outfit(), GearCatalog::default_equipped());
  // Unknown ids and non-text values: the kit's default models, the catalogue defaults.
  doll->apply_outfit({{"hat", "hat_missing"}, {"pack", 7}, {"jacket", "jacket_missing"}});
  // An unknown id is still text and stays in the outfit; only its model falls back. The pack given
  // as the number 7 is replaced by the default id itself.
  EXPECT_EQ(text(doll->outfit(), "hat"), "hat_missing");
  EXPECT_EQ(text(doll->outfit(), "pack"), "pack_hiker");
  EXPECT_EQ(node(doll, "Hat")->child_count(), 3u) << "pompom model";
  EXPECT_EQ(albedo(first_part(node(doll, "Hat"))), Color(1, 1, 1)) << "in white";
  const auto* torso = first_part(node(doll, "Spine"));
  EXPECT_EQ(torso->material(), Toon::material(OutfitKit::DEFAULT_JACKET, 0.012f, 0.3f));
}

// The colour is written out instead of being taken from GearCatalog, so a change to the catalogue
// entry fails here.
TEST_F(HeroDollTest, TeamJacketShowsItsCatalogueBlue) {
  HeroDoll* doll = add_doll();
  doll->apply_outfit({{"jacket", "jacket_team"}});
  EXPECT_EQ(first_part(node(doll, "Spine"))->material(),
            Toon::material(Color(0.35f, 0.74f, 1.0f), 0.012f, 0.3f));
}

TEST_F(HeroDollTest, FollowsTheSaveOnlyWhenAskedAndOnlyForOutfitNews) {
  HeroDoll* follower = add_doll("stand", true);
  HeroDoll* keeper = add_doll("stand", false);
  EXPECT_FALSE(keeper->is_in_group(SaveGame::LISTENERS));
  keeper->apply_outfit({{"hat", "hat_panama"}});

  // The save changes here, but the follower keeps the pompom hat until a reason it cares about
  // arrives. Of the reasons tried, only equip, load and reset make it dress again.
  wear("hat_viking");
  for (const char* ignored : {"camps", "found", "unlock", "summit", "difficulty", "nonsense"}) {
    SaveGame::notify(&tree, ignored);
    EXPECT_EQ(text(follower->outfit(), "hat"), "hat_pompom") << ignored;
  }
  SaveGame::notify(&tree, "equip");
  EXPECT_EQ(text(follower->outfit(), "hat"), "hat_viking");
  EXPECT_EQ(text(keeper->outfit(), "hat"), "hat_panama") << "keeps the outfit it was last given";

  wear("jacket_berry");
  SaveGame::notify(&tree, "load");
  EXPECT_EQ(text(follower->outfit(), "jacket"), "jacket_berry");
  SaveGame::reset_memory();
  SaveGame::notify(&tree, "reset");
  EXPECT_EQ(follower->outfit(), GearCatalog::default_equipped());
  EXPECT_EQ(text(keeper->outfit(), "hat"), "hat_panama");

  // A doll that left the scene no longer listens.
  auto removed = tree.root()->remove_child(follower);
  // The returned pointer owns the doll after removal, so it can still be asked about its group.
  EXPECT_FALSE(removed->is_in_group(SaveGame::LISTENERS));
}

// --- the idle ------------------------------------------------------------------------------

TEST_F(HeroDollTest, FirstBlinkClosesTheEyesJustBeforeTwoSeconds) {
  HeroDoll* doll = add_doll();
  auto* eye = dynamic_cast<eng::Node3D*>(node(doll, "Head")->child(1));
  ASSERT_NE(eye, nullptr);
  EXPECT_NEAR(eye->scale().y, 1.35f, 1e-4f);
  run(1.85);
  EXPECT_FALSE(doll->is_blinking());
  EXPECT_NEAR(eye->scale().y, 1.35f, 1e-4f);
  run(0.05);  // 1.90 s: less than 0.12 s left
  EXPECT_TRUE(doll->is_blinking());
  // A blink flattens the eye to 0.15 of its height, 1.35 * 0.15 = 0.2025, and leaves its width
  // alone.
  EXPECT_NEAR(eye->scale().y, 1.35f * 0.15f, 1e-4f);
  EXPECT_NEAR(eye->scale().x, 0.85f, 1e-4f);
  run(0.15);  // 2.05 s: redrawn
  EXPECT_FALSE(doll->is_blinking());
  EXPECT_NEAR(eye->scale().y, 1.35f, 1e-4f);
}

TEST_F(HeroDollTest, LaterBlinksComeTwoToFourAndAHalfSecondsApart) {
  HeroDoll* doll = add_doll();
  std::vector<double> starts;
  bool was = false;
  for (int i = 0; i < 1200; ++i) {  // 60 s
    tree.frame(kStep);
    const bool now = doll->is_blinking();
    if (now && !was) starts.push_back(doll->time());
    was = now;
  }
  // Even with the longest gaps, 4.5 s plus one step, twelve more blinks fit after the first: 1.9 +
  // 12 * 4.55 = 56.5 s. Twelve starts within 60 s is thus a cautious minimum.
  ASSERT_GE(starts.size(), 12u);
  EXPECT_NEAR(starts[0], 1.9, 1e-6);
  bool varied = false;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const double gap = starts[i] - starts[i - 1];
    // A blink is noticed only at a frame, so a measured gap may be off by one step either way.
    EXPECT_GE(gap, 2.0 - kStep - 1e-6);
    EXPECT_LE(gap, 4.5 + kStep + 1e-6);
    // The margin of 0.2 s is four steps, more than frame rounding alone can produce.
    if (std::abs(gap - (starts[1] - starts[0])) > 0.2) varied = true;
  }
  EXPECT_TRUE(varied) << "gaps are drawn, not fixed";
}

// Each doll needs its own stream with the same start. If both drew from one shared stream, they
// would take different gaps and drift apart after the first blink.
TEST_F(HeroDollTest, BlinksFollowTheSameStreamInEveryDoll) {
  HeroDoll* a = add_doll();
  HeroDoll* b = add_doll();
  for (int i = 0; i < 400; ++i) {
    tree.frame(kStep);
    ASSERT_EQ(a->is_blinking(), b->is_blinking()) << "frame " << i;
  }
}

// The right hand is raised above the shoulder exactly while waving.
bool right_hand_raised(HeroDoll* doll) {
  return node(doll, "HandR")->position().y > node(doll, "Spine")->position().y;
}

TEST_F(HeroDollTest, AWaveLastsOnePointSixSecondsAndRestarts) {
  HeroDoll* doll = add_doll();
  run(0.5);
  EXPECT_FALSE(right_hand_raised(doll));
  doll->wave();
  run(0.05);
  EXPECT_TRUE(right_hand_raised(doll));
  EXPECT_LT(node(doll, "HandL")->position().y, node(doll, "Spine")->position().y) << "only the right arm";
  // 1.55 s is still inside the wave of 1.6 s; the 0.1 s that follow bring it to 1.65 s, past the
  // end.
  run(1.5);  // 1.55 s into the wave
  EXPECT_TRUE(right_hand_raised(doll));
  run(0.1);
  EXPECT_FALSE(right_hand_raised(doll));
  // Exact equality, so the timer must stop at 0 and not run below it.
  EXPECT_EQ(doll->wave_left(), 0.0);

  // Two waves 1 s apart: the second restarts the timer, the wave ends 2.6 s after the first.
  doll->wave();
  run(1.0);
  doll->wave();
  // 2.55 s after the first wave the hand is still up, so the second call was not ignored;
  // otherwise it would have dropped at 1.6 s. At 2.65 s it is down, so the durations are not added
  // up to 3.2 s either.
  run(1.55);
  EXPECT_TRUE(right_hand_raised(doll));
  run(0.1);
  EXPECT_FALSE(right_hand_raised(doll));
}

TEST_F(HeroDollTest, ASittingDollNeverWavesAndHoldsItsMug) {
  HeroDoll* waver = add_doll("sit");
  HeroDoll* still = add_doll("sit");
  HeroDoll* stand = add_doll("stand");
  EXPECT_FALSE(node(stand, "Mug")->is_visible());
  EXPECT_TRUE(node(still, "Mug")->is_visible());
  waver->wave();
  // Both sitting dolls run the same idle, so any difference between them could come only from the
  // wave. 40 frames are 2 s, longer than a whole wave.
  for (int i = 0; i < 40; ++i) {
    tree.frame(kStep);
    for (const char* name : {"HandL", "HandR", "UpperArmR", "ForearmR"}) {
      const eng::Transform3D a = node(waver, name)->transform();
      const eng::Transform3D b = node(still, name)->transform();
      ASSERT_TRUE(a.is_equal_approx(b)) << name << " at frame " << i;
    }
  }
  EXPECT_EQ(waver->wave_left(), 0.0);
  // The mug sits over the right hand; sitting, the body is lower and the hips too.
  const Vector3 mug = node(still, "Mug")->position();
  const Vector3 hand = node(still, "HandR")->position();
  // The expected offset is added without any rotation, so the mug's position follows the hand but
  // not its tilt.
  EXPECT_NEAR(glm::length(mug - (hand + Vector3(0, 0.1f, -0.04f))), 0.0f, 1e-5f);
  EXPECT_LT(node(still, "Spine")->position().y, node(stand, "Spine")->position().y);
  EXPECT_LT(node(still, "ThighL")->position().z, -0.1f) << "thighs reach forward";
}

TEST_F(HeroDollTest, LimbsRunFromJointToJointWithoutStretching) {
  HeroDoll* doll = add_doll();
  run(0.3);
  for (const char* name : {"UpperArmL", "ForearmR", "ThighL", "ShinR"}) {
    auto* limb = node(doll, name);
    // Unit length along x and y rules out stretching and the zero dot product rules out shear. The
    // y axis runs along the limb, and a y part below -0.8 keeps it within about 37 degrees of
    // straight down.
    const eng::Basis b = limb->basis();
    EXPECT_NEAR(glm::length(b.x()), 1.0f, 1e-4f) << name;
    EXPECT_NEAR(glm::length(b.y()), 1.0f, 1e-4f) << name;
    EXPECT_NEAR(glm::dot(b.x(), b.y()), 0.0f, 1e-4f) << name;
    EXPECT_LT(b.y().y, -0.8f) << name << " hangs downward";
  }
  // Standing, the soles are at the floor.
  const auto* boot = node(doll, "BootL");
  // The sole lies 0.055 below the boot's origin, so the origin must stand at 0.03: 0.03 - 0.055 =
  // -0.025.
  EXPECT_NEAR(boot->position().y - 0.055f, -0.025f, 1e-4f);
  // The frame time is clamped: a long stall moves the clock by 0.1 s only.
  const double before = doll->time();
  tree.frame(5.0);
  EXPECT_NEAR(doll->time() - before, 0.1, 1e-9);
}

}  // namespace
}  // namespace tez
