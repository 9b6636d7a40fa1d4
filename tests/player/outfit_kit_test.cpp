// The outfit kit: the shared mesh cache, every item model, the defaults for unknown ids and
// the colours an outfit lends to the body and the rope.
#include "player/outfit_kit.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "core/gear_catalog.h"
#include "core/toon.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

void expect_color(const Color& got, const Color& want, const char* what = "") {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

// Every mesh part under a node, depth first.
void collect_parts(const eng::Node* node, std::vector<const eng::MeshInstance3D*>& out) {
  for (const auto& child : node->children()) {
    if (auto* mi = dynamic_cast<const eng::MeshInstance3D*>(child.get())) out.push_back(mi);
    collect_parts(child.get(), out);
  }
}

std::vector<const eng::MeshInstance3D*> parts_of(const eng::Node* node) {
  std::vector<const eng::MeshInstance3D*> out;
  collect_parts(node, out);
  return out;
}

Color albedo(const eng::MeshInstance3D* mi) { return mi->material()->param_color("albedo"); }

class OutfitKitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0); }
  eng::Node3D slot{"Slot"};
};

// --- outfits ------------------------------------------------------------------------------

// A worn outfit is the defaults with the named items over them; values that are no item id
// (not strings) leave the default in place, and unknown slots are kept as named.
TEST_F(OutfitKitTest, AFullOutfitPutsTheNamedItemsOverTheDefaults) {
  const eng::Dictionary defaults = GearCatalog::default_equipped();
  const eng::Dictionary outfit{{"hat", "hat_viking"}, {"rope", 3}, {"jacket", true}, {"tail", "tail_fox"}};
  const eng::Dictionary full = OutfitKit::full_outfit(outfit);
  for (const char* slot : {"hat", "jacket", "pack", "gloves", "chalk", "rope"}) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(full.has(slot));
    const std::string want = std::string(slot) == "hat" ? "hat_viking" : OutfitKit::item_in(defaults, slot);
    EXPECT_EQ(OutfitKit::item_in(full, slot), want);
    EXPECT_FALSE(want.empty());
  }
  EXPECT_EQ(OutfitKit::item_in(full, "tail"), "tail_fox");
  EXPECT_EQ(OutfitKit::item_in(outfit, "rope"), "") << "a number names no item";
  EXPECT_EQ(OutfitKit::item_in(outfit, "pack"), "") << "an empty slot names none";
  EXPECT_EQ(OutfitKit::full_outfit(eng::Dictionary()).size(), defaults.size());
}

// --- mesh cache ----------------------------------------------------------------------------

TEST_F(OutfitKitTest, ParametersEqualToThreeDecimalsShareOneMesh) {
  EXPECT_EQ(OutfitKit::sphere(0.0581f), OutfitKit::sphere(0.0584f));
  EXPECT_NE(OutfitKit::sphere(0.0581f), OutfitKit::sphere(0.0589f));
  const auto small = OutfitKit::sphere(0.0581f);
  EXPECT_EQ(small, OutfitKit::cached("s0.058"));
  EXPECT_EQ(OutfitKit::dome(0.2071f), OutfitKit::dome(0.2074f));
  EXPECT_NE(OutfitKit::dome(0.207f), OutfitKit::sphere(0.207f)) << "kind letters keep shapes apart";
  EXPECT_EQ(OutfitKit::torus(0.1001f, 0.2f), OutfitKit::torus(0.1f, 0.2003f));
  EXPECT_NE(OutfitKit::torus(0.1f, 0.2f), OutfitKit::torus(0.2f, 0.1f));
  // A cylinder's key keeps the top as requested: an explicit equal top is another entry.
  const auto tube = OutfitKit::cylinder(0.1f, 0.2f);
  EXPECT_EQ(tube, OutfitKit::cached("y0.100|0.200|-1.000|16"));
  EXPECT_NE(OutfitKit::cylinder(0.1f, 0.2f), OutfitKit::cylinder(0.1f, 0.2f, 0.1f));
  EXPECT_NE(OutfitKit::cylinder(0.1f, 0.2f, -1.0f, 16), OutfitKit::cylinder(0.1f, 0.2f, -1.0f, 12));
  EXPECT_EQ(OutfitKit::box({0.44f, 0.5f, 0.3f}), OutfitKit::box({0.44f, 0.5f, 0.3f}));
  EXPECT_NE(OutfitKit::box({0.44f, 0.5f, 0.3f}), OutfitKit::box({0.44f, 0.3f, 0.5f}));
  EXPECT_EQ(OutfitKit::cached("no such key"), nullptr);
}

