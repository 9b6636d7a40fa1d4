// Headless pictures of the touch controls over a plain sky, at 1280 x 720 and 2400 x 1080: the
// idle layout with the stick hint, the stick held (and kept off the screen's edge), the hands
// gripping, latched, tired and reaching with their strength arcs, chalk and carabiner swollen
// with halos, the reticle green and gold with its letter, and nothing during the summit view.
// Checked at the buttons' centres and rings; the PNGs land in /tmp (touch_*.png) for the
// developer to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/core/format.h"
#include "engine/render/image.h"
#include "tests/support/hold_wall.h"
#include "tests/support/image_count.h"
#include "tests/ui/touch_fixture.h"
#include "tests/ui/ui_picture.h"

namespace tez::test {
namespace {

using eng::Vector2;
using Pred = std::function<bool(const eng::Color&)>;

constexpr eng::Color SKY = UiPicture<TouchControlsFixture>::SKY;
constexpr float PI = std::numbers::pi_v<float>;

struct Screen {
  int width;
  int height;
};

eng::Color over_sky(const eng::Color& c, float alpha) { return SKY.lerp(c, alpha).with_alpha(1.0f); }
Pred near(const eng::Color& want, float eps = 0.09f) {
  return [=](const eng::Color& px) { return near_rgb(px, want, eps); };
}
float luma(const eng::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
bool whitish(const eng::Color& c) { return c.r > 0.88f && c.g > 0.88f && c.b > 0.88f; }
bool dark(const eng::Color& c) { return luma(c) < 0.25f; }
bool green(const eng::Color& c) { return c.g > 0.8f && c.r < 0.6f && c.b < 0.65f; }
bool gold(const eng::Color& c) { return c.r > 0.85f && c.g > 0.65f && c.b < 0.45f; }
bool reddish(const eng::Color& c) { return c.r > 0.75f && c.g < 0.6f && c.b < 0.5f; }
bool blue(const eng::Color& c) { return c.b > 0.75f && c.b > c.r + 0.4f && c.g < 0.8f; }
bool orange(const eng::Color& c) { return c.r > 0.75f && c.r > c.b + 0.4f && c.g < 0.75f; }
bool rim(const eng::Color& c) { return luma(c) < luma(SKY) - 0.2f; }
bool bright(const eng::Color& c) { return luma(c) > 0.85f; }
bool halo(const eng::Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.5f && c.b < 0.78f; }

class TouchControlsRenderTest : public UiPicture<TouchControlsFixture>, public ::testing::WithParamInterface<Screen> {
 public:
  void add_services() override { add_sky_renderer(scene.tree, GetParam().width, GetParam().height); }
  // The controls with the climber bound, off the ground.
  // Started in touch mode, so the help stays closed; the title has faded.
  void build_shown() {
    TouchMode::set_enabled(true, nullptr, false);
    build_touch(eng::Vector3(0.0f, 3.0f, 0.0f));
    frames(1, GameHUD::START_TITLE_TIME + 0.5);
    ASSERT_EQ(controls()->screen_size(), Vector2(float(GetParam().width), float(GetParam().height)));
    controls()->set_time(0.0f);
  }
  float s() const { return controls()->layout_scale(); }
  // One frame (dt 0 keeps glows and pulses where a test put them), read back and saved.
  eng::Image shot(const std::string& name, double dt = 0.0) {
    frames(1, dt);
    return picture(eng::fmt("touch_%s_%dx%d.png", name.c_str(), GetParam().width, GetParam().height));
  }
  // Pixels that pass in a small square around a point.
  static int around(const eng::Image& img, const Vector2& p, int half, const Pred& pred) {
    return count_in(img, int(std::lround(p.x)), int(std::lround(p.y)), half, half, pred);
  }
  // A point at a radius and angle (clockwise from the right, screen y down) from a centre.
  static Vector2 at_angle(const Vector2& c, float radius, float angle) {
    return c + Vector2(std::cos(angle), std::sin(angle)) * radius;
  }
  // The fill of a button as it looks over the sky: between the caption and the rim, above.
  Vector2 fill_point(int id) const { return centre(id) - Vector2(0.0f, 0.6f * controls()->drawn_radius(id)); }
};

TEST_P(TouchControlsRenderTest, IdleShowsSixButtonsInTheirColoursAndTheStickHint) {
  build_shown();
  const eng::Image img = shot("idle");
  for (const TouchControls::ButtonSpec& b : TouchControls::BUTTONS) {
    SCOPED_TRACE(std::string(b.caption));
    const float opacity = b.big ? 1.0f : 0.6f;
    EXPECT_GT(around(img, fill_point(b.id), 3, near(over_sky(b.color, 0.92f * opacity))), 30);
    // The caption in the middle: white (dark violet on the white chalk button), with its outline.
    const bool chalk = b.id == TouchInput::CHALK;
    const eng::Color fill = over_sky(b.color, 0.92f * opacity);
    const Pred ink = [=](const eng::Color& c) { return !near_rgb(c, fill, 0.25f); };
    const Pred darker = [=](const eng::Color& c) { return luma(c) < luma(fill) - 0.12f; };
    EXPECT_GT(around(img, centre(b.id), int(12 * s()), ink), 20);
    if (b.big) {
      EXPECT_GT(around(img, centre(b.id), int(12 * s()), whitish), 4);
    }
    if (chalk) {
      EXPECT_GT(around(img, centre(b.id), int(12 * s()), darker), 4);
    }
    // The dark rim just inside the drawn radius, the sky just outside the hit circle.
    const float r = controls()->drawn_radius(b.id);
    EXPECT_GT(around(img, centre(b.id) + Vector2(r - 2.0f * s(), 0.0f), 1, rim), 2);
    EXPECT_GT(around(img, centre(b.id) + Vector2(0.0f, -1.25f * r), 1, near(SKY, 0.04f)), 6);
  }
  // The hint where a thumb goes: a light ring and "Джойстик" under it.
  const Vector2 hint(170.0f * s(), float(GetParam().height) - 175.0f * s());
  const float r = 95.0f * s();
  EXPECT_GT(around(img, hint + Vector2(r, 0.0f), 2, [](const eng::Color& c) { return luma(c) > luma(SKY) + 0.1f; }), 5);
  EXPECT_GT(around(img, hint + Vector2(0.0f, r + 26.0f * s()), int(8 * s()),
                   [](const eng::Color& c) { return luma(c) > luma(SKY) + 0.15f; }),
            10);
  EXPECT_GT(around(img, hint + Vector2(0.0f, r * 0.7f), 2, near(SKY, 0.08f)), 10) << "faint between the rings";
}

TEST_P(TouchControlsRenderTest, AHeldStickDrawsRingAndKnobAndKeepsOffTheEdge) {
  build_shown();
  const float w = float(GetParam().width), h = float(GetParam().height);
  const Vector2 base(0.3f * w, 0.55f * h);
  const Vector2 offset = Vector2(50.0f, -30.0f) * s();
  down(0, base);
  drag(0, base + offset);
  eng::Image img = shot("stick");
  const float r = 95.0f * s();
  EXPECT_GT(around(img, base + offset + Vector2(10.0f, 10.0f) * s(), int(6 * s()), whitish), 40) << "the knob";
  EXPECT_GT(around(img, base - Vector2(r, 0.0f), 1, dark), 2) << "the ring's rim";
  EXPECT_EQ(around(img, Vector2(170.0f * s(), h - 175.0f * s() + r + 26.0f * s()), int(8 * s()), whitish), 0)
      << "no idle hint";
  EXPECT_GT(around(img, fill_point(TouchInput::JUMP), 3, near(over_sky(TouchControls::C_JUMP, 0.92f))), 30);

  // A thumb in the very corner: the ring is drawn R + 10 s in from both edges, the knob with it.
  up(0);
  down(0, Vector2(4.0f, h - 4.0f));
  img = shot("stick_corner");
  const Vector2 drawn(r + 10.0f * s(), h - r - 10.0f * s());
  EXPECT_GT(around(img, drawn + Vector2(8.0f, 8.0f) * s(), int(6 * s()), whitish), 40);
  EXPECT_GT(around(img, drawn + Vector2(r, 0.0f), 1, dark), 2);
  EXPECT_EQ(around(img, Vector2(8.0f, h - 8.0f), 4, whitish), 0);
}

TEST_P(TouchControlsRenderTest, HandsShowGripLatchTirednessReachAndStrength) {
  build_shown();
  HandGrip& left = climber->hands[Climber::LEFT];
  HandGrip& right = climber->hands[Climber::RIGHT];
  left.phase = HandGrip::GRIPPED;
  left.strength = climber->config.hand_max_strength;
  assistant()->latch[Climber::LEFT] = true;
  right.phase = HandGrip::REACHING;
  right.tired = true;
  right.strength = 0.3f * climber->config.hand_max_strength;
  const eng::Image img = shot("hands");
  const float sc = s();
  const float rl = controls()->drawn_radius(TouchInput::LEFT);
  const Vector2 cl = centre(TouchInput::LEFT);
  const Vector2 cr = centre(TouchInput::RIGHT);

  // Left: the green grip ring outside the button, the gold lock at its upper right, a full white arc.
  EXPECT_GT(around(img, cl + Vector2(0.0f, -(rl + 11.0f * sc)), 2, green), 6);
  EXPECT_GT(around(img, cl + Vector2(-(rl + 11.0f * sc), 0.0f), 2, green), 6);
  EXPECT_GT(around(img, cl + Vector2(0.72f, -0.72f) * rl + Vector2(0.0f, 3.0f * sc), int(4 * sc), gold), 10);
  for (float a : {0.2f * PI, 0.5f * PI, 0.8f * PI})
    EXPECT_GT(around(img, at_angle(cl, rl - 9.0f * sc, a), 1, bright), 2) << a;
  EXPECT_EQ(controls()->caption(TouchInput::LEFT), "Левая\nрука");

  // Right: tired, so its fill leans to red and it reads "Устала"; gold arcs on its way; the
  // strength arc only along its last 30 %, reddening.
  EXPECT_GT(around(img, fill_point(TouchInput::RIGHT), 3,
                   near(over_sky(TouchControls::C_RIGHT.lerp(TouchControls::C_TIRED, 0.55f), 0.92f))),
            30);
  EXPECT_EQ(controls()->caption(TouchInput::RIGHT), "Устала");
  const float ring = rl + 11.0f * sc;
  int gold_on_ring = 0, samples = 0;
  for (float a = 0.0f; a < 2.0f * PI; a += 0.05f, ++samples) gold_on_ring += gold(img.pixel(int(at_angle(cr, ring, a).x), int(at_angle(cr, ring, a).y))) ? 1 : 0;
  EXPECT_GT(gold_on_ring, samples / 3) << "six arcs of half a radian";
  EXPECT_LT(gold_on_ring, samples * 2 / 3);
  EXPECT_GT(around(img, at_angle(cr, rl - 9.0f * sc, 0.8f * PI), 1, reddish), 2);
  EXPECT_EQ(around(img, at_angle(cr, rl - 9.0f * sc, 0.4f * PI), 1, reddish), 0) << "only the dark track";
  EXPECT_GT(around(img, at_angle(cr, rl - 9.0f * sc, 0.4f * PI), 1, dark), 2);
}

TEST_P(TouchControlsRenderTest, WantedChalkAndCarabinerSwellWithHalos) {
  build_shown();
  const float sc = s();
  const float small = 40.0f * sc * 0.82f;
  const float big = 40.0f * sc * 1.22f;
  // Idle: no halo, and where the swollen button will reach there is still sky.
  eng::Image img = shot("unwanted");
  for (int id : {int(TouchInput::CHALK), int(TouchInput::CLIP)}) {
    EXPECT_EQ(around(img, centre(id) + Vector2(0.0f, -(big + 9.0f * sc)), 2, halo), 0);
    EXPECT_GT(around(img, centre(id) + Vector2(0.0f, -(small + 0.5f * (big - small))), 1, near(SKY, 0.05f)), 4);
  }
  controls()->set_glow(TouchInput::CHALK, 1.0f);
  controls()->set_glow(TouchInput::CLIP, 1.0f);
  img = shot("swollen");
  for (const auto& [id, colour] : {std::pair{int(TouchInput::CHALK), TouchControls::C_CHALK},
                                   std::pair{int(TouchInput::CLIP), TouchControls::C_CLIP}}) {
    SCOPED_TRACE(id);
    EXPECT_GT(around(img, centre(id) + Vector2(0.0f, -(big + 9.0f * sc)), 2, halo), 8) << "the halo ring";
    EXPECT_GT(around(img, centre(id) - Vector2(0.0f, 0.7f * big), 2, near(over_sky(colour, 0.92f), 0.12f)), 8)
        << "full opacity, at its swollen size";
  }
}

TEST_P(TouchControlsRenderTest, TheReticleMarksTheTargetGreenInReachGoldBeyondWithTheHandThatMoves) {
  build_shown();
  const eng::Vector3 point = climber->global_position() + eng::Vector3(0.5f, 1.2f, -0.6f);
  Hold* hold = HoldWall::hold(scene.root(), point);
  frames();
  controls()->set_time(0.0f);
  TouchInput* t = assistant();
  climber->hands[Climber::LEFT].phase = HandGrip::GRIPPED;  // the right hand moves next
  t->target.found = true;
  t->target.point = point;
  t->target.collider = hold;
  t->target.in_reach = true;
  const eng::Camera3D* cam = rig()->camera();
  ASSERT_FALSE(cam->is_position_behind(point));
  const Vector2 at = cam->unproject_position(point, controls()->screen_size());
  const float sc = s();
  const float r = 22.0f * sc;

  eng::Image img = shot("reticle_green");
  int on_ring = 0;
  for (float a = 0.0f; a < 2.0f * PI; a += PI / 8.0f) on_ring += around(img, at_angle(at, r, a), 1, green) > 0 ? 1 : 0;
  EXPECT_EQ(on_ring, 16) << "a whole green ring";
  EXPECT_GT(around(img, at - Vector2(0.0f, r + 22.0f * sc), int(8 * sc), blue), 6) << "П in blue above it";
  EXPECT_GT(around(img, at + Vector2(r + 10.5f * sc, 0.0f), 2, green), 3) << "a tick to the right at time 0";

  t->target.in_reach = false;
  climber->hands[Climber::LEFT].phase = HandGrip::IDLE;
  climber->hands[Climber::RIGHT].phase = HandGrip::GRIPPED;
  img = shot("reticle_gold");
  on_ring = 0;
  for (float a = 0.0f; a < 2.0f * PI; a += PI / 8.0f) on_ring += around(img, at_angle(at, r, a), 1, gold) > 0 ? 1 : 0;
  EXPECT_EQ(on_ring, 16) << "a whole gold ring";
  EXPECT_GT(around(img, at - Vector2(0.0f, r + 22.0f * sc), int(8 * sc), orange), 6) << "Л in orange";
  EXPECT_EQ(around(img, at - Vector2(0.0f, r + 22.0f * sc), int(8 * sc), blue), 0);

  // Gone hold or a point behind the camera: no reticle.
  hold->queue_free();
  frames();
  img = shot("reticle_gone");
  EXPECT_EQ(around(img, at_angle(at, r, 0.25f * PI), 3, gold), 0);
}

TEST_P(TouchControlsRenderTest, NothingIsDrawnDuringTheSummitView) {
  build_shown();
  hud->finale_begin();
  const eng::Image img = shot("summit");
  for (const TouchControls::ButtonSpec& b : TouchControls::BUTTONS)
    EXPECT_EQ(around(img, fill_point(b.id), 3, near(over_sky(b.color, 0.92f * (b.big ? 1.0f : 0.6f)))), 0)
        << b.caption;
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchControlsRenderTest, ::testing::Values(Screen{1280, 720}, Screen{2400, 1080}),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                           return eng::fmt("%dx%d", i.param.width, i.param.height);
                         });

}  // namespace
}  // namespace tez::test
