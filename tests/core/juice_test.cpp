/*
 * Checks the visual effects node by spawning effects, stepping a scene tree by hand and reading
 * the results back from its meshes and slot arrays. Puffs, bits, sparks and footprints each live
 * in a fixed ring of slots: a spawn writes at the cursor, the cursor wraps, and a dead slot is
 * hidden by its transform. Rockets are kept in a list of their own and turn into sparks and a
 * light flash when they burst. The shake tests add camera rigs and a notification service to the
 * same tree, to see who receives trauma and when the device vibrates.
 */
#include "core/juice.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/i_trauma_receiver.h"
#include "core/touch_mode.h"
#include "engine/core/hsv.h"
#include "engine/input/system_notifications.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"

namespace tez {
namespace {

using eng::Color;
using eng::Transform3D;
using eng::Vector3;

constexpr double kFrame = 1.0 / 60.0;

// Compares red, green and blue and ignores alpha. The channels may exceed 1, as glowing colours
// do.
bool near(const Color& a, const Color& b, float eps = 1e-4f) {
  return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

// A slot out of use keeps its place in the mesh and is recognised by this one transform.
bool is_hidden(const Transform3D& t) { return t.is_equal_approx(Juice::hidden_transform()); }

// Every test gets its own tree with one Juice in it. The tree owns the node, so the raw pointer is
// valid until the test removes or frees it.
class JuiceTest : public ::testing::Test {
 protected:
  // The final 0 means an asset root already set in the environment wins over the source folder.
  static void SetUpTestSuite() { ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0); }
  void SetUp() override { juice = tree.root()->make_child<Juice>(); }
  // Steps the tree n times by dt. Effects take in at most 0.1 s a step, so long spans have to be
  // built from many small steps.
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) tree.frame(dt);
  }

  eng::SceneTree tree;
  Juice* juice = nullptr;
};

TEST_F(JuiceTest, PoolsStartHiddenWhiteAndFreeWithFixedBounds) {
  struct Pool {
    const char* name;
    const eng::MultiMesh* mesh;
    int slots;
  };
  const Pool pools[] = {{"puffs", juice->puff_mesh(), Juice::PUFFS},
                        {"bits", juice->bit_mesh(), Juice::BITS},
                        {"sparks", juice->spark_mesh(), Juice::SPARKS},
                        {"prints", juice->print_mesh(), Juice::PRINTS}};
  for (const Pool& p : pools) {
    ASSERT_NE(p.mesh, nullptr) << p.name;
    EXPECT_EQ(p.mesh->instance_count(), p.slots) << p.name;
    EXPECT_TRUE(p.mesh->has_custom_aabb()) << p.name;
    // The box is given as corner and size, so it reaches from (-400, -60, -500) to (400, 460,
    // 400). A fixed box does not depend on where the instances currently are.
    EXPECT_EQ(p.mesh->aabb(), eng::AABB(Vector3(-400, -60, -500), Vector3(800, 520, 900))) << p.name;
    for (int i = 0; i < p.slots; ++i) {
      // ASSERT ends the test at the first bad slot; EXPECT would repeat the failure for every slot
      // of the pool.
      ASSERT_TRUE(is_hidden(p.mesh->instance_transform(i))) << p.name << " " << i;
      ASSERT_EQ(p.mesh->instance_color(i), Color(1, 1, 1, 1)) << p.name << " " << i;
    }
  }
  for (const auto& child : juice->children())
    if (auto* mm = dynamic_cast<eng::MultiMeshInstance3D*>(child.get())) { EXPECT_FALSE(mm->cast_shadow()) << mm->name(); }
  ASSERT_NE(juice->flash_light(), nullptr);
  EXPECT_FALSE(juice->flash_light()->is_visible());
  EXPECT_EQ(juice->flash_light()->energy, 0.0f);
  EXPECT_EQ(juice->flash_light()->range, 26.0f);
  EXPECT_TRUE(juice->is_in_group("juice"));
}

