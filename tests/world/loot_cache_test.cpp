// The loot cache: where its ground search settles it, when climbers open it, what the opening
// records and tells the overlay, the reveal's life, and the item models by slot.
#include "world/loot_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "core/gear_catalog.h"
#include "core/i_save_listener.h"
#include "core/juice.h"
#include "core/phys_layers.h"
#include "core/save_game.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "player/climber_juice.h"
#include "player/outfit_kit.h"
#include "tests/support/physics_scene.h"
#include "ui/i_hud.h"
#include "world/i_unlock_banner.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Basis;
using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Tolerance for positions, directions and scales. It has to stay well below the 0.005 lift
// expected in the ground search, or a cache left lying at its anchor would pass for one settled on
// the rock.
constexpr float EPS = 1e-3f;

// The overlay and a save listener in one: what reaches them, in order.
class RecordingHud : public eng::Node, public IHud, public IUnlockBanner, public ISaveListener {
 public:
  // No test hands this node to a cache or to the save. Membership of the two groups is its sole
  // link to them, so without these calls both lists would stay empty.
  RecordingHud() : eng::Node("Hud") {
    add_to_group("hud");
    add_to_group(SaveGame::LISTENERS);
  }
  // Both overlay calls write into one list, which keeps their relative order. A plain event ends
  // in its duration ("...|3.0"), while a banner starts with "unlock ", so the expected strings
  // also tell which call was made.
  void show_event(std::string_view text, float seconds) override { lines.push_back(eng::fmt("%s|%.1f", text, seconds)); }
  void show_unlock(std::string_view item, std::string_view source) override {
    lines.push_back(eng::fmt("unlock %s|%s", item, source));
  }
  void on_save_changed(std::string_view what) override {
    notes.emplace_back(what);
    // Most tests leave the hook unset, and calling an empty std::function throws. The note is
    // stored first, so whatever the hook does comes after it in the record.
    if (on_change) on_change(what);
  }
  std::vector<std::string> lines;
  std::vector<std::string> notes;
  std::function<void(std::string_view)> on_change;
};

class LootCacheTest : public ::testing::Test {
 protected:
  // The save is static state shared by the whole test binary. It is cleared before a test adds its
  // caches, because a cache compares its id with the save as it enters the tree.
  LootCacheTest() {
    SaveGame::reset_for_tests();
    SaveGame::reset_memory();
    hud = scene.root()->make_child<RecordingHud>();
  }
  // The body runs before the members are destroyed, so the save is reset while the scene's nodes
  // still exist.
  ~LootCacheTest() override { SaveGame::reset_for_tests(); }

  // Level rock whose top is y = top, spanning x and z to ±half.
  void ground(float top = 0.0f, float half = 6.0f) {
    // The box is 1 m high, so its centre lies half a metre under the wanted top: top = 120 puts
    // the centre at y = 119.5.
    WorldKit::collider_box(scene.root(), Vector3(2.0f * half, 1.0f, 2.0f * half),
                           eng::Transform3D(Vector3(0.0f, top - 0.5f, 0.0f)));
  }
  // A solo cache of the catalogue as the level builder makes it: fields, then at its anchor.
  LootCache* solo(const std::string& id, const std::string& item, const Vector3& anchor = Vector3(0.0f),
                  std::string kind = "chest") {
    // The fields are filled while the cache is still outside the tree. The id in particular must
    // be there before add_child, since a cache whose id is already found has to be open as soon as
    // it is added.
    auto c = std::make_unique<LootCache>();
    c->cache_id = id;
    c->item_id = item;
    c->kind = std::move(kind);
    c->anchor = anchor;
    // Straight ahead along +z, which needs no turn. Tests that check the turning overwrite this
    // after solo() returns, which works because the search waits for the second tick.
    c->face_to = anchor + Vector3(0.0f, 0.0f, 5.0f);
    c->search_min = 0.0f;
    c->search_max = 1.6f;
    c->set_position(anchor);
    // The tree takes ownership. The returned pointer stays valid until the cache is freed or the
    // scene goes.
    return scene.root()->add_child(std::move(c));
  }
  LootCache* team(std::vector<std::string> items) {
    auto c = std::make_unique<LootCache>();
    c->manual = true;
    c->cache_id = "tc_t5";
    c->team_items = std::move(items);
    // front() on an empty vector is undefined, hence the check before it.
    c->item_id = c->team_items.empty() ? "" : c->team_items.front();
    // Set by hand because no test runs the ground search for a team chest.
    c->placed = true;
    return scene.root()->add_child(std::move(c));
  }
  eng::Node3D* climber_at(const Vector3& p) {
    auto* c = scene.root()->make_child<eng::Node3D>("Climber");
    c->add_to_group("climbers");
    c->set_position(p);
    return c;
  }
  // Steps whole frames at 60 per second, so frames(60) is one second of lid swing or reveal.
  // Settling and proximity are stepped with scene.ticks() instead.
  void frames(int n) {
    for (int i = 0; i < n; ++i) scene.tree.frame(1.0 / 60.0);
  }

