// Headless pictures of every segment kind, each from 7 m out at its deck's height: the
// fourteen kinds of the main route where the built route lays them first, and the three of
// the second mountain laid alone on faces of the main mountain that the route leaves bare.
// Each picture is saved as segment_<group>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "tests/support/asset_scene.h"
#include "tests/support/image_count.h"
#include "tests/support/node_query.h"
#include "world/control_label.h"
#include "world/env/waterfall.h"
#include "world/env/wind_sock.h"
#include "world/level_builder.h"
#include "world/mech/swing_bar.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using test::count_in;
using test::descendants_of;
using eng::Color;
using eng::Vector2;
using eng::Vector3;
using Seg = SpiralRoute::Segment;
using Kind = SpiralRoute::SegKind;

constexpr int W = 960;
constexpr int H = 720;

// The plaque's light board and its dark lettering.
float lum(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
bool is_board(const Color& c) { return lum(c) > 0.45f && c.r > c.b + 0.1f; }

// Letters on a plaque: pixels well darker than its board (the brightest fifth around them).
int letters_in(const eng::Image& img, int cx, int cy, int half_w, int half_h) {
  std::vector<float> l;
  for (int y = cy - half_h; y <= cy + half_h; ++y)
    for (int x = cx - half_w; x <= cx + half_w; ++x)
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) l.push_back(lum(img.pixel(x, y)));
  if (l.empty()) return 0;
  std::vector<float> sorted = l;
  std::sort(sorted.begin(), sorted.end());
  const float board = sorted[sorted.size() * 4 / 5];
  return int(std::count_if(l.begin(), l.end(), [&](float v) { return v < board - 0.12f; }));
}
// Water sheets, icicles and ice: bluer than anything warm.
bool is_water(const Color& c) { return c.b > 0.55f && c.b > c.r + 0.08f; }
// The swing bars' and the wind sock's red.
bool is_red(const Color& c) { return c.r > 0.55f && c.r > c.g + 0.25f && c.r > c.b + 0.3f; }

// Where a segment was laid: its kind, group, face, start and span.
struct Laid {
  Seg entry;
  eng::Node3D* group = nullptr;
  FaceFrame face;
  float x0 = 0.0f;
  float y = 0.0f;
  SpiralRoute::SegSpan span;
};

