// The segments that climb: a rock column with holds in one of four styles, a column under a
// waterfall, and an ice cornice over icicles. Each leaves the cursor on its own top.
#include <algorithm>
#include <cmath>

#include "core/toon.h"
#include "engine/core/format.h"
#include "engine/core/variant.h"
#include "world/env/waterfall.h"
#include "world/mech/icicle.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

constexpr const char* kWaterHint = "Водопад смывает магнезию и давит вниз — лезь быстрее!";

// Holds up a column's front: from 1.3 m above the floor to 0.42 m under the top, one row per
// 0.58 m or less, both ends included.
int column_rows(float y, float top) { return std::max(int(std::ceil((top - (y + 1.3f)) / 0.58f)), 1); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void SpiralRoute::seg_climb(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const float y1 = y + e.size;
  const float xl = X(2.7f);
  const float xr = X(0.3f);
  const float xc = X(1.5f);
  const float rf = buttress(fr, xl, xr, y - 0.9f, y1);

  ring(eng::fmt("Кольцо у колонны %d.%d", shown_tier(), seg), fr.q(xr - 0.25f, y + 1.75f, rf), fr.nh,
       fr.p(xc, y + 0.72f, 1.75f), fr.facing_yaw());

  const float top = y1 - 0.42f;
  const int rows = column_rows(y, top);
  for (int i = 0; i <= rows; ++i)
    face_hold(fr, e.style, i % 2 == 0 ? xc + 0.42f : xc - 0.42f, lerp(y + 1.3f, top, float(i) / float(rows)), rf, i);

  waypoint(sec_name("верх колонны"), fr.q(xc, y1 + 0.72f, rf - 0.5f), fr.facing_yaw());
  _close(e, span, y);
}

void SpiralRoute::seg_waterfall(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const float y1 = y + e.size;
  const float xl = X(3.2f);
  const float xr = X(0.3f);
  const float xm = (xl + xr) * 0.5f;
  const float xw = xm - 0.3f;
  const float rf = buttress(fr, xl, xr, y - 0.9f, y1);

  ring(eng::fmt("Кольцо у водопада %d.%d", shown_tier(), seg), fr.q(xr - 0.22f, y + 1.75f, rf), fr.nh,
       fr.p(xr - 0.6f, y + 0.72f, 1.9f), fr.facing_yaw());

  // Wet holds in the water, and dry crimps by the column's right edge on every other row.
  const Color wet = LevelBuilder::C_WET_ROCK.lightened(0.15f);
  const float top = y1 - 0.42f;
  const int rows = column_rows(y, top);
  for (int i = 0; i <= rows; ++i) {
    const float h = lerp(y + 1.3f, top, float(i) / float(rows));
    const Hold::Kind kind = i % 3 == 1 ? Hold::Kind::KNOB : Hold::Kind::JUG;
    Hold* hold = WorldKit::hold(current, kind, fr.q(i % 2 == 0 ? xw + 0.36f : xw - 0.36f, h, rf), fr.nh, wet, rng, 0.5f);
    hold->set_meta("hint", eng::Variant(std::string(kWaterHint)));
    fix(hold);
    if (i % 2 == 0)
      fix(WorldKit::hold(current, Hold::Kind::CRIMP, fr.q(xr - 0.28f, h + 0.1f, rf), fr.nh, LevelBuilder::C_HOLD_HARD,
                         rng, 0.3f));
  }

  auto fall = std::make_unique<Waterfall>();
  fall->width = 1.25f;
  fall->height = y1 - 0.3f - y;
  fall->rock_color = LevelBuilder::C_ROUTE_ROCK.darkened(0.25f);
  fall->water_seed = float(10 * tier + seg);
  fall->set_transform(eng::Transform3D(fr.flat(), fr.q(xw, y1 - 0.3f, rf)));
  add_mech(mech_key(e.kind), current->add_child(std::move(fall)));

  // A shallow pool where the water lands, squashed across.
  auto* pool = WorldKit::add_mesh(current, WorldKit::cylinder(0.75f, 0.03f, 16),
                                  eng::Transform3D(fr.flat().scaled_local(Vector3(1.0f, 1.0f, 0.6f)),
                                                   fr.q(xw, y + 0.015f, rf + 0.45f)),
                                  LevelBuilder::C_WATER, 0.0f, false);
  pool->set_material(Toon::water(LevelBuilder::C_WATER));
  fix(pool);

  waypoint(sec_name("над водопадом"), fr.q(xm + 0.4f, y1 + 0.72f, rf - 0.5f), fr.facing_yaw());
  _close(e, span, y);
}

void SpiralRoute::seg_icicles(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const float top = y + 3.6f;
  const float xl = X(3.5f);
  const float xr = X(0.15f);
  const float xm = (xl + xr) * 0.5f;

  // The cornice: icy ground to stand on, with snow lumps and small icicles under its front.
  eng::StaticBody* cornice =
      WorldKit::solid_box(current, Vector3(xr - xl, 0.32f, 1.5f), upright(xm, top - 0.16f, 0.45f), C_ICE, 0.02f);
  cornice->set_name("IceCornice");
  cornice->set_meta("ice", eng::Variant(true));
  fix(cornice);
  const auto lump = WorldKit::sphere(0.22f, 10, 5);
  const auto drip = WorldKit::cylinder(0.05f, 0.36f, 6, 0.0f);
  for (int i = 0; i < 4; ++i) {
    const float x = lerp(xl + 0.35f, xr - 0.35f, float(i) / 3.0f);
    fix(WorldKit::add_mesh(current, lump,
                           eng::Transform3D(fr.flat().scaled_local(Vector3(1.4f, 0.5f, 1.0f)), fr.p(x, top + 0.02f, 0.4f)),
                           C_SNOW, 0.0f, false));
    fix(WorldKit::add_mesh(current, drip, upright(x + 0.2f, top - 0.5f, 1.1f), C_ICE, 0.0f, false));
  }
  lip(fr.p(xl + 0.1f, top + 0.02f, 1.15f), fr.p(xr - 0.1f, top + 0.02f, 1.15f), C_ICE_HOLD, 0.06f);

  for (int k = 0; k < 3; ++k) {
    auto icicle = std::make_unique<Icicle>();
    icicle->length = 2.35f;
    icicle->set_transform(upright(X(0.75f + 1.05f * float(k)), top - 0.28f, 1.4f));
    add_mech(mech_key(e.kind), current->add_child(std::move(icicle)));
  }

  waypoint(sec_name("на ледяном карнизе"), fr.p(xm, top + 0.72f, 0.55f), fr.facing_yaw());
  _close(e, span, y);
}

}  // namespace tez