TEST_F(OutfitKitTest, ACapsuleShorterThanItsDiameterIsLengthenedButKeyedAsAsked) {
  const auto mesh = OutfitKit::capsule(0.02f, 0.03f);
  EXPECT_NEAR(mesh->aabb().size.y, 0.04f, 1e-4f);
  EXPECT_NEAR(mesh->aabb().size.x, 0.04f, 2e-3f) << "faceted round";
  EXPECT_EQ(OutfitKit::cached("c0.020|0.030"), mesh);
  EXPECT_NE(OutfitKit::capsule(0.02f, 0.04f), mesh) << "a requested 0.04 is another key";
}

TEST_F(OutfitKitTest, ShapesHaveTheirConventionalExtents) {
  const auto dome = OutfitKit::dome(0.3f);
  EXPECT_NEAR(dome->aabb().position.y, 0.0f, 1e-4f) << "flat base at the origin";
  EXPECT_NEAR(dome->aabb().end().y, 0.3f, 1e-4f);
  const auto cone = OutfitKit::cylinder(0.2f, 0.5f, 0.0f);
  EXPECT_NEAR(cone->aabb().center().y, 0.0f, 1e-4f) << "centred";
  EXPECT_NEAR(cone->aabb().size.y, 0.5f, 1e-4f);
  const auto torus = OutfitKit::torus(0.1f, 0.3f);
  EXPECT_NEAR(torus->aabb().size.x, 0.6f, 0.02f) << "faceted round";
  EXPECT_NEAR(torus->aabb().size.y, 0.2f, 1e-3f) << "lies in the xz plane";
}

TEST_F(OutfitKitTest, DressingTwoSlotsInTheSameItemAddsNoMeshes) {
  eng::Node3D other("Other");
  OutfitKit::build_hat(&slot, "hat_crown");
  OutfitKit::build_pack(&slot, "pack_rocket");
  const std::size_t meshes = OutfitKit::cache_size();
  const std::size_t materials = Toon::cache_size();
  OutfitKit::build_hat(&other, "hat_crown");
  OutfitKit::build_pack(&other, "pack_rocket");
  EXPECT_EQ(OutfitKit::cache_size(), meshes);
  EXPECT_EQ(Toon::cache_size(), materials);
}

// --- parts ---------------------------------------------------------------------------------

TEST_F(OutfitKitTest, APartIsScaledThenTurnedZThenXThenY) {
  auto* p = OutfitKit::part(&slot, OutfitKit::sphere(0.1f), {1, 2, 3}, Color(1, 0, 0), {2, 1, 1}, {0, 90, 90});
  const eng::Transform3D t = p->transform();
  EXPECT_NEAR(glm::length(t.origin - Vector3(1, 2, 3)), 0.0f, 1e-5f);
  // Local x scaled by 2, turned 90 about z (to +y), then 90 about y (+y stays +y).
  EXPECT_NEAR(glm::length(t.basis.xform(Vector3(1, 0, 0)) - Vector3(0, 2, 0)), 0.0f, 1e-5f);
  // Local z: z does nothing, y turns +z to +x.
  EXPECT_NEAR(glm::length(t.basis.xform(Vector3(0, 0, 1)) - Vector3(1, 0, 0)), 0.0f, 1e-5f);
  ASSERT_NE(p->material(), nullptr);
  EXPECT_EQ(p->material(), Toon::material(Color(1, 0, 0), OutfitKit::OUTLINE, 0.3f, 0.0f));
  ASSERT_NE(p->material()->next_pass, nullptr) << "default outline";
  auto* bare = OutfitKit::part(&slot, OutfitKit::sphere(0.1f), {0, 0, 0}, Color(1, 0, 0), Vector3(1.0f),
                               Vector3(0.0f), 0.0f);
  EXPECT_EQ(bare->material()->next_pass, nullptr);
}

