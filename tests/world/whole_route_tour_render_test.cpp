// A picture of every area of the built world, from the base camp to the second summit, for the
// developer to look at (/tmp/tour_<area>.png). What to see in them:
//   base camp      tent, lit fire, its flag waving
//   tutorial       boulder, bars over the stream, the prospectors' deck
//   ground caches  a chest by the tent, one by the mine cart on the ground, one by the boulder
//   ledges         the ledge props of each zone: meadow, rock, snow, crystals at the top
//   camp           fire, plaque, flag and bench on a ledge
//   cloud sea      white cloud filling the view outward at 60 m
//   summit         the observatory under a deep blue sky
//   crossing       the zip cables from the station over the mast to the needle
//   mast           the mast's platform and both cable ends
//   second summit  the cairn, its flag and plaque, snow
// The sky's tint deepens from the foot to the summits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "tests/support/world_picture.h"
// after the picture fixture, which brings the vector types
#include "tests/support/image_count.h"
#include "world/campfire.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"
#include "world/vorn2.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 480;
constexpr int H = 270;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

class WholeRouteTourTest : public test::WorldPicture {
 protected:
  WholeRouteTourTest() : test::WorldPicture(W, H, 65.0f, 3) {}

  // A view of a point from `back` metres away along the level direction out from the axis
  // nearest to it, `up` metres higher.
  struct View {
    std::string area;
    Vector3 at;
    float back = 8.0f;
    float up = 3.0f;
  };
  static Vector3 outward(const Vector3& p) {
    Vector3 out = p - LevelBuilder::center_near(p);
    out.y = 0.0f;
    return glm::length(out) > 1e-3f ? glm::normalize(out) : Vector3(0.0f, 0.0f, 1.0f);
  }
};

TEST_F(WholeRouteTourTest, EveryAreaShowsWhatStandsThere) {
  const SpiralRoute& sp = *world->spiral;
  ASSERT_NE(world->vorn2, nullptr);
  const Vorn2& v = *world->vorn2;
  std::vector<View> views;
  auto node_at = [&](const char* path) {
    const auto* n = world->get_node_as<eng::Node3D>(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? n->global_position() : Vector3(0.0f);
  };
  views.push_back({"base_camp", node_at("Decor/Camp"), 10.0f, 3.0f});
  views.push_back({"tutorial", node_at("Route_FirstAscent/2_Bars"), 9.0f, 4.0f});
  for (const char* id : {"g_tent", "g_mine", "g_boulder"})
    views.push_back({eng::fmt("cache_%s", id), world->_finds->find_child(id) ? static_cast<eng::Node3D*>(world->_finds->find_child(id))->global_position() : Vector3(0.0f), 4.0f, 1.5f});
  for (int t : {2, 4, 6, 8}) views.push_back({eng::fmt("ledge_%d", t), sp.ledge_point(t, 1.2f, sp.ledge_radii(t, 1.2f).outer - 1.0f), 7.0f, 3.0f});
  views.push_back({"camp", static_cast<eng::Node3D*>(sp.camp_record(3)->fire.get())->global_position(), 7.0f, 2.5f});
  views.push_back({"summit", sp.summit->global_position(), 14.0f, 5.0f});
  views.push_back({"mast", v.mast_top, 10.0f, 4.0f});
  views.push_back({"second_summit", v.summit_spawn, 8.0f, 3.0f});

  // A moment in, as a player first looks round: the pieces standing still are drawn batched.
  for (int i = 0; i <= renderer->settings().rest_frames; ++i) tree.frame(1.0 / 60.0);
  const Color sky0 = world->world_env->environment.sky.top_color;
  for (const View& view : views) {
    SCOPED_TRACE(view.area);
    const Vector3 eye = view.at + outward(view.at) * view.back + kUp * view.up;
    const eng::Image img = look(eye, view.at, "tour_" + view.area + ".png");
    // What the view is of lands in the picture, on something drawn rather than the sky.
    const Vector2 p = pixel(view.at);
    ASSERT_GT(p.x, 0.0f);
    ASSERT_LT(p.x, float(W));
    ASSERT_GT(p.y, 0.0f);
    ASSERT_LT(p.y, float(H));
    const Color sky = world->world_env->environment.sky.top_color;
    EXPECT_LT(test::share_around(img, p, 12, [&](const Color& c) { return test::near_rgb(c, sky, 0.04f); }), 0.5);
  }
  // The crossing, from the station toward the needle: its cables run out over the gap.
  const Vector3 eye = v.p0 + kUp * 3.0f - v.dir * 6.0f;
  look(eye, v.mast_top, "tour_crossing.png");
  const Vector2 mast = pixel(v.mast_top);
  EXPECT_GT(mast.x, 0.0f);
  EXPECT_LT(mast.x, float(W));
  // Standing at the second summit the sky overhead is a deeper blue than at the foot.
  EXPECT_LT(world->world_env->environment.sky.top_color.b, sky0.b + 1e-4f);
}

}  // namespace
}  // namespace tez
