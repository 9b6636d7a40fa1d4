// A headless picture of a drop rope hanging from a lit camp down an 8 m rock face: the yellow
// rope from its stake at the edge to its foot above the ground, and the label over its foot
// saying whose rope it is; and the same rope halfway through its unroll, shown only from the
// top. The PNGs go to /tmp/drop_rope_*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "coop/drop_rope.h"
#include "tests/coop/team_fixture.h"
#include "tests/coop/team_picture.h"
#include "tests/support/image_count.h"
#include "world/campfire.h"
#include "world/world_kit.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;

constexpr int W = 440;
constexpr int H = 560;

// The rope's lit and shaded sides.
bool rope_yellow(const Color& c) { return c.r > 0.5f && c.g > 0.38f && c.b < 0.3f && c.r > c.b + 0.3f; }
bool label_cream(const Color& c) { return c.r > 0.9f && c.g > 0.82f && c.b > 0.55f && c.b < 0.85f; }

struct Picture {
  eng::Image image;
  // Where the rope's path points and its label land on the screen.
  std::vector<Vector2> path;
  Vector2 label{0.0f};
};

class DropRopeRenderTest : public test::TeamPictureTest {
 protected:
  Picture shoot(int ticks, const std::string& file) {
    Picture pic;
    test::TeamScene s;
    eng::Renderer* renderer = add_picture(s.scene.tree, W, H);
    if (!renderer) return pic;
    eng::Node3D* world = test::figure_stage(s.scene.tree, renderer, Vector3(3.5f, 6.5f, 13.5f), Vector3(0.0f, 4.3f, 1.5f));
    const Color rock(0.5f, 0.47f, 0.45f);
    WorldKit::solid_box(world, Vector3(30, 1, 30), WorldKit::xf(Vector3(0, -0.5f, 0)), Color(0.4f, 0.52f, 0.34f));
    WorldKit::solid_box(world, Vector3(12, 8, 12), WorldKit::xf(Vector3(0, 4, -4)), rock);
    auto fire = std::make_unique<Campfire>();
    fire->camp_id = "t3";
    fire->lit = true;
    fire->set_position(Vector3(0, 8, 0));
    Campfire* lit = world->add_child(std::move(fire));

    DropRope* rope = DropRope::drop_at(lit, s.team, "Сова");
    EXPECT_NE(rope, nullptr);
    if (!rope) return pic;
    s.scene.ticks(ticks);
    const auto* cam = dynamic_cast<eng::Camera3D*>(world->find_child("Camera3D"));
    EXPECT_NE(cam, nullptr);
    if (!cam) return pic;
    for (const Vector3& p : rope->path) pic.path.push_back(cam->unproject_position(p, Vector2(W, H)));
    pic.label = cam->unproject_position(rope->label()->global_position(), Vector2(W, H));
    pic.image = draw(s.scene.tree, renderer, "drop_rope_" + file + ".png", 10);
    return pic;
  }

  static int yellow_near(const Picture& pic, std::size_t point) {
    const Vector2 p = pic.path[point];
    return test::count_in(pic.image, static_cast<int>(p.x), static_cast<int>(p.y), 6, 6, rope_yellow);
  }
};

TEST_F(DropRopeRenderTest, ARopeDownTheFaceBelowALitCampWithItsLabel) {
  const Picture down = shoot(90, "down");
  const Picture half = shoot(39, "unrolling");
  ASSERT_GT(down.image.width(), 0);
  ASSERT_GT(half.image.width(), 0);
  ASSERT_EQ(down.path.size(), 9u);

  // Unrolled: yellow rope at every point from the lip to the foot, and nowhere far beside it.
  // (The label is drawn over the rope where they cross.)
  for (std::size_t i = 0; i < down.path.size(); ++i)
    if (std::abs(down.path[i].y - down.label.y) > 30.0f) {
      EXPECT_GT(yellow_near(down, i), 6) << "point " << i;
    }
  const test::PixelRegion rope = test::find_pixels(down.image, rope_yellow);
  EXPECT_LT(rope.width(), 60) << "one hanging rope";
  EXPECT_GT(rope.height(), static_cast<int>(down.path.back().y - down.path.front().y) - 10);

  // The label over the foot: cream letters on a dark outline, the size of a few words.
  const test::PixelRegion text =
      test::find_pixels(down.image, label_cream, static_cast<int>(down.label.x) - 90,
                        static_cast<int>(down.label.y) - 30, static_cast<int>(down.label.x) + 90,
                        static_cast<int>(down.label.y) + 30);
  EXPECT_GT(text.count, 30);
  EXPECT_GT(text.width(), 60) << "a line of text, not a speck";
  EXPECT_GT(text.height(), 12) << "two lines";

  // Halfway: the top of the rope shows, its lower end not yet.
  EXPECT_GT(yellow_near(half, 1), 4);
  EXPECT_EQ(yellow_near(half, half.path.size() - 2), 0);
}

}  // namespace
}  // namespace tez