struct ItemCount {
  const char* builder;
  const char* id;
  std::size_t parts;
};

void build(const std::string& builder, eng::Node* slot, const char* id) {
  if (builder == "hat") OutfitKit::build_hat(slot, id);
  if (builder == "pack") OutfitKit::build_pack(slot, id);
  if (builder == "cuff") OutfitKit::build_cuff(slot, id);
  if (builder == "chalk") OutfitKit::build_chalk(slot, id);
  if (builder == "coil") OutfitKit::build_coil(slot, id);
}

TEST_F(OutfitKitTest, EveryItemBuildsItsParts) {
  const ItemCount cases[] = {
      {"hat", "hat_pompom", 3},      {"hat", "hat_panama", 3},     {"hat", "hat_miner", 5},
      {"hat", "hat_ushanka", 5},     {"hat", "hat_frog", 9},       {"hat", "hat_viking", 7},
      {"hat", "hat_top", 4},         {"hat", "hat_yin", 6},        {"hat", "hat_yang", 6},
      {"hat", "hat_crown", 14},      {"hat", "hat_unknown", 3},    {"pack", "pack_hiker", 7},
      {"pack", "pack_box", 11},      {"pack", "pack_barrel", 9},   {"pack", "pack_turtle", 11},
      {"pack", "pack_rocket", 15},   {"pack", "", 7},              {"cuff", "gloves_mitts", 1},
      {"cuff", "gloves_puffy", 2},   {"cuff", "gloves_sticky", 2}, {"cuff", "gloves_x", 1},
      {"chalk", "chalk_std", 5},     {"chalk", "chalk_big", 6},    {"chalk", "chalk_x", 5},
      {"coil", "rope_std", 4},       {"coil", "rope_gold", 5},     {"coil", "rope_neon", 4},
      {"coil", "rope_rainbow", 7},   {"coil", "rope_x", 4},
  };
  for (const ItemCount& c : cases) {
    SCOPED_TRACE(c.id);
    eng::Node3D s("Slot");
    build(c.builder, &s, c.id);
    EXPECT_EQ(parts_of(&s).size(), c.parts);
  }
}

TEST_F(OutfitKitTest, EveryCatalogueItemBuildsSomethingInItsSlot) {
  for (const GearItem& item : GearCatalog::ITEMS) {
    if (item.slot == "jacket") continue;
    SCOPED_TRACE(std::string(item.id));
    eng::Node3D s("Slot");
    const std::string builder = item.slot == "gloves" ? "cuff" : item.slot == "rope" ? "coil" : std::string(item.slot);
    build(builder, &s, std::string(item.id).c_str());
    EXPECT_GE(parts_of(&s).size(), 1u);
  }
}

TEST_F(OutfitKitTest, BuildingIntoASlotTwiceLeavesOnlyTheSecondModel) {
  eng::SceneTree tree;
  auto* s = tree.root()->make_child<eng::Node3D>("Slot");
  OutfitKit::build_hat(s, "hat_crown");
  eng::Handle<eng::Node> old_part(s->child(0));
  OutfitKit::build_hat(s, "hat_panama");
  EXPECT_EQ(parts_of(s).size(), 3u);
  EXPECT_EQ(s->child_count(), 3u);
  // The old parts are gone from the slot at once and freed at the end of the frame.
  ASSERT_TRUE(old_part.is_valid());
  EXPECT_EQ(old_part->parent(), nullptr);
  tree.frame(1.0 / 60.0);
  EXPECT_FALSE(old_part.is_valid());
}

TEST_F(OutfitKitTest, ClearOutsideATreeFreesAtOnce) {
  OutfitKit::build_pack(&slot, "pack_box");
  eng::Handle<eng::Node> old_part(slot.child(0));
  OutfitKit::clear(&slot);
  EXPECT_EQ(slot.child_count(), 0u);
  EXPECT_FALSE(old_part.is_valid());
}

// --- unknown ids ---------------------------------------------------------------------------