TEST_F(JuiceTest, OfFindsTheNodeOfTheCallersTreeOnly) {
  auto* caller = tree.root()->make_child<eng::Node>("Caller");
  EXPECT_EQ(Juice::of(caller), juice);
  EXPECT_EQ(Juice::of(nullptr), nullptr);
  eng::Node outside;
  // A node that was never added to a tree has no tree to search, so the answer is null, as for a
  // null caller.
  EXPECT_EQ(Juice::of(&outside), nullptr) << "a caller outside a tree";

  eng::SceneTree other;
  auto* other_caller = other.root()->make_child<eng::Node>("Caller");
  EXPECT_EQ(Juice::of(other_caller), nullptr) << "never another tree's effects node";

  // Holding the removed node keeps it alive, so it can return later and compete with the new one.
  std::unique_ptr<eng::Node> removed = tree.root()->remove_child(juice);
  EXPECT_EQ(Juice::of(caller), nullptr);
  auto* fresh = tree.root()->make_child<Juice>("Juice2");
  EXPECT_EQ(Juice::of(caller), fresh);
  // The first one back in the tree: the remembered one is still the answer.
  tree.root()->add_child(std::move(removed));
  // With two effects nodes in one tree, the lookup stays with the one it already found and does
  // not switch to the returning one.
  EXPECT_EQ(Juice::of(caller), fresh);
}

TEST_F(JuiceTest, EveryPoolIsARingThatWrapsAtItsSlotCount) {
  juice->dust(Vector3(0), 100, Color(0.5f, 0.5f, 0.5f));
  // The cursor is the number of spawns modulo the pool size. 100 puffs pass the end once, which
  // leaves it at 100 - PUFFS.
  EXPECT_EQ(juice->puff_cursor(), 100 - Juice::PUFFS);
  for (const auto& p : juice->puffs()) EXPECT_GT(p.life, 0.0f);
  juice->splinters(Vector3(0), Juice::BITS + 3, Color(0.5f, 0.3f, 0.1f));
  EXPECT_EQ(juice->bit_cursor(), 3);
  // Twice the pool plus 7 goes round two full times, so a single request larger than the pool
  // still ends at a valid slot, 7.
  juice->sparks(Vector3(0), Juice::SPARKS * 2 + 7, Color(1, 1, 1));
  EXPECT_EQ(juice->spark_cursor(), 7);
  for (int i = 0; i < Juice::PRINTS + 1; ++i) juice->footprint(Vector3(0), Vector3(0, 1, 0), Vector3(0, 0, -1), 1.0f);
  EXPECT_EQ(juice->print_cursor(), 1);
}

// Colours are written at spawn, so the slots can be read without stepping a frame.
TEST_F(JuiceTest, AFullPoolOverwritesItsOldestElementsFirst) {
  // 50 red puffs, then 50 blue: the blue wrap round and replace the 28 oldest red ones.
  juice->dust(Vector3(0), 50, Color(1, 0, 0));
  juice->dust(Vector3(0), 50, Color(0, 0, 1));
  for (int i = 0; i < Juice::PUFFS; ++i) {
    const Color c = juice->puff_mesh()->instance_color(i);
    const bool red = c.r > 0.8f && c.b < 0.2f;
    const bool blue = c.b > 0.8f && c.r < 0.2f;
    // With 72 slots, red takes 0 to 49. Blue then takes 50 to 71 and wraps on to 0 to 27, so red
    // survives in 28 to 49.
    if (i >= 28 && i < 50) EXPECT_TRUE(red) << "slot " << i << " keeps the newest red puffs";
    else EXPECT_TRUE(blue) << "slot " << i;
    // Blended toward opaque white by at most 0.15.
    EXPECT_LE(c.g, 0.15f + 1e-5f);
  }
}