  test::PhysicsScene scene;
  // Not owned here: the scene's root holds the node.
  RecordingHud* hud = nullptr;
};

// --- the ground search ------------------------------------------------------------------------

TEST(LootCacheCandidates, RingsAroundTheAnchorInTheirOrder) {
  struct Row {
    float min, max;
    bool anchor_first;
    std::vector<std::pair<float, int>> rings;  // radius, points
  };
  // Rings lie 0.4 m apart and stop at the maximum. From 0 the first is at 0.45, so with a maximum
  // of 1.6 the ring at 1.25 is the last, as 1.65 would be too far. The point counts fit seven per
  // metre of radius, rounded down, with at least eight: 1.65 gives 11, 2.05 gives 14, 0.45 gives
  // 8. The anchor itself is a candidate only in the rows whose minimum is 0.
  const Row rows[] = {
      {0.0f, 2.4f, true, {{0.45f, 8}, {0.85f, 8}, {1.25f, 8}, {1.65f, 11}, {2.05f, 14}}},  // 50
      {0.0f, 1.6f, true, {{0.45f, 8}, {0.85f, 8}, {1.25f, 8}}},                            // 25
      {1.2f, 2.6f, false, {{1.2f, 8}, {1.6f, 11}, {2.0f, 14}, {2.4f, 16}}},                // 49
  };
  // Away from the origin on all three axes, so that points laid around the world origin instead of
  // the anchor would fail.
  const Vector3 anchor(3.0f, 7.0f, -2.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(eng::fmt("%.1f..%.1f", row.min, row.max));
    const std::vector<Vector3> pts = LootCache::candidates(anchor, row.min, row.max, "g_tent");
    std::size_t want = row.anchor_first ? 1 : 0;
    for (const auto& ring : row.rings) want += static_cast<std::size_t>(ring.second);
    // Fatal on a mismatch, because the loops below index pts without another bounds check.
    ASSERT_EQ(pts.size(), want);
    // Runs on through all the rings without a reset, so the check covers their order as well as
    // their radii.
    std::size_t k = 0;
    if (row.anchor_first) {
      EXPECT_EQ(pts[k++], anchor);
    }
    for (const auto& [r, n] : row.rings)
      for (int i = 0; i < n; ++i, ++k) {
        const Vector3 d = pts[k] - anchor;
        EXPECT_NEAR(d.y, 0.0f, 1e-6f);
        EXPECT_NEAR(std::hypot(d.x, d.z), r, 1e-4f) << "point " << i << " of the ring " << r;
      }
  }
  // The start angle follows the id, the same on every run.
  const auto first = [](std::string_view id) { return LootCache::candidates(Vector3(0.0f), 0.5f, 0.5f, id)[0]; };
  EXPECT_EQ(first("g_tent"), first("g_tent"));
  // With minimum and maximum both 0.5 there is a single ring and no anchor point, so [0] lies on
  // that ring. At this radius 0.01 m apart means start angles differing by about 0.02 rad.
  EXPECT_GT(glm::length(first("g_tent") - first("c_t5")), 0.01f);
}

// UNROTATED means that no usable ground was found: the basis stays the identity and placed stays
// false. The other two are settled poses, standing straight up or leaning with the rock.
enum class Pose { TILTED, UPRIGHT, UNROTATED };