TEST_F(OutfitKitTest, UnknownIdsGetTheDefaultModelsInWhite) {
  const Color white(1, 1, 1);
  {
    OutfitKit::build_hat(&slot, "hat_nope");
    const auto parts = parts_of(&slot);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->mesh(), OutfitKit::dome(0.212f));
    EXPECT_EQ(parts[1]->mesh(), OutfitKit::torus(0.17f, 0.225f));
    EXPECT_EQ(parts[2]->mesh(), OutfitKit::sphere(0.07f));
    expect_color(albedo(parts[0]), white, "cap");
    expect_color(albedo(parts[1]), OutfitKit::darkened(white, 0.17f), "rim");
    expect_color(albedo(parts[2]), white, "pompom");
  }
  {
    OutfitKit::build_pack(&slot, "pack_nope");
    const auto parts = parts_of(&slot);
    ASSERT_EQ(parts.size(), 7u);
    expect_color(albedo(parts[0]), Color(0.7f, 0.7f, 0.7f), "strap");
    EXPECT_EQ(parts[2]->mesh(), OutfitKit::capsule(0.2f, 0.62f)) << "the hiker body";
    expect_color(albedo(parts[2]), white, "body");
    EXPECT_EQ(parts[5]->mesh(), OutfitKit::cylinder(0.085f, 0.52f, -1.0f, 14)) << "bedroll";
  }
  {
    OutfitKit::build_cuff(&slot, "gloves_nope");
    const auto parts = parts_of(&slot);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->mesh(), OutfitKit::cylinder(0.058f, 0.045f));
    expect_color(albedo(parts[0]), white);
    expect_color(OutfitKit::palm_color("gloves_nope"), OutfitKit::COL_SKIN);
  }
  {
    OutfitKit::build_chalk(&slot, "chalk_nope");
    const auto parts = parts_of(&slot);
    ASSERT_EQ(parts.size(), 5u);
    expect_color(albedo(parts[0]), OutfitKit::COL_BELT, "clip");
    EXPECT_EQ(parts[1]->mesh(), OutfitKit::cylinder(0.052f, 0.09f));
    expect_color(albedo(parts[1]), white, "bag");
  }
  {
    OutfitKit::build_coil(&slot, "rope_nope");
    const auto parts = parts_of(&slot);
    ASSERT_EQ(parts.size(), 4u);
    expect_color(albedo(parts[0]), Color(1.0f, 0.42f, 0.16f), "orange loop");
    expect_color(albedo(parts[1]), Color(1.0f, 0.93f, 0.55f), "cream loop");
    expect_color(albedo(parts[3]), Color(1.0f, 0.93f, 0.55f), "tie");
    expect_color(OutfitKit::carabiner_color("rope_nope"), OutfitKit::COL_METAL);
  }
}

TEST_F(OutfitKitTest, ItemColoursComeFromTheCatalogue) {
  OutfitKit::build_hat(&slot, "hat_panama");
  auto parts = parts_of(&slot);
  expect_color(albedo(parts[0]), GearCatalog::color_of("hat_panama"), "crown c1");
  expect_color(albedo(parts[2]), GearCatalog::color_of("hat_panama", true), "band c2");
  // Items without a second colour use the first for both.
  OutfitKit::build_chalk(&slot, "chalk_big");
  parts = parts_of(&slot);
  expect_color(albedo(parts[1]), GearCatalog::color_of("chalk_big"), "bag");
  expect_color(albedo(parts[5]), OutfitKit::darkened(GearCatalog::color_of("chalk_big"), 0.3f), "mark");
  // The rocket's straps are dark; glowing parts use the glow material without outline.
  OutfitKit::build_pack(&slot, "pack_rocket");
  parts = parts_of(&slot);
  expect_color(albedo(parts[0]), OutfitKit::COL_DARK, "rocket strap");
  EXPECT_EQ(parts[5]->material(), Toon::glow(Color(1.0f, 0.6f, 0.2f), 2.6f)) << "flame";
  expect_color(albedo(parts.back()), OutfitKit::darkened(GearCatalog::color_of("pack_rocket"), 0.3f), "side strap");
}