TEST_F(JuiceTest, AFireworkBurstReplacesTheOldestSparksAfterItsTrail) {
  const Color filler(0, 1, 0);
  // Fills each slot with still green sparks that have a long life, so any slot the firework writes
  // stands out by its colour.
  juice->sparks(Vector3(0, 5, 0), Juice::SPARKS, filler, 0.0f, 0.0f, 0.05f, 100.0f);
  // An exact fill brings the cursor back to 0, which makes the trail start at slot 0 and the burst
  // at slot trail.
  ASSERT_EQ(juice->spark_cursor(), 0);
  const Vector3 from(3, 1, -2);
  juice->firework(from, 14.0f, Color(1, 0, 0));
  ASSERT_EQ(juice->rockets().size(), 1u);
  int trail = 0;
  // The limit of 200 frames, about 3.3 s, turns a rocket that never bursts into a failed check
  // instead of an endless loop.
  while (!juice->rockets().empty() && trail < 200) {
    frames(1);
    ++trail;
  }
  ASSERT_LT(trail, 200);
  // One trail spark a frame, then 84 + 28 burst sparks, all over the oldest sparks.
  EXPECT_EQ(juice->spark_cursor(), trail + 112);
  const eng::MultiMesh& mm = *juice->spark_mesh();
  for (int i = 0; i < trail; ++i) EXPECT_TRUE(near(mm.instance_color(i), Color(1.8f, 1.3f, 0.7f))) << i;
  for (int i = 0; i < 84; ++i) {
    // For a red rocket, sparks 0, 3, 6 and so on are cyan, the opposite hue, and the rest are red
    // at 1.1 times. That makes 28 cyan and 56 red among the 84.
    const Color want = i % 3 == 0 ? Color(0.21f, 1.05f, 1.05f) : Color(1.1f, 0.0f, 0.0f);
    EXPECT_TRUE(near(mm.instance_color(trail + i), want, 1e-3f)) << "burst spark " << i;
  }
  for (int i = 84; i < 112; ++i) EXPECT_TRUE(near(mm.instance_color(trail + i), Color(1.9f, 1.8f, 1.5f))) << i;
  // Filler left in all later slots shows that the firework wrote trail + 112 sparks and no more.
  for (int i = trail + 112; i < Juice::SPARKS; ++i) ASSERT_TRUE(near(mm.instance_color(i), filler)) << i;

  // The burst sits about height metres above the launch, and flashes there in its colour.
  eng::OmniLight3D* flash = juice->flash_light();
  EXPECT_NEAR(flash->position().y, from.y + 14.0f, 0.4f);
  EXPECT_TRUE(flash->is_visible());
  EXPECT_EQ(flash->color, Color(1, 0, 0));
  // The energy starts at 4 and falls by 5 a second. The frame of the burst already counts, so one
  // frame later it is 4 - 5/60, about 3.92.
  EXPECT_NEAR(juice->flash_energy(), 4.0f - 5.0f * kFrame, 1e-4f);
  // 4 / 5 gives 0.8 s, or 48 frames. One has already passed, so these 48 go one frame beyond the
  // end and rounding cannot leave a remainder.
  frames(48);  // the flash lasts 0.8 s
  EXPECT_EQ(juice->flash_energy(), 0.0f);
  EXPECT_FALSE(flash->is_visible());
  EXPECT_EQ(flash->energy, 0.0f);
}

TEST_F(JuiceTest, AFireworkWithoutAColourTakesARandomHueAtSaturation088) {
  for (int i = 0; i < 5; ++i) juice->firework(Vector3(0));
  ASSERT_EQ(juice->rockets().size(), 5u);
  // A hue is not negative, so -1 marks that no rocket has been looked at yet.
  float first_hue = -1.0f;
  bool hues_differ = false;
  for (const auto& r : juice->rockets()) {
    const eng::Hsv hsv = eng::Hsv::from_color(r.color);
    EXPECT_NEAR(hsv.s, 0.88f, 1e-3f);
    EXPECT_NEAR(hsv.v, 1.0f, 1e-3f);
    if (first_hue < 0.0f) first_hue = hsv.h;
    else if (std::fabs(hsv.h - first_hue) > 1e-3f) hues_differ = true;
    EXPECT_GE(r.fuse, 0.9f);
    EXPECT_LE(r.fuse, 1.2f);
  }
  EXPECT_TRUE(hues_differ);
}

