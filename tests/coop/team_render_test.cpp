// A headless picture of two climbers of a team standing side by side, the orange one (slot 0)
// holding the blue one's (slot 1) hand: both in the team jacket of their slot's colour, each
// with its name tag over the head; and the same in network play, where the orange climber,
// the one of this machine, does not see its own tag. The PNGs go to /tmp/team_tags_*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/math_funcs.h"
#include "player/climber_visual.h"
#include "tests/coop/team_fixture.h"
#include "tests/coop/team_picture.h"
#include "tests/support/image_count.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

constexpr int W = 360;
constexpr int H = 300;

struct Picture {
  eng::Image image;
  eng::Vector2 tag[2];  // where each tag's point lands on the screen
  Vector3 hand{0.0f};   // the holding hand's anchor
  Vector3 held{0.0f};   // the held hand's handle
};

class TeamRenderTest : public test::TeamPictureTest {
 protected:
  Picture shoot(bool all_tags, const std::string& file) {
    Picture pic;
    test::TeamScene s;
    eng::Renderer* renderer = add_picture(s.scene.tree, W, H);
    if (!renderer) return pic;
    test::figure_stage(s.scene.tree, renderer, Vector3(0.0f, 1.35f, 3.6f), Vector3(0.0f, 0.95f, 0.0f));
    s.ground();

    const eng::Dictionary outfit{{"jacket", "jacket_team"}};
    Climber* me = s.climber(Vector3(0.45f, 0.6f, 0), eng::kPi, 1.0f, true);
    Climber* mate = s.climber(Vector3(-0.45f, 0.6f, 0), eng::kPi, 1.0f, false);
    mate->player_name = "Сова";
    for (Climber* c : {me, mate}) {
      c->set_outfit_override(outfit);
      c->make_child<ClimberVisual>("Visual");
    }
    s.tick(20);
    s.team->add_member(me, 0);
    s.team->add_member(mate, 1);
    test::TeamScene::grip(*me, Climber::RIGHT, *mate, TeamHandle::HAND_L);
    s.tick(10);
    s.team->show_tags(all_tags);
    pic.hand = me->hands[1].anchor_world;
    pic.held = test::TeamScene::handle(*mate, TeamHandle::HAND_L)->global_position();

    const auto* cam = dynamic_cast<eng::Camera3D*>(s.scene.tree.root()->find_descendant("Camera3D"));
    for (int i = 0; i < 2; ++i) {
      const Climber* c = i == 0 ? me : mate;
      pic.tag[i] = cam ? cam->unproject_position(c->global_position() + Vector3(0, 1.05f, 0), eng::Vector2(W, H))
                       : eng::Vector2(0.0f);
    }
    pic.image = draw(s.scene.tree, renderer, "team_tags_" + file + ".png", 30);
    return pic;
  }

  // Pixels of a colour in a box around a screen point.
  static int count_near(const eng::Image& img, const eng::Vector2& at, int half_w, int half_h, const Color& want,
                        float eps) {
    return test::count_in(img, static_cast<int>(at.x), static_cast<int>(at.y), half_w, half_h,
                          [&](const Color& px) { return test::near_rgb(px, want, eps); });
  }
};

TEST_F(TeamRenderTest, TwoTaggedClimbersHandInHandInTheirSlotColours) {
  const Picture split = shoot(true, "split");
  const Picture network = shoot(false, "network");
  ASSERT_GT(split.image.width(), 0);
  ASSERT_GT(network.image.width(), 0);

  EXPECT_LT(glm::distance(split.hand, split.held), 0.05f) << "the orange hand holds the blue one's";

  const Color orange_tag = Team::color_of(0).lerp(Color(1, 1, 1), 0.3f);
  const Color blue_tag = Team::color_of(1).lerp(Color(1, 1, 1), 0.3f);
  int jacket[2] = {0, 0};
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Color px = split.image.pixel(x, y);
      // The lit and shaded sides of each slot's jacket.
      if (px.r > 0.55f && px.g > 0.25f && px.g < 0.6f && px.b < 0.3f) ++jacket[0];
      if (px.b > 0.6f && px.r < 0.45f && px.g > 0.4f && px.g < px.b) ++jacket[1];
    }
  }
  EXPECT_GT(jacket[0], 800) << "an orange team jacket";
  EXPECT_GT(jacket[1], 800) << "a blue team jacket";

  // Tags stand over the heads, in the slot colours lightened toward white.
  EXPECT_LT(split.tag[0].y, H * 0.3f);
  EXPECT_GT(split.tag[0].x, split.tag[1].x) << "the orange climber stands on the right";
  const int box_w = 60, box_h = 14;
  EXPECT_GT(count_near(split.image, split.tag[0], box_w, box_h, orange_tag, 0.08f), 20) << "its own tag on one screen";
  EXPECT_GT(count_near(split.image, split.tag[1], box_w, box_h, blue_tag, 0.08f), 20);
  EXPECT_LT(count_near(network.image, network.tag[0], box_w, box_h, orange_tag, 0.08f), 3)
      << "never its own over the network";
  EXPECT_GT(count_near(network.image, network.tag[1], box_w, box_h, blue_tag, 0.08f), 20);
}

}  // namespace
}  // namespace tez