TEST_F(OutfitKitTest, YinAndYangAreMirrorImages) {
  eng::Node3D yang("Yang");
  OutfitKit::build_hat(&slot, "hat_yin");
  OutfitKit::build_hat(&yang, "hat_yang");
  const auto a = parts_of(&slot);
  const auto b = parts_of(&yang);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Vector3 pa = a[i]->position();
    const Vector3 pb = b[i]->position();
    EXPECT_NEAR(pa.x, -pb.x, 1e-6f);
    EXPECT_NEAR(pa.y, pb.y, 1e-6f);
    EXPECT_NEAR(pa.z, pb.z, 1e-6f);
  }
  EXPECT_GT(a[2]->position().x, 0.0f) << "yin's big ball on +x";
  // Swapped catalogue colours: yin's cap is dark, yang's light.
  expect_color(albedo(a[0]), GearCatalog::color_of("hat_yin"));
  expect_color(albedo(b[0]), GearCatalog::color_of("hat_yang"));
}

TEST_F(OutfitKitTest, VikingHornsPointOutwardAndTurnUpAtTheTips) {
  OutfitKit::build_hat(&slot, "hat_viking");
  std::vector<const eng::Node3D*> horns;
  for (const auto& c : slot.children())
    if (c->name().rfind("Horn", 0) == 0) horns.push_back(static_cast<const eng::Node3D*>(c.get()));
  ASSERT_EQ(horns.size(), 2u);
  for (const eng::Node3D* horn : horns) {
    const eng::Node3D* tip = static_cast<const eng::Node3D*>(horn->find_child("HornTip"));
    ASSERT_NE(tip, nullptr);
    const Vector3 base = horn->global_position();
    const Vector3 bend = tip->global_position();
    const Vector3 point = tip->to_global(Vector3(0, 0.13f, 0));
    const float s = base.x > 0 ? 1.0f : -1.0f;
    EXPECT_GT((bend.x - base.x) * s, 0.09f) << "outward";
    // The tip rises more steeply than the base segment.
    const float base_slope = (bend.y - base.y) / std::abs(bend.x - base.x);
    const float tip_slope = (point.y - bend.y) / std::abs(point.x - bend.x);
    EXPECT_GT(tip_slope, base_slope);
  }
}

// --- colours -------------------------------------------------------------------------------