TEST_F(JuiceTest, ALongFrameAdvancesEffectsByOnlyATenthOfASecond) {
  // Two effects nodes spawn the same effects from the same seed; one long frame of 0.5 s
  // must move them exactly as one frame of 0.1 s.
  eng::SceneTree other;
  Juice* twin = other.root()->make_child<Juice>();
  // Both nodes get the same calls in the same order, so their random draws line up. A spawn added
  // for one alone would shift the draws after it and break the comparison.
  for (Juice* j : {juice, twin}) {
    j->dust(Vector3(0, 1, 0), 10, Color(0.7f, 0.6f, 0.5f));
    j->confetti(Vector3(0, 2, 0), 10);
    j->sparks(Vector3(0, 3, 0), 10, Color(2, 1, 0));
    j->footprint(Vector3(1, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0), -1.0f);
    j->firework(Vector3(0), 10.0f, Color(0, 0, 1));
  }
  tree.frame(0.5);
  other.frame(0.1);
  EXPECT_DOUBLE_EQ(juice->effect_time(), twin->effect_time());
  EXPECT_NEAR(juice->effect_time(), 0.1, 1e-6);
  for (int i = 0; i < 10; ++i) {
    // Exact equality is meant here: both nodes do the same arithmetic on the same inputs, so even
    // the rounding agrees.
    EXPECT_EQ(juice->puffs()[i].position, twin->puffs()[i].position);
    EXPECT_EQ(juice->bits()[i].position, twin->bits()[i].position);
    EXPECT_EQ(juice->spark_slots()[i].position, twin->spark_slots()[i].position);
  }
  EXPECT_NEAR(juice->prints()[0].life, Juice::PRINT_LIFE - 0.1f, 1e-4f);
  EXPECT_EQ(juice->rockets()[0].position, twin->rockets()[0].position);
  // Without this check the test would also pass if nothing moved on either node.
  EXPECT_GT(glm::length(juice->spark_slots()[0].position - Vector3(0, 3, 0)), 0.0f) << "the sparks did move";
}

TEST_F(JuiceTest, RisingSparksDriftUpTowardOneMetreASecondAndGlow) {
  const Color ember(2.2f, 1.2f, 0.35f);
  juice->sparks(Vector3(0), 20, ember, 2.5f, -1.2f, 0.05f, 100.0f);
  // Steps of 0.025 s stay below the 0.1 s limit, so the full 10 s pass. By then the sideways speed
  // of the launch has died away and the steady rise is left.
  frames(400, 0.025);  // 10 s
  for (int i = 0; i < 20; ++i) {
    const auto& s = juice->spark_slots()[i];
    EXPECT_NEAR(s.velocity.y, 1.0f, 0.03f) << i;
    EXPECT_NEAR(s.velocity.x, 0.0f, 0.01f) << i;
    EXPECT_TRUE(near(juice->spark_mesh()->instance_color(i), ember)) << "colours above 1 are kept for the glow";
    EXPECT_FALSE(is_hidden(juice->spark_mesh()->instance_transform(i)));
  }
}

TEST_F(JuiceTest, ElementsAreHiddenWhenTheirLifeEnds) {
  juice->dust(Vector3(0), 3, Color(1, 1, 1));      // at most 0.95 s
  juice->splinters(Vector3(0), 3, Color(1, 1, 1));  // at most 1.5 s
  juice->sparks(Vector3(0), 3, Color(1, 1, 1));     // at most 1.2 s
  frames(1);
  // Seeing the slots shown after one frame proves that the later hidden check is not passing on
  // slots that were never used.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(is_hidden(juice->puff_mesh()->instance_transform(i)));
    EXPECT_FALSE(is_hidden(juice->bit_mesh()->instance_transform(i)));
    EXPECT_FALSE(is_hidden(juice->spark_mesh()->instance_transform(i)));
  }
  // 101 frames in all are about 1.68 s, just past the longest life of 1.5 s.
  frames(100);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(is_hidden(juice->puff_mesh()->instance_transform(i))) << i;
    EXPECT_TRUE(is_hidden(juice->bit_mesh()->instance_transform(i))) << i;
    EXPECT_TRUE(is_hidden(juice->spark_mesh()->instance_transform(i))) << i;
    EXPECT_LE(juice->puffs()[i].life, 0.0f);
  }
}