TEST_F(LootCacheTest, GroundSearchSettlesOnTheFirstGoodSpot) {
  struct Row {
    const char* name;
    std::function<void(eng::Node*)> build;
    // The expected return value of place_on_ground(), which is not the same as being placed. Where
    // the anchor has usable ground but no candidate passes the other checks, the call returns
    // false and the cache still settles upright at the anchor with placed set.
    bool passes;
    // Where its origin ends, when exactly known; otherwise off the anchor by a ring's radius.
    std::optional<Vector3> spot;
    Pose pose;
    Vector3 up{0.0f, 1.0f, 0.0f};
  };
  const float slope10 = 10.0f * static_cast<float>(eng::kPi / 180.0);
  const float slope30 = 30.0f * static_cast<float>(eng::kPi / 180.0);
  const float slope40 = 40.0f * static_cast<float>(eng::kPi / 180.0);
  const auto tilted_ground = [](float angle) {
    // Rock tilted about z through the origin: its top rises towards -x.
    return [angle](eng::Node* root) {
      const Basis b(Vector3(0.0f, 0.0f, 1.0f), angle);
      // The centre's offset is turned together with the box, so the tilted top face still passes
      // through the origin. The anchor is then at ground height for all angles, and the rows
      // differ in steepness alone.
      WorldKit::collider_box(root, Vector3(12.0f, 1.0f, 12.0f), eng::Transform3D(b, b.xform(Vector3(0.0f, -0.5f, 0.0f))));
    };
  };
  const auto level = [](eng::Node* root, float top) {
    WorldKit::collider_box(root, Vector3(12.0f, 1.0f, 12.0f), eng::Transform3D(Vector3(0.0f, top - 0.5f, 0.0f)));
  };
  const Row rows[] = {
      {"free level anchor", [&](eng::Node* r) { level(r, 0.0f); }, true, Vector3(0.0f, 0.005f, 0.0f), Pose::UPRIGHT},
      {"all too steep", tilted_ground(slope40), false, Vector3(0.0f), Pose::UNROTATED},
      {"ground too low", [&](eng::Node* r) { level(r, -1.5f); }, false, Vector3(0.0f), Pose::UNROTATED},
      {"ground too high", [&](eng::Node* r) { level(r, 1.25f); }, false, Vector3(0.0f), Pose::UNROTATED},
      {"nothing hit", [](eng::Node*) {}, false, Vector3(0.0f), Pose::UNROTATED},
      {"gentle slope tilts", tilted_ground(slope10), true,
       Vector3(-std::sin(slope10), std::cos(slope10), 0.0f) * LootCache::LIFT, Pose::TILTED,
       Vector3(-std::sin(slope10), std::cos(slope10), 0.0f)},
      {"slope rising into the box", tilted_ground(slope30), false, Vector3(0.0f, 0.005f, 0.0f), Pose::UPRIGHT},
      {"blocked box at the anchor",
       [&](eng::Node* r) {
         level(r, 0.0f);
         // The pillar fills y = 0 to 2 right over the anchor, so the anchor fails and a ring point
         // has to serve. Which one depends on the start angle taken from the id, hence no exact
         // spot in this row.
         WorldKit::collider_box(r, Vector3(0.3f, 2.0f, 0.3f), eng::Transform3D(Vector3(0.0f, 1.0f, 0.0f)));
       },
       true, std::nullopt, Pose::UPRIGHT},
      {"blocked everywhere by a moving body",
       [&](eng::Node* r) {
         level(r, 0.0f);
         // The slab spans y = 0.3 to 0.5 and reaches 5 m out, beyond the last ring. The expected
         // height is 0.005 and not 0.505: the ground search must look through this layer, while
         // the clearance test must count it as an obstacle.
         WorldKit::static_body(r, eng::Transform3D(Vector3(0.0f, 0.4f, 0.0f)), eng::Shape::box(Vector3(10.0f, 0.2f, 10.0f)),
                               PhysLayers::MECHANISMS);
       },
       false, Vector3(0.0f, 0.005f, 0.0f), Pose::UPRIGHT},
      {"no headroom",
       [&](eng::Node* r) {
         level(r, 0.0f);
         // The underside is at 1.575 - 0.125 = 1.45 m above the rock. The slab reaches 5 m out,
         // past the last ring at 1.25 m, so moving sideways gains no headroom.
         WorldKit::collider_box(r, Vector3(10.0f, 0.25f, 10.0f), eng::Transform3D(Vector3(0.0f, 1.575f, 0.0f)));
       },
       false, Vector3(0.0f, 0.005f, 0.0f), Pose::UPRIGHT},
      {"overhanging corner",
       [](eng::Node* r) {
         // A ledge whose edge runs 0.2 m from the anchor: no turn keeps all four corners on it.
         WorldKit::collider_box(r, Vector3(6.0f, 1.0f, 6.0f), eng::Transform3D(Vector3(-2.8f, -0.5f, 0.0f)));
       },
       false, Vector3(0.0f, 0.005f, 0.0f), Pose::UPRIGHT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A scene of its own for each row, so the rock and obstacles of one row cannot hold up or
    // block the next.
    test::PhysicsScene s;
    row.build(s.root());
    auto c = std::make_unique<LootCache>();
    c->cache_id = "g_tent";
    c->face_to = Vector3(4.0f, 0.0f, 4.0f);
    // Zero leaves the anchor as the sole candidate for the ledge. With rings, a point further in
    // over the ledge could have room for all four corners and the row would pass.
    c->search_max = row.name == std::string("overhanging corner") ? 0.0f : 1.6f;
    LootCache* cache = s.root()->add_child(std::move(c));

    EXPECT_EQ(cache->place_on_ground(), row.passes);
    const eng::Transform3D& t = cache->global_transform();
    if (row.spot) {
      EXPECT_NEAR(glm::length(t.origin - *row.spot), 0.0f, EPS) << t.origin.x << "," << t.origin.y << "," << t.origin.z;
    } else {
      // The bounds enclose the rings from 0.45 to 1.25 m and shut out the anchor itself.
      const float off = std::hypot(t.origin.x, t.origin.z);
      EXPECT_GT(off, 0.4f);
      EXPECT_LT(off, 1.3f);
    }
    switch (row.pose) {
      case Pose::UNROTATED:
        EXPECT_TRUE(t.basis.is_equal_approx(Basis(), EPS));
        EXPECT_FALSE(cache->placed);
        break;
      case Pose::UPRIGHT:
      case Pose::TILTED: {
        EXPECT_NEAR(glm::length(t.basis.y() - row.up), 0.0f, EPS);
        EXPECT_NEAR(glm::dot(t.basis.x(), t.basis.z()), 0.0f, EPS);
        // Its front turns towards face_to (horizontally).
        const Vector3 to = cache->face_to - t.origin;
        // Measured from where the cache ended, not from the anchor, because a move to a ring point
        // changes the direction to face_to.
        const Vector3 want = glm::normalize(Vector3(to.x, 0.0f, to.z));
        const Vector3 front = t.basis.z();
        // A cosine of 0.999 allows an error of about 2.6 degrees.
        EXPECT_GT(glm::dot(glm::normalize(Vector3(front.x, 0.0f, front.z)), want), 0.999f);
        EXPECT_TRUE(cache->placed);
        break;
      }
    }
    if (row.passes) {
      // What it settled on really is clear and supported: nothing solid in the box.
      eng::OverlapHit hit[1];
      // Takes the lift back along the cache's own up axis, which on a slope is the rock's normal
      // and not the world's y.
      const Vector3 ground_point = t.origin - t.basis.y() * LootCache::LIFT;
      // Keeps the heading alone: a front of equal x and z gives 45 degrees. The clearance box
      // stands upright even when the cache itself leans with the slope.
      const Basis yaw(Vector3(0.0f, 1.0f, 0.0f), std::atan2(t.basis.z().x, t.basis.z().z));
      EXPECT_EQ(s.world->overlap_shape(eng::Shape::box(LootCache::CLEARANCE),
                                       eng::Transform3D(yaw, ground_point + Vector3(0.0f, LootCache::CLEARANCE_Y, 0.0f)),
                                       {.mask = PhysLayers::SOLID_MASK}, hit),
                0u);
    }
  }
}

TEST_F(LootCacheTest, SearchesOnItsSecondTickOnly) {
  ground();
  LootCache* c = solo("g_tent", "hat_top");
  c->face_to = Vector3(5.0f, 0.0f, 0.0f);
  scene.ticks(1);
  EXPECT_FALSE(c->placed);
  // The first tick must leave the pose alone too, not just the flag.
  EXPECT_TRUE(c->global_transform().basis.is_equal_approx(Basis(), EPS));
  scene.ticks(1);
  EXPECT_TRUE(c->placed);
  EXPECT_NEAR(c->global_transform().basis.z().x, 1.0f, EPS);  // turned to face +x
  EXPECT_NEAR(c->global_position().y, LootCache::LIFT, EPS);
}

// --- opening by proximity ---------------------------------------------------------------------

TEST_F(LootCacheTest, OpensForTheFirstClimberInsideItsReach) {
  struct Row {
    const char* name;
    Vector3 climber;  // relative to the anchor
    bool opens;
  };
  // The reach is an upright cylinder and not a sphere. The second row is 2.0 m away in a straight
  // line and opens, while the third is about 1.39 m away and does not, being 1.3 m out sideways.
  // The rows bracket the limits: 1.2 to 1.3 m out, 1.6 to 1.8 m up, 0.4 to 0.6 m down.
  const Row rows[] = {
      {"1.2 m out, 1.8 m up", {1.2f, 1.8f, 0.0f}, false},
      {"1.2 m out, 1.6 m up", {1.2f, 1.6f, 0.0f}, true},
      {"1.3 m out at its height", {0.0f, 0.5f, 1.3f}, false},
      {"beside it, 0.4 m below", {0.3f, -0.4f, 0.3f}, true},
      {"beside it, 0.6 m below", {0.3f, -0.6f, 0.3f}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A row that opens the cache leaves g_tent found. Without this reset the next row's cache
    // would start open.
    SaveGame::reset_memory();
    test::PhysicsScene s;
    WorldKit::collider_box(s.root(), Vector3(12.0f, 1.0f, 12.0f), eng::Transform3D(Vector3(0.0f, -0.5f, 0.0f)));
    auto c = std::make_unique<LootCache>();
    c->cache_id = "g_tent";
    c->item_id = "hat_top";
    LootCache* cache = s.root()->add_child(std::move(c));
    // The climber arrives after settling, so the single tick below is the one that decides.
    s.ticks(2);  // settled
    ASSERT_TRUE(cache->placed);
    auto* climber = s.root()->make_child<eng::Node3D>("Climber");
    climber->add_to_group("climbers");
    climber->set_position(row.climber);
    s.ticks(1);
    EXPECT_EQ(cache->is_open(), row.opens);
    EXPECT_EQ(SaveGame::is_found("g_tent"), row.opens);
  }
}

TEST_F(LootCacheTest, NeverOpensByProximityBeforeItSettlesNorInManualMode) {
  ground();
  LootCache* c = solo("g_tent", "hat_top");
  LootCache* t = team({"hat_yin", "hat_yang"});
  // Within reach of both chests from the start, as the team chest also stands at the origin.
  // Distance is therefore never what keeps either one shut.
  climber_at(Vector3(0.2f, 0.5f, 0.0f));
  scene.ticks(2);
  EXPECT_FALSE(c->is_open()) << "the ticks before settling do nothing else";
  scene.ticks(1);
  EXPECT_TRUE(c->is_open());
  scene.ticks(5);
  EXPECT_FALSE(t->is_open());
  EXPECT_EQ(scene.tree.group_size("loot_caches"), 1u) << "the solo cache joins, the team chest does not";
}

TEST_F(LootCacheTest, AFindFromAnEarlierRunStartsOpenQuietlyAndStillSettles) {
  // Must precede solo(), because the cache looks itself up in the save when it enters the tree.
  SaveGame::mark_found("g_tent");
  ground();
  LootCache* c = solo("g_tent", "hat_top");
  c->face_to = Vector3(-5.0f, 0.0f, 0.0f);
  EXPECT_TRUE(c->is_open());
  EXPECT_FALSE(c->marker()->is_visible());
  // No frame has run yet, so the lid has to be put in its open pose directly instead of swinging
  // there.
  EXPECT_NEAR(c->lid()->basis().z().y, std::sin(-LootCache::LID_OPEN), EPS);  // the lid stands open
  EXPECT_EQ(c->reveal(), nullptr);
  climber_at(Vector3(0.0f, 0.5f, 0.0f));
  scene.ticks(3);
  EXPECT_NEAR(c->global_transform().basis.z().x, -1.0f, EPS) << "searched on its second tick";
  EXPECT_THAT(hud->lines, IsEmpty());
  EXPECT_THAT(hud->notes, IsEmpty());
  // Starting open is not an opening: the item is not granted again from the found mark, even with
  // a climber beside the cache.
  EXPECT_FALSE(SaveGame::is_unlocked("hat_top"));
}

// --- what the opening records and says --------------------------------------------------------

TEST_F(LootCacheTest, SoloOpeningRecordsSavesAndTellsTheOverlay) {
  struct Row {
    const char* name;
    std::function<void()> before;  // save state before it opens
    std::vector<std::string> lines;
    std::vector<std::string> notes;
  };
  // Taken from the catalogue, so the expected line follows a renamed item.
  const std::string hat = GearCatalog::name_of("hat_top");
  const Row rows[] = {
      {"new item", [] {}, {"unlock hat_top|Тайник 1 из 16"}, {"found", "unlock"}},
      {"owned item", [] { SaveGame::unlock("hat_top"); },
       {"Тайник 1 из 16 · «" + hat + "» уже в гардеробе|3.0"}, {"found"}},
      {"nothing new",
       [] {
         SaveGame::mark_found("g_tent");
         SaveGame::unlock("hat_top");
       },
       {}, {}},
      {"an edited save's unknown and repeated ids do not count",
       [] {
         // Sixteen entries, of which c_t5 alone counts, and only once. With g_tent added the
         // banner must say 2, where the plain length of the list would give 17.
         SaveGame::found = {"c_t5", "c_t5", "zz_nope", "", "c_t5", "x1", "x2", "x3",
                            "x4",   "x5",   "x6",      "x7", "x8", "x9", "x10", "x11"};
       },
       {"unlock hat_top|Тайник 2 из 16"}, {"found", "unlock"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SaveGame::reset_memory();
    hud->lines.clear();
    hud->notes.clear();
    LootCache* c = solo("g_tent", "hat_top");
    // Runs after the cache is in the tree, so the "nothing new" row still begins with a closed
    // cache although g_tent is then marked found. It also runs after the lists are cleared, so the
    // expected notes show that mark_found() and unlock() send none by themselves.
    row.before();
    int opened = 0;
    // Counts a signal only if it carries this very cache.
    c->opened.connect([&](LootCache* who) { opened += who == c; });
    c->open();
    // The second call must change nothing: one signal, one entry in the save, no repeated line.
    c->open();
    EXPECT_TRUE(c->is_open());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(SaveGame::is_found("g_tent"));
    EXPECT_EQ(std::count(SaveGame::found.begin(), SaveGame::found.end(), "g_tent"), 1);
    EXPECT_TRUE(SaveGame::is_unlocked("hat_top"));
    EXPECT_EQ(hud->lines, row.lines);
    EXPECT_EQ(hud->notes, row.notes);
    // Freeing is deferred, so the flush removes the cache, and with it the connection to this
    // row's local variables, before the next row begins.
    c->queue_free();
    scene.tree.flush_frees();
  }
}

TEST_F(LootCacheTest, TheSixteenthFindsRewardBannerComesFirst) {
  // The game flow's part: on "found" with every cache found, it unlocks the reward.
  hud->on_change = [this](std::string_view what) {
    // The order of the conditions matters: unlock() changes the save, so it may run only once the
    // count is full.
    if (what == "found" && SaveGame::found_count() == GearCatalog::total_caches() && SaveGame::unlock("hat_viking"))
      hud->show_unlock("hat_viking", "Все 16 тайников найдены!");
  };
  // Marks the other 15, so that opening g_tent is what completes the set.
  for (const GearCache& other : GearCatalog::CACHES)
    if (other.id != "g_tent") SaveGame::mark_found(other.id);
  LootCache* c = solo("g_tent", "hat_top");
  c->open();
  // The reward's line can come first only if open() sends the "found" note, and the hook has
  // finished with it, before the cache shows its own banner.
  EXPECT_THAT(hud->lines, ElementsAre("unlock hat_viking|Все 16 тайников найдены!", "unlock hat_top|Тайник 16 из 16"));
}

TEST_F(LootCacheTest, TeamOpeningUnlocksEveryNewItem) {
  struct Row {
    const char* name;
    std::vector<std::string> owned;
    std::vector<std::string> lines;
    std::vector<std::string> notes;
  };
  // Each new item gets its own banner, but the listeners hear of the unlocks once per opening: two
  // new items give two lines and one note. With nothing new there is a single plain event and no
  // note.
  const Row rows[] = {
      {"one of two new", {"hat_yang"}, {"unlock hat_yin|Командный тайник"}, {"unlock"}},
      {"both new", {}, {"unlock hat_yin|Командный тайник", "unlock hat_yang|Командный тайник"}, {"unlock"}},
      {"all owned (opened again after a restart)", {"hat_yin", "hat_yang"},
       {"Командный тайник открыт · всё уже есть в гардеробе|3.0"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SaveGame::reset_memory();
    SaveGame::mark_team_found("tc_t5");  // team chests ignore the save at start
    for (const std::string& item : row.owned) SaveGame::unlock(item);
    hud->lines.clear();
    hud->notes.clear();
    LootCache* c = team({"hat_yin", "hat_yang"});
    EXPECT_FALSE(c->is_open());
    EXPECT_TRUE(c->marker()->is_visible());
    c->open();
    c->open();
    EXPECT_TRUE(SaveGame::is_unlocked("hat_yin"));
    EXPECT_TRUE(SaveGame::is_unlocked("hat_yang"));
    // The id was marked before the opening, so exactly one element also shows that a second mark
    // adds no duplicate. Team finds stay out of the solo list, which would otherwise raise its
    // count.
    EXPECT_THAT(SaveGame::team_found, ElementsAre("tc_t5"));
    EXPECT_THAT(SaveGame::found, IsEmpty());
    EXPECT_EQ(hud->lines, row.lines);
    EXPECT_EQ(hud->notes, row.notes);
    c->queue_free();
    scene.tree.flush_frees();
  }
}

// --- lid, marker, effects and reveal ----------------------------------------------------------

TEST_F(LootCacheTest, OpeningSwingsTheLidHidesTheMarkerAndThrowsDustOfItsHeight) {
  auto* juice = scene.root()->make_child<Juice>();
  ground(120.0f);
  LootCache* chest = solo("g_tent", "hat_top", Vector3(0.0f, 120.0f, 0.0f));
  LootCache* pack = solo("l_ice", "rope_gold", Vector3(3.0f, 120.0f, 0.0f), "pack");
  EXPECT_TRUE(chest->marker()->is_visible());
  EXPECT_EQ(pack->lid()->name(), "Flap");
  const int sparks_before = juice->spark_cursor();
  chest->open();
  pack->open();
  EXPECT_FALSE(chest->marker()->is_visible());
  // The sum for both openings, as is the count of ten puffs below.
  EXPECT_EQ(juice->spark_cursor() - sparks_before, 60);
  int puffs = 0;
  for (const Juice::Puff& p : juice->puffs()) {
    // The list also holds spent puffs, whose colours say nothing about this opening.
    if (p.life <= 0.0f) continue;
    ++puffs;
    EXPECT_GT(p.color.b, 0.9f) << "snow dust at 120 m";
  }
  EXPECT_EQ(puffs, 10);
  frames(40);  // past both swings
  // The chest's lid tipped back by 105°, the pack's flap flipped over by 120°.
  EXPECT_NEAR(chest->lid()->basis().y().z, std::sin(LootCache::LID_OPEN), EPS);
  // Sine and cosine are both needed to fix the angle. The sine of 105 degrees equals that of 75,
  // and the cosine is the same for a lid swung the other way.
  EXPECT_NEAR(chest->lid()->basis().y().y, std::cos(LootCache::LID_OPEN), EPS);
  EXPECT_NEAR(pack->lid()->basis().y().y, std::cos(LootCache::FLAP_OPEN), EPS);
  EXPECT_NEAR(pack->lid()->basis().y().z, std::sin(LootCache::FLAP_OPEN), EPS);
}

TEST_F(LootCacheTest, TheRevealRisesGrowsTurnsAndGoes) {
  LootCache* c = team({"hat_top", "rope_gold"});
  c->open();
  ASSERT_NE(c->reveal(), nullptr);
  eng::Label3D* label = c->reveal_label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "★ " + GearCatalog::name_of("hat_top") + " + " + GearCatalog::name_of("rope_gold") + " ★");
  EXPECT_TRUE(label->no_depth_test);
  EXPECT_EQ(label->billboard, eng::Label3D::Billboard::ENABLED);
  EXPECT_FLOAT_EQ(label->font_size, 72.0f);
  EXPECT_NEAR(c->reveal()->position().y, 0.35f, EPS);
  // Read before any frame has run: the reveal starts small but not at zero scale.
  EXPECT_NEAR(c->reveal()->scale().x, 0.05f, EPS);
  // Two items 0.62 m apart, each scaled by its slot.
  eng::Node3D* model = dynamic_cast<eng::Node3D*>(c->reveal()->find_child("Model"));
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->child_count(), 2u);
  auto* hat = dynamic_cast<eng::Node3D*>(model->child(0));
  auto* rope = dynamic_cast<eng::Node3D*>(model->child(1));
  EXPECT_NEAR(hat->position().x, -0.31f, EPS);
  EXPECT_NEAR(rope->position().x, 0.31f, EPS);
  // The reveal's scale per slot differs from the holder's own in build_item_model(): 1.6 against
  // 1.0 for a hat, 1.0 against 1.2 for a rope.
  EXPECT_NEAR(hat->scale().x, 1.6f, EPS);
  EXPECT_NEAR(rope->scale().x, 1.0f, EPS);

  frames(60);  // one second: fully grown, risen 0.6 m, turned 3 rad
  EXPECT_NEAR(c->reveal_age(), 1.0, 1e-6);
  EXPECT_NEAR(c->reveal()->scale().x, 1.0f, 0.01f);
  // 0.35 at the start plus 0.6 risen.
  EXPECT_NEAR(c->reveal()->position().y, 0.95f, EPS);
  const Vector3 turned = model->basis().z();
  // atan2 gives angles up to pi, so 3 rad can still be compared directly. A little later, at 3.3
  // rad, it would read about -2.98.
  EXPECT_NEAR(std::atan2(turned.x, turned.z), 3.0f, 0.01f);
  // 60 + 127 = 187 frames are about 3.117 s. 186 would land on 3.1 exactly, where rounding could
  // decide either way.
  frames(60 * 2 + 7);  // just past 3.1 s: gone
  EXPECT_EQ(c->reveal(), nullptr);
  EXPECT_EQ(c->reveal_age(), -1.0);
  // reveal() is null at once, but the node itself is given one more frame to leave the tree.
  frames(1);
  EXPECT_EQ(c->find_child("Reveal"), nullptr);
}

// --- item models ------------------------------------------------------------------------------

TEST(LootCacheItemModel, EachSlotFillsItsHolder) {
  struct Row {
    const char* item;
    Vector3 position;
    float scale;
    // The outfit builder behind it and the pieces added after it.
    void (*builder)(eng::Node*, std::string_view);
    std::size_t extra;
  };
  // An unknown id still yields a holder, empty and at scale 1, so the result is not null for any
  // of these rows. The jacket has no outfit builder behind it and consists of its four own pieces.
  const Row rows[] = {
      {"hat_top", {0.0f, -0.3f, 0.0f}, 1.0f, &OutfitKit::build_hat, 0},
      {"pack_hiker", {0.0f, 0.05f, -0.15f}, 0.8f, &OutfitKit::build_pack, 0},
      {"gloves_sticky", {0.0f, 0.0f, 0.0f}, 1.8f, &OutfitKit::build_cuff, 4},
      {"chalk_std", {0.0f, 0.1f, 0.0f}, 1.8f, &OutfitKit::build_chalk, 0},
      {"rope_gold", {0.0f, 0.0f, 0.0f}, 1.2f, &OutfitKit::build_coil, 1},
      {"jacket_orange", {0.0f, 0.0f, 0.0f}, 1.0f, nullptr, 4},
      {"hat_nope", {0.0f, 0.0f, 0.0f}, 1.0f, nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    eng::Node3D parent;
    eng::Node3D* holder = LootCache::build_item_model(&parent, row.item);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), &parent);
    EXPECT_NEAR(glm::length(holder->position() - row.position), 0.0f, EPS);
    EXPECT_NEAR(holder->scale().x, row.scale, EPS);
    std::size_t want = row.extra;
    if (row.builder) {
      eng::Node3D alone;
      // Runs the same builder on a bare node and counts what it makes. The expected total then
      // follows changes in the outfit, and just the extra pieces are fixed numbers.
      row.builder(&alone, row.item);
      want += alone.child_count();
    }
    EXPECT_EQ(holder->child_count(), want);
  }
  // The palm of sticky gloves takes their colour; the carabiner of the gold rope is gold.
  eng::Node3D parent;
  eng::Node3D* gloves = LootCache::build_item_model(&parent, "gloves_sticky");
  // The four extra pieces come after the builder's, so the fourth child from the end is the first
  // of them, the palm. Adding or reordering extras for gloves moves this index.
  const auto* palm = dynamic_cast<eng::MeshInstance3D*>(gloves->child(gloves->child_count() - 4));
  ASSERT_NE(palm, nullptr);
  EXPECT_EQ(palm->material()->param_color("albedo"), OutfitKit::palm_color("gloves_sticky"));
}

}  // namespace
}  // namespace tez