TEST_F(OutfitKitTest, JacketColours) {
  struct Case {
    const char* id;
    int slot;
    Color want;
  };
  const Case cases[] = {
      {"jacket_team", -1, {0.35f, 0.74f, 1.0f}}, {"jacket_team", 2, {0.5f, 0.9f, 0.38f}},
      {"jacket_team", 0, {1.0f, 0.56f, 0.2f}},   {"jacket_mint", 3, {0.36f, 0.86f, 0.72f}},
      {"jacket_orange", -1, {1.0f, 0.47f, 0.2f}}, {"no_such", -1, {1.0f, 0.47f, 0.2f}},
      {"", 1, {1.0f, 0.47f, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " slot " + std::to_string(c.slot));
    expect_color(OutfitKit::jacket_color(c.id, c.slot), c.want);
  }
}

TEST_F(OutfitKitTest, PalmColours) {
  expect_color(OutfitKit::palm_color("gloves_sticky"), GearCatalog::color_of("gloves_sticky"));
  expect_color(OutfitKit::palm_color("gloves_sticky"), Color(0.22f, 0.72f, 0.62f));
  expect_color(OutfitKit::palm_color("gloves_puffy"), OutfitKit::COL_SKIN);
  expect_color(OutfitKit::palm_color("gloves_mitts"), OutfitKit::COL_SKIN);
}

TEST_F(OutfitKitTest, RopeStripesCarabinersAndRarity) {
  const auto rainbow = OutfitKit::rope_colors("rope_rainbow");
  ASSERT_EQ(rainbow.size(), 6u);
  const Color order[] = {{0.96f, 0.26f, 0.3f}, {1.0f, 0.6f, 0.18f},  {1.0f, 0.9f, 0.25f},
                         {0.36f, 0.86f, 0.4f}, {0.3f, 0.62f, 1.0f}, {0.66f, 0.4f, 0.95f}};
  for (int i = 0; i < 6; ++i) expect_color(rainbow[i], order[i]);

  const auto gold = OutfitKit::rope_colors("rope_gold");
  ASSERT_EQ(gold.size(), 2u);
  expect_color(gold[0], Color(1.0f, 0.78f, 0.22f));
  expect_color(gold[1], Color(0.98f, 0.97f, 0.92f));
  expect_color(OutfitKit::carabiner_color("rope_gold"), Color(1.0f, 0.78f, 0.25f));
  EXPECT_NE(gold[0], OutfitKit::carabiner_color("rope_gold")) << "the two golds differ";

  const auto neon = OutfitKit::rope_colors("rope_neon");
  ASSERT_EQ(neon.size(), 2u);
  expect_color(neon[1], Color(1.0f, 0.3f, 0.85f));
  for (const char* id : {"rope_std", "rope_x", ""}) {
    SCOPED_TRACE(id);
    const auto std_colors = OutfitKit::rope_colors(id);
    ASSERT_EQ(std_colors.size(), 2u);
    expect_color(std_colors[0], Color(1.0f, 0.42f, 0.16f));
    expect_color(std_colors[1], Color(1.0f, 0.93f, 0.55f));
    expect_color(OutfitKit::carabiner_color(id), OutfitKit::COL_METAL);
    EXPECT_FALSE(OutfitKit::is_rare_rope(id));
  }
  expect_color(OutfitKit::carabiner_color("rope_rainbow"), Color(0.66f, 0.4f, 0.95f));
  expect_color(OutfitKit::carabiner_color("rope_neon"), Color(0.35f, 1.0f, 0.4f));
  EXPECT_TRUE(OutfitKit::is_rare_rope("rope_rainbow"));
  EXPECT_TRUE(OutfitKit::is_rare_rope("rope_neon"));
  EXPECT_FALSE(OutfitKit::is_rare_rope("rope_gold"));
}

TEST_F(OutfitKitTest, RainbowCoilHasSixLoopsAndAYellowTie) {
  OutfitKit::build_coil(&slot, "rope_rainbow");
  const auto parts = parts_of(&slot);
  ASSERT_EQ(parts.size(), 7u);
  const auto stripes = OutfitKit::rope_colors("rope_rainbow");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(parts[i]->mesh(), OutfitKit::torus(0.098f, 0.15f));
    expect_color(albedo(parts[i]), stripes[i]);
  }
  EXPECT_EQ(parts[6]->mesh(), OutfitKit::box({0.06f, 0.06f, 0.08f}));
  expect_color(albedo(parts[6]), Color(1.0f, 0.9f, 0.25f), "tie");
}

TEST_F(OutfitKitTest, GoldCoilIsLargerWithAFourthLoop) {
  OutfitKit::build_coil(&slot, "rope_gold");
  const auto parts = parts_of(&slot);
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0]->mesh(), OutfitKit::torus(0.112f, 0.1736f));
  EXPECT_NEAR(parts[4]->position().y, 0.14f, 1e-5f) << "tie at 0.125 k";
}

TEST_F(OutfitKitTest, PackCoilPoints) {
  struct Case {
    const char* id;
    Vector3 want;
  };
  const Case cases[] = {{"pack_box", {0, 0.08f, 0.34f}},    {"pack_barrel", {0, 0.06f, 0.38f}},
                        {"pack_turtle", {0, 0.02f, 0.38f}}, {"pack_rocket", {0, 0.02f, 0.32f}},
                        {"pack_hiker", {0, 0.08f, 0.31f}},  {"pack_x", {0, 0.08f, 0.31f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_NEAR(glm::length(OutfitKit::pack_coil_point(c.id) - c.want), 0.0f, 1e-6f);
  }
}

TEST_F(OutfitKitTest, DarkenAndLighten) {
  const Color c(0.8f, 0.4f, 0.2f, 0.5f);
  expect_color(OutfitKit::darkened(c, 0.25f), Color(0.6f, 0.3f, 0.15f, 0.5f));
  expect_color(OutfitKit::lightened(c, 0.5f), Color(0.9f, 0.7f, 0.6f, 0.5f));
  expect_color(OutfitKit::darkened(c, 0.0f), c);
}

}  // namespace
}  // namespace tez