TEST_F(JuiceTest, ConfettiTakesOnlyTheSixColoursAndFlutters) {
  juice->confetti(Vector3(0, 10, 0), 60);
  bool seen[6] = {};
  for (int i = 0; i < 60; ++i) {
    const Color c = juice->bit_mesh()->instance_color(i);
    int found = -1;
    for (int k = 0; k < 6; ++k)
      if (near(c, Juice::CONFETTI_COLORS[static_cast<std::size_t>(k)])) found = k;
    // Has to be an ASSERT: a colour outside the six leaves found at -1, which would then index
    // before the start of seen.
    ASSERT_GE(found, 0) << i;
    seen[found] = true;
    EXPECT_GE(juice->bits()[i].life, 3.0f);
    EXPECT_EQ(juice->bits()[i].box, Vector3(0.07f, 0.006f, 0.045f));
  }
  // 60 pieces make a missing colour very unlikely: with equal chances, one given colour is absent
  // with probability (5/6)^60, about 0.00002.
  for (bool s : seen) EXPECT_TRUE(s);

  // Thrown straight up without spread, confetti still drifts sideways as it flutters;
  // splinters, with their low drag, do not.
  juice->confetti(Vector3(0, 10, 0), 1, 0.0f);
  juice->splinters(Vector3(0, 10, 0), 1, Color(1, 1, 1), 1.0f, Vector3(0.0f));
  // The first 60 pieces filled slots 0 to 59, so the next confetti is in slot 60 and the splinter
  // in 61.
  const int confetti = 60, chip = 61;
  const float chip_vx = juice->bits()[chip].velocity.x;
  ASSERT_EQ(juice->bits()[confetti].velocity.x, 0.0f);
  frames(30);
  EXPECT_GT(std::fabs(juice->bits()[confetti].velocity.x), 0.01f);
  // 30 frames are 0.5 s, and a drag of 0.6 a second leaves exp(-0.3), about 74% of the sideways
  // speed.
  EXPECT_NEAR(juice->bits()[chip].velocity.x, chip_vx * std::exp(-0.6f * 0.5f), 1e-3f);
}

// One walk and the frame expected from it. side is -1 for the left foot and 1 for the right;
// heading may have any length and may point into the ground, while forward and right are unit
// vectors in the ground plane.
struct PrintCase {
  const char* what;
  Vector3 normal;
  Vector3 heading;
  float side;
  Vector3 forward;  // expected
  Vector3 right;
};