// The plaques' letters need the font service.
class SegmentRenderTest : public test::AssetScene {
 protected:
  SegmentRenderTest() : test::AssetScene(W, H, 2048, true) {}
  void SetUp() override {
    TouchMode::reset_for_tests();
    test::AssetScene::SetUp();
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  // Wraps every kind's builder so that it notes where the segment went.
  void record(SpiralRoute& r) {
    for (auto& builder : r.segment_builders) {
      auto real = builder;
      builder = [this, real](SpiralRoute& route, const Seg& e) {
        real(route, e);
        Laid l;
        l.entry = e;
        l.group = route.current;
        l.face = route.fr;
        l.span = SpiralRoute::span_of(e);
        l.x0 = route.cx + l.span.advance;
        l.y = route.cy - l.span.climb;
        laid.push_back(l);
      };
    }
  }

  std::vector<Laid> laid;
};

TEST_F(SegmentRenderTest, EveryKindShowsItsPlaqueDecksAndObstacleAtRest) {
  eng::Log::Capture quiet;
  auto* lb = world->make_child<LevelBuilder>();
  ASSERT_NE(lb->spiral, nullptr);
  // Lay the main route again, noting each segment: the built one goes first.
  lb->spiral->root->parent()->remove_child(lb->spiral->root);
  SpiralRoute main_route(*lb);
  record(main_route);
  main_route.build();

  // The three kinds of the second mountain, on sunlit faces with nothing of the route on them.
  SpiralRoute extra(*lb);
  extra.root = world->make_child<eng::Node3D>("SecondMountainKinds");
  extra.current = extra.root;
  record(extra);
  struct Spot {
    int tier, k;
    Seg entry;
  };
  for (const Spot& s : {Spot{1, 1, Seg::counted(Kind::PENDULUM, 2)}, Spot{1, 2, Seg::counted(Kind::ROCKFALL, 2)},
                        Spot{2, 9, Seg::counted(Kind::ICE_BRIDGE, 4)}}) {
    extra.start_tier(s.tier, extra.frame(s.tier, s.k).alpha);
    extra.cy = extra.tier_base[std::size_t(s.tier)] + 1.0f;
    extra.cx = extra.fr.hw(extra.cy) - 3.0f;
    extra._run(s.entry);
  }

  // The first of each kind, and of each column and wheel style.
  std::vector<const Laid*> shots;
  for (const Laid& l : laid) {
    bool seen = false;
    for (const Laid* s : shots)
      seen = seen || (s->entry.kind == l.entry.kind && s->entry.style == l.entry.style);
    if (!seen) shots.push_back(&l);
  }
  std::size_t kinds = 0;
  for (int k = 0; k < SpiralRoute::SEG_KIND_COUNT; ++k)
    for (const Laid* s : shots)
      if (int(s->entry.kind) == k) {
        ++kinds;
        break;
      }
  ASSERT_EQ(kinds, std::size_t(SpiralRoute::SEG_KIND_COUNT));

  const Vector2 view(W, H);
  for (const Laid* s : shots) {
    const std::string name = s->group->name();
    SCOPED_TRACE(name);
    const FaceFrame& f = s->face;
    // From the ring and plaque right of the start to the landing, whatever the length.
    const float xm = s->x0 + 1.0f - (s->span.advance + 1.0f) * 0.5f;
    const float half = (s->span.advance + 1.0f) * 0.5f + 1.0f;
    const float fov = std::max(60.0f, 2.0f * std::atan(half / 7.0f / (float(W) / float(H))) * 57.29578f);
    const float look_y = s->y + 0.4f * s->span.climb + 1.0f;
    eng::Camera3D* cam = add_camera(f.p(xm, s->y + 1.2f, 7.0f), f.p(xm, look_y, 0.0f), fov);
    const eng::Image img = draw(("segment_" + name + ".png").c_str());
    auto px = [&](const Vector3& p) {
      const Vector2 v = cam->unproject_position(p, view);
      return std::pair(int(v.x), int(v.y));
    };

    // The plaque is readable: a light board with dark letters on it.
    for (const ControlLabel* label : descendants_of<ControlLabel>(s->group)) {
      const auto [x, y] = px(label->global_position());
      EXPECT_GE(count_in(img, x, y, 60, 20, is_board), 1500) << x << "," << y;
      EXPECT_GE(letters_in(img, x, y, 60, 20), 20) << x << "," << y;
    }
    switch (s->entry.kind) {
      case Kind::TRAPEZE:
        for (const SwingBar* bar : descendants_of<SwingBar>(s->group)) {
          const auto [x, y] = px(bar->bar_centre());
          EXPECT_GE(count_in(img, x, y, 20, 6, is_red), 15) << "bar hangs at rest";
        }
        break;
      case Kind::WATERFALL:
        for (const Waterfall* fall : descendants_of<Waterfall>(s->group)) {
          const auto [x, y] = px(fall->to_global(Vector3(0.0f, -fall->height * 0.5f, fall->sheet_z)));
          EXPECT_GE(count_in(img, x, y, 12, 30, is_water), 200) << "water sheet";
        }
        break;
      case Kind::WIND:
        for (const WindSock* sock : descendants_of<WindSock>(s->group)) {
          const auto [x, y] = px(sock->global_position());
          EXPECT_GE(count_in(img, x, y, 30, 30, is_red), 20) << "wind sock";
        }
        break;
      case Kind::ICICLES:
      case Kind::ICE_BRIDGE: {
        const auto [x, y] = px(f.p(s->x0 - s->span.advance * 0.5f, s->y + (s->entry.kind == Kind::ICICLES ? 2.4f : 0.0f),
                                   1.2f));
        EXPECT_GE(count_in(img, x, y, 40, 20, is_water), 80) << "ice";
        break;
      }
      default: break;
    }
  }
}

}  // namespace
}  // namespace tez
