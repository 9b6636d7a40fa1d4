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
#include "tests/support/tour_views.h"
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

class WholeRouteTourTest : public test::WorldPicture {
 protected:
  WholeRouteTourTest() : test::WorldPicture(W, H, 65.0f, 3) {}
};

TEST_F(WholeRouteTourTest, EveryAreaShowsWhatStandsThere) {
  const std::vector<test::TourView> views = test::tour_views(*world);
  ASSERT_FALSE(views.empty());
  // A moment in, as a player first looks round: the pieces standing still are drawn batched.
  for (int i = 0; i <= renderer->settings().rest_frames; ++i) tree.frame(1.0 / 60.0);
  const Color sky0 = world->world_env->environment.sky.top_color;
  for (const test::TourView& view : views) {
    SCOPED_TRACE(view.area);
    EXPECT_GT(glm::length(view.at), 1.0f) << "its node was not found";
    const eng::Image img = look(view.eye, view.at, "tour_" + view.area + ".png");
    // What the view is of lands in the picture, on something drawn rather than the sky.
    const Vector2 p = pixel(view.at);
    ASSERT_GT(p.x, 0.0f);
    ASSERT_LT(p.x, float(W));
    ASSERT_GT(p.y, 0.0f);
    ASSERT_LT(p.y, float(H));
    if (view.sky_around) continue;
    const Color sky = world->world_env->environment.sky.top_color;
    EXPECT_LT(test::share_around(img, p, 12, [&](const Color& c) { return test::near_rgb(c, sky, 0.04f); }), 0.5);
  }
  // Standing at the second summit the sky overhead is a deeper blue than at the foot.
  EXPECT_LT(world->world_env->environment.sky.top_color.b, sky0.b + 1e-4f);
}

}  // namespace
}  // namespace tez