// The forward axis is the heading with its part along the normal taken out: (1, -1, 0) on flat
// ground becomes (1, 0, 0). A heading along the normal leaves nothing, and -z is used instead.
// Right is the cross product of forward and normal.
TEST_F(JuiceTest, FootprintsLieAlongTheWalkOnTheirSide) {
  const PrintCase cases[] = {
      {"heading along the normal", {0, 1, 0}, {0, 3, 0}, 1.0f, {0, 0, -1}, {1, 0, 0}},
      {"left foot walking -z", {0, 1, 0}, {0, 0, -2}, -1.0f, {0, 0, -1}, {1, 0, 0}},
      {"right foot walking +x", {0, 1, 0}, {1, 0, 0}, 1.0f, {1, 0, 0}, {0, 0, 1}},
      {"heading tilted into the ground", {0, 1, 0}, {1, -1, 0}, 1.0f, {1, 0, 0}, {0, 0, 1}},
  };
  const Vector3 at(2, 0.5f, -3);
  for (const PrintCase& c : cases) {
    juice->footprint(at, c.normal, c.heading, c.side);
    // The newest print is one slot behind the cursor. Adding PRINTS - 1 rather than subtracting 1
    // keeps the index valid when the cursor has wrapped to 0, where it gives PRINTS - 1.
    const int n = (juice->print_cursor() + Juice::PRINTS - 1) % Juice::PRINTS;
    // Transform and colour are set at once, before any frame.
    const Transform3D t = juice->print_mesh()->instance_transform(n);
    EXPECT_VEC_NEAR(t.basis.z(), c.forward * 0.17f, 1e-5f);
    EXPECT_VEC_NEAR(t.basis.x(), c.right * 0.11f, 1e-5f);
    EXPECT_VEC_NEAR(t.basis.y(), c.normal, 1e-5f);
    // The foot is shifted 0.11 sideways and lifted 0.012 off the ground. For the left foot walking
    // -z from (2, 0.5, -3) that is (1.89, 0.512, -3).
    EXPECT_VEC_NEAR(t.origin, at + c.right * (0.11f * c.side) + c.normal * 0.012f, 1e-5f);
    EXPECT_EQ(juice->print_mesh()->instance_color(n), Juice::PRINT_COLOR) << c.what;
  }
  // A print on a wall facing z with the heading into it still has a finite, flat frame.
  juice->footprint(at, Vector3(0, 0, 1), Vector3(0, 0, 1), 1.0f);
  const Transform3D wall = juice->print_mesh()->instance_transform(juice->print_cursor() - 1);
  EXPECT_NEAR(glm::length(wall.basis.x()), 0.11f, 1e-5f);
  EXPECT_NEAR(glm::length(wall.basis.z()), 0.17f, 1e-5f);
  // On this wall the -z fallback would itself lie along the normal, so another direction has to be
  // chosen. The checks fix the size and flatness of the frame, not which way it points.
  EXPECT_NEAR(glm::dot(wall.basis.x(), Vector3(0, 0, 1)), 0.0f, 1e-5f);
}

TEST_F(JuiceTest, AFootprintStaysFullSizeThenShrinksOverItsLastFourSeconds) {
  juice->footprint(Vector3(0), Vector3(0, 1, 0), Vector3(0, 0, -1), 1.0f);
  const Transform3D full = juice->print_mesh()->instance_transform(0);
  // 0.1 s is the longest step that effects take in full, so 359 steps really make 35.9 s, just
  // before the shrinking starts at 36 s.
  frames(359, 0.1);  // 35.9 s
  EXPECT_TRUE(juice->print_mesh()->instance_transform(0).is_equal_approx(full));
  frames(21, 0.1);  // 38.0 s: half the width and length, the same thickness
  // At 38 s, 2 of the last 4 seconds remain, so the scale is 0.5: 0.11 becomes 0.055 and 0.17
  // becomes 0.085.
  const Transform3D half = juice->print_mesh()->instance_transform(0);
  EXPECT_NEAR(glm::length(half.basis.x()), 0.055f, 1e-3f);
  EXPECT_NEAR(glm::length(half.basis.z()), 0.085f, 1e-3f);
  EXPECT_NEAR(glm::length(half.basis.y()), 1.0f, 1e-6f);
  frames(18, 0.1);  // 39.8 s
  EXPECT_FALSE(is_hidden(juice->print_mesh()->instance_transform(0)));
  frames(3, 0.1);  // 40.1 s
  EXPECT_TRUE(is_hidden(juice->print_mesh()->instance_transform(0)));
}

// --- shake and vibration ---------------------------------------------------------------------

class FakeRig : public eng::Node, public ITraumaReceiver {
 public:
  // Keeps each amount instead of summing them, so a test sees the number of calls as well as their
  // size.
  void add_trauma(float amount) override { received.push_back(amount); }
  std::vector<float> received;
};

