// A headless picture of three teammates signalling: the orange climber (slot 0) pings a spot
// on the ground beside them, which gets its dot, ring, beam of light and "▼ Аня" label; the
// blue one waves and the green one calls for help, each with a speech bubble over the head.
// The PNG goes to /tmp/team_emotes.png.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "coop/emotes.h"
#include "engine/core/math_funcs.h"
#include "player/climber_visual.h"
#include "tests/coop/team_fixture.h"
#include "tests/coop/team_picture.h"
#include "tests/support/image_count.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

constexpr int W = 600;
constexpr int H = 320;

class EmotesRenderTest : public test::TeamPictureTest {};

TEST_F(EmotesRenderTest, APingMarkerAndTwoBubblesOverTheTeam) {
  test::TeamScene s;
  eng::Renderer* renderer = add_picture(s.scene.tree, W, H);
  ASSERT_NE(renderer, nullptr);
  test::figure_stage(s.scene.tree, renderer, Vector3(0.9f, 2.2f, 7.0f), Vector3(0.9f, 1.2f, 0.0f));
  s.ground();

  const char* names[] = {"Аня", "Борис", "Вера"};
  Climber* c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = s.climber(Vector3(-0.6f + 2.0f * static_cast<float>(i), 0.6f, 0.0f), eng::kPi, 1.0f, i == 0);
    c[i]->player_name = names[i];
    c[i]->set_outfit_override(eng::Dictionary{{"jacket", "jacket_team"}});
    c[i]->make_child<ClimberVisual>("Visual");
  }
  s.tick(20);
  for (int i = 0; i < 3; ++i) s.team->add_member(c[i], i);

  const Vector3 spot(-2.0f, 0.0f, 1.4f);
  c[0]->emoted.emit(Emotes::PING, spot);
  c[1]->emoted.emit(Emotes::WAVE, c[1]->global_position());
  c[2]->emoted.emit(Emotes::HELP, c[2]->global_position());
  Emotes& e = *s.team->emotes;
  ASSERT_NE(e.marker(0), nullptr);

  const auto* cam = dynamic_cast<eng::Camera3D*>(s.scene.tree.root()->find_descendant("Camera3D"));
  ASSERT_NE(cam, nullptr);
  auto screen = [&](const Vector3& p) { return cam->unproject_position(p, eng::Vector2(W, H)); };
  const eng::Image img = draw(s.scene.tree, renderer, "team_emotes.png", 24);
  ASSERT_EQ(img.width(), W);

  const Color orange = Team::color_of(0);
  // The ring and dot on the ground at the spot, the beam above it, the label over the dot.
  const eng::Vector2 at = screen(spot);
  const int ring = test::count_in(img, static_cast<int>(at.x), static_cast<int>(at.y), 40, 14,
                                  [&](const Color& px) { return px.r > 0.8f && px.g > 0.45f && px.b < 0.5f && px.r > px.b + 0.35f; });
  EXPECT_GT(ring, 30) << "an orange ring and dot at the pinged spot";
  const eng::Vector2 beam_mid = screen(spot + Vector3(0, 2.0f, 0));
  const int beam = test::count_in(img, static_cast<int>(beam_mid.x), static_cast<int>(beam_mid.y), 6, 20,
                                  [&](const Color& px) { return px.r > px.b + 0.2f && px.r > 0.7f; });
  EXPECT_GT(beam, 10) << "a warm beam rising from the spot";
  const eng::Vector2 label = screen(spot + Vector3(0, 0.55f, 0));
  const Color label_color = orange.lerp(Color(1, 1, 1), 0.3f);
  EXPECT_GT(test::count_in(img, static_cast<int>(label.x), static_cast<int>(label.y), 50, 14,
                           [&](const Color& px) { return test::near_rgb(px, label_color, 0.1f); }),
            15)
      << "the sender's name over the marker";

  // Bubbles over the heads of the blue and the green climber, in their colours.
  const Color wave = Team::color_of(1).lerp(Color(1, 1, 1), 0.35f);
  const eng::Vector2 b1 = screen(c[1]->global_position() + Vector3(0, 1.42f, 0));
  EXPECT_GT(test::count_in(img, static_cast<int>(b1.x), static_cast<int>(b1.y), 70, 16,
                           [&](const Color& px) { return test::near_rgb(px, wave, 0.1f); }),
            30)
      << "the wave's bubble";
  const Color help(1.0f, 0.42f, 0.36f);
  const eng::Vector2 b2 = screen(c[2]->global_position() + Vector3(0, 1.42f, 0));
  const int help_px = test::count_in(img, static_cast<int>(b2.x), static_cast<int>(b2.y), 90, 18,
                                     [&](const Color& px) { return test::near_rgb(px, help, 0.1f); });
  EXPECT_GT(help_px, 30) << "the call for help";
}

}  // namespace
}  // namespace tez