class JuiceShakeTest : public JuiceTest {
 protected:
  // The base SetUp has to run first, as it puts the Juice node into the tree. The tree owns the
  // service, and each vibration it starts is logged in milliseconds.
  void SetUp() override {
    JuiceTest::SetUp();
    system = tree.add_service(std::make_unique<eng::SystemNotifications>());
    system->vibration_started.connect([this](int ms) { vibrations.push_back(ms); });
  }
  void TearDown() override {
    ::unsetenv("TEZ_FORCE_MOBILE");
    // The environment and touch mode belong to the whole process and would carry over into later
    // tests.
    TouchMode::reset_for_tests();
  }
  void device(bool mobile, bool touch) {
    if (mobile) ::setenv("TEZ_FORCE_MOBILE", "1", 1);
    else ::unsetenv("TEZ_FORCE_MOBILE");
    // The last argument is false so that the switch is not written to disk.
    TouchMode::set_enabled(touch, nullptr, false);
  }

  eng::SystemNotifications* system = nullptr;
  std::vector<int> vibrations;
};

TEST_F(JuiceShakeTest, ShakeReachesEveryRigThatTakesTrauma) {
  juice->shake(0.2f);  // no rigs at all: nothing happens
  auto* a = tree.root()->make_child<FakeRig>();
  auto* b = tree.root()->make_child<FakeRig>();
  auto* plain = tree.root()->make_child<eng::Node>("PlainRig");
  auto* not_a_rig = tree.root()->make_child<FakeRig>();
  a->add_to_group("camera_rig");
  plain->add_to_group("camera_rig");
  b->add_to_group("camera_rig");
  juice->shake(0.3f);
  // Both conditions count: the plain node is in the group but takes no trauma, and the fourth node
  // takes trauma but is not in the group.
  EXPECT_EQ(a->received, std::vector<float>{0.3f});
  EXPECT_EQ(b->received, std::vector<float>{0.3f});
  EXPECT_TRUE(not_a_rig->received.empty());
}

struct BuzzCase {
  const char* what;
  bool mobile;
  bool touch;
  int buzz_ms;
  std::vector<int> vibrations;
};

TEST_F(JuiceShakeTest, VibrationOnlyOnAMobileDeviceInTouchMode) {
  const BuzzCase cases[] = {
      {"desktop, touch mode on", false, true, 40, {}},
      {"desktop, touch mode off", false, false, 40, {}},
      {"phone in touch mode", true, true, 40, {40}},
      {"phone with touch mode off", true, false, 40, {}},
      {"phone in touch mode, no buzz asked", true, true, 0, {}},
  };
  for (const BuzzCase& c : cases) {
    device(c.mobile, c.touch);
    vibrations.clear();
    // Each row gets a new rig with an empty record and frees it at the end, so one row's shakes
    // cannot reach the next row's check.
    auto* rig = tree.root()->make_child<FakeRig>();
    rig->add_to_group("camera_rig");
    juice->shake(0.3f, c.buzz_ms);
    EXPECT_EQ(vibrations, c.vibrations) << c.what;
    EXPECT_EQ(rig->received, std::vector<float>{0.3f}) << c.what << ": the shake never depends on the device";
    rig->queue_free();
    tree.flush_frees();

    vibrations.clear();
    juice->buzz(25);
    // A direct buzz follows the same two conditions as a shake. The last row still expects one
    // here, because its 0 ms applies to the shake alone.
    EXPECT_EQ(vibrations.size(), c.mobile && c.touch ? 1u : 0u) << c.what;
  }
}

// Without a tree the node is never made ready, so calls on it have to return quietly. The cursor
// still at 0 and the empty rocket list show that no spawn was half done.
TEST(JuiceOutsideTreeTest, SpawnsBeforeReadyAndShakesOutsideATreeAreSkipped) {
  Juice loose;
  loose.dust(Vector3(0), 5, Color(1, 1, 1));
  loose.sparks(Vector3(0), 5, Color(1, 1, 1));
  loose.firework(Vector3(0));
  loose.footprint(Vector3(0), Vector3(0, 1, 0), Vector3(0, 0, -1), 1.0f);
  loose.shake(0.5f, 30);
  EXPECT_EQ(loose.puff_cursor(), 0);
  EXPECT_TRUE(loose.rockets().empty());
}

}  // namespace
}  // namespace tez
