/*
 * Places the climbing section that leads from a pillar at height 12 to the second shelf at 26.
 * build works upward: pillar and deck, tier 1's face with a log traverse, a hanging platform with
 * its ladder, then the finish and checkpoint. Pieces on the pillar use its fixed front plane and
 * kFront, while those on the tier get their depth from f1 or face_z and use the tier's normal.
 * Most pieces hang under one group node, which is handed to _settle after the last of them is
 * added.
 */
#include "world/first_spiral.h"

#include <cmath>
#include <memory>

#include "world/checkpoint.h"
#include "world/level_builder.h"
#include "world/start_area.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;
using K = Hold::Kind;

constexpr Vector3 kFront(0.0f, 0.0f, 1.0f);
constexpr Color C_RAIL{0.85f, 0.75f, 0.5f};

// The pillar standing out of tier 1's foot on the first shelf.
constexpr float PILLAR_X0 = 0.8f;
constexpr float PILLAR_X1 = 3.6f;
constexpr float PILLAR_BOTTOM = 12.0f;
constexpr float PILLAR_TOP = 17.2f;
constexpr float PILLAR_FACE_Z = -16.2f;
constexpr float PILLAR_FLOOR = 17.28f;  // top of its planks

// The hanging platform.
constexpr float PLATFORM_X0 = -6.3f;
constexpr float PLATFORM_X1 = -3.7f;
constexpr float PLATFORM_FLOOR = 22.2f;
constexpr float PLATFORM_THICKNESS = 0.16f;
constexpr float PLATFORM_OUT = 1.3f;

// The ladder's rungs: height and distance out from the face.
constexpr float RUNGS[][2] = {{20.6f, 0.5f}, {21.07f, 0.8f}, {21.53f, 1.08f}, {22.0f, 1.36f}};

}  // namespace

eng::Vector3 FirstSpiral::second_shelf() { return Vector3(-4.2f, 26.0f, LevelBuilder::_tier1_face_z(26.0f) - 1.45f); }

// The two z values may come in either order, since only their distance and midpoint matter. One
// collider 1 m high spans the whole length, closing the gaps between the three posts and two bars.
void FirstSpiral::_side_rail(eng::Node* parent, float x, float front_z, float back_z, float y) {
  const float length = std::abs(front_z - back_z);
  // Written as a negated comparison so that a NaN length is rejected along with a near-zero one.
  if (!(length > 1e-4f)) return;
  const float mid = (front_z + back_z) * 0.5f;
  WorldKit::collider_box(parent, Vector3(0.1f, 1.0f, length), WorldKit::xf(Vector3(x, y + 0.5f, mid)));
  auto post = WorldKit::cylinder(0.045f, 0.95f, 8);
  for (float z : {front_z, mid, back_z})
    WorldKit::add_mesh(parent, post, WorldKit::xf(Vector3(x, y + 0.475f, z)), LevelBuilder::C_WOOD_DARK, 0.01f)
        ->set_static(true);
  WorldKit::stick(parent, Vector3(x, y + 0.9f, front_z), Vector3(x, y + 0.9f, back_z), 0.022f, C_RAIL, 0.01f)
      ->set_static(true);
  WorldKit::stick(parent, Vector3(x, y + 0.5f, front_z), Vector3(x, y + 0.5f, back_z), 0.02f, C_RAIL, 0.01f)
      ->set_static(true);
}

void FirstSpiral::build() {
  LevelBuilder& w = _w;
  eng::Node3D* g = w._route->make_child<eng::Node3D>("6_Spiral1");
  const Vector3 n = LevelBuilder::_tier1_normal();
  auto f1 = [](float x, float y) { return LevelBuilder::_f1(x, y); };
  auto face_z = [](float y) { return LevelBuilder::_tier1_face_z(y); };
  const Color yellow = LevelBuilder::C_HOLD;

  // 1. The pillar and the strata on its front (main stream).
  const float pillar_back = face_z(PILLAR_BOTTOM) - 1.4f;
  const float pillar_h = PILLAR_TOP - PILLAR_BOTTOM;
  // The box reaches 1.4 m behind the face at the pillar's foot. That depth must exceed how far the
  // face leans back over the pillar's 5.2 m, or a gap opens behind its top.
  WorldKit::solid_box(g, Vector3(PILLAR_X1 - PILLAR_X0, pillar_h, PILLAR_FACE_Z - pillar_back),
                      WorldKit::xf(Vector3((PILLAR_X0 + PILLAR_X1) * 0.5f, PILLAR_BOTTOM + pillar_h * 0.5f,
                                           (PILLAR_FACE_Z + pillar_back) * 0.5f)),
                      LevelBuilder::C_ROUTE_ROCK.darkened(0.06f));
  // These literals repeat the pillar's constants: x 2.2 is the middle of 0.8 and 3.6, y 14.6 is 12
  // + 5.2 / 2, and z sits 5 mm in front of the face so the surfaces do not coincide. Change them
  // together.
  w._strata(g, Vector3(2.2f, 14.6f, -16.195f), 2.8f, 5.2f, kFront, LevelBuilder::C_ROUTE_ROCK.darkened(0.2f));

  // 2. Its deck, open at the front (over the lip) and toward the traverse.
  w._planks(g, PILLAR_X0, PILLAR_X1, PILLAR_FACE_Z, face_z(PILLAR_TOP) - 0.05f, PILLAR_TOP);
  StartArea::_lip(g, Vector3(0.85f, 17.30f, -16.24f), Vector3(3.55f, 17.30f, -16.24f));
  // Only the right end gets a rail, since the traverse leaves to the left. It starts 0.35 m behind
  // the pillar's front, which keeps the lip clear.
  _side_rail(g, 3.54f, -16.55f, face_z(PILLAR_FLOOR) + 0.1f, PILLAR_FLOOR);

  // 3. Up the pillar's face.
  WorldKit::hold(g, K::JUG, Vector3(1.75f, 12.95f, PILLAR_FACE_Z), kFront, yellow, w._rng2);
  // Grips alternate between the sides in steps of at most 0.8 m, and the last, at 16.5, leaves 0.8
  // m to the lip at 17.30. The jugs share _rng2, so adding or reordering one can change what later
  // users of that generator draw.
  WorldKit::hold(g, K::JUG, Vector3(2.65f, 13.4f, PILLAR_FACE_Z), kFront, yellow, w._rng2);
  w._bracket(g, Vector3(1.6f, 14.15f, PILLAR_FACE_Z), Vector3(2.5f, 14.15f, PILLAR_FACE_Z), kFront);
  w._wet_stone(g, Vector3(2.8f, 14.9f, PILLAR_FACE_Z), kFront);
  WorldKit::hold(g, K::JUG, Vector3(1.85f, 15.65f, PILLAR_FACE_Z), kFront, yellow, w._rng2);
  w._wet_stone(g, Vector3(2.65f, 16.45f, PILLAR_FACE_Z), kFront);
  w._bracket(g, Vector3(1.15f, 16.5f, PILLAR_FACE_Z), Vector3(1.75f, 16.5f, PILLAR_FACE_Z), kFront);

  // 4-5. Rings on the pillar and above its deck.
  w._ring(g, "Кольцо на выступе", Vector3(1.2f, 14.1f, PILLAR_FACE_Z), kFront, Vector3(1.7f, 12.65f, -15.6f), 0.0f);
  // The second point lies 0.65 m above the deck, 17.93 over 17.28, as the other rings' points do
  // over 12.0 and 22.2; move it with its floor.
  w._ring(g, "Площадка на выступе", f1(1.5f, 18.75f), n, Vector3(2.0f, 17.93f, face_z(PILLAR_FLOOR) + 0.6f), 0.0f);

  // 6. Tier 1's face above the deck: holds, the wet log traverse to the left, trickles.
  WorldKit::hold(g, K::JUG, f1(0.95f, 18.3f), n, yellow, w._rng2);
  w._bracket(g, f1(-0.35f, 18.95f), f1(0.45f, 18.95f), n);
  WorldKit::hold(g, K::JUG, f1(-0.8f, 19.55f), n, yellow, w._rng2);
  w._wet_log(g, f1(-0.55f, 20.05f), f1(-4.3f, 20.8f), n, 0.1f);
  w._wet_stone(g, f1(-2.5f, 19.6f), n);
  // Both trickles cross the log, which climbs 0.2 m per metre: at x = -1.7 it is at 20.28, between
  // 23.4 and 19.3, and at x = -3.3 it is at 20.6.
  w._water_trickle(g, -1.7f, 23.4f, 19.3f, n, 0.1f);
  w._water_trickle(g, -3.3f, 24.0f, 19.8f, n, 0.08f);

  // 7. The hanging platform with its struts and end rails.
  const float front = face_z(PLATFORM_FLOOR) + PLATFORM_OUT;
  const float base = PLATFORM_FLOOR - PLATFORM_THICKNESS;
  w._planks(g, PLATFORM_X0, PLATFORM_X1, front, face_z(PLATFORM_FLOOR) - 0.05f, base, PLATFORM_THICKNESS);
  // The collider goes 0.3 m into the rock where the planks stop at 0.05, so no slit is left along
  // the wall. It fills the same 22.04 to 22.2 as the planks.
  const float into = face_z(base) - 0.3f;
  WorldKit::collider_box(g, Vector3(PLATFORM_X1 - PLATFORM_X0, PLATFORM_THICKNESS, front - into),
                         WorldKit::xf(Vector3((PLATFORM_X0 + PLATFORM_X1) * 0.5f, base + PLATFORM_THICKNESS * 0.5f,
                                              (front + into) * 0.5f)));
  StartArea::_lip(g, Vector3(-6.25f, 22.22f, front - 0.04f), Vector3(-3.75f, 22.22f, front - 0.04f));
  for (float x : {-6.1f, -3.9f})
    for (float drop : {1.25f, 0.1f}) {
      // Each side gets two struts, leaving the face at 20.95 and 22.1 and meeting under the
      // platform's front edge.
      const float y = PLATFORM_FLOOR - drop;
      WorldKit::stick(g, f1(x, y), Vector3(x, base, front - 0.05f), 0.04f, LevelBuilder::C_WOOD_DARK, 0.01f);
    }
  for (float x : {-6.24f, -3.76f}) _side_rail(g, x, front - 0.3f, face_z(PLATFORM_FLOOR) + 0.1f, PLATFORM_FLOOR);

  // 8. The rung ladder leaning out from the log's end to the platform's front.
  for (const auto& r : RUNGS) {
    // The offset is measured from the face at the rung's own height. The top rung stands 1.36 m
    // out against the platform's 1.3, so the ladder ends in front of the edge and not beneath it.
    const float z = face_z(r[0]) + r[1];
    WorldKit::beam(g, Vector3(-5.45f, r[0], z), Vector3(-4.55f, r[0], z), 0.05f, LevelBuilder::C_WOOD, true,
                   WorldKit::OUTLINE_HOLD, false);
  }
  const Vector3 low(0.0f, RUNGS[0][0], face_z(RUNGS[0][0]) + RUNGS[0][1]);
  // Index 3 is the last row of RUNGS and has to follow the table if rows are added or removed.
  const Vector3 high(0.0f, RUNGS[3][0], face_z(RUNGS[3][0]) + RUNGS[3][1]);
  for (float x : {-5.5f, -4.5f})
    WorldKit::stick(g, low + Vector3(x, -0.15f, 0.0f), high + Vector3(x, 0.15f, 0.0f), 0.035f, LevelBuilder::C_WOOD_DARK,
                          0.01f);

  // 9. The ring over the platform.
  w._ring(g, "Подвесная площадка", f1(-4.05f, 23.25f), n, Vector3(-5.2f, 22.85f, face_z(PLATFORM_FLOOR) + 0.65f), 0.0f);

  // 10-11. The finish on slopers and the second shelf's rim.
  WorldKit::hold(g, K::JUG, f1(-5.15f, 22.95f), n, yellow, w._rng2);
  w._sloper(g, f1(-4.25f, 23.65f), n, 0.3f);
  w._sloper(g, f1(-5.3f, 24.35f), n, 0.33f);
  w._sloper(g, f1(-3.3f, 24.6f), n, 0.28f);
  w._bracket(g, f1(-4.8f, 25.1f), f1(-4.0f, 25.1f), n);
  // The rim sits 5 cm behind the face, and its lip at 26.02 is 0.92 m above the last bracket.
  const float rim_z = face_z(26.0f) - 0.05f;
  StartArea::_lip(g, Vector3(-7.0f, 26.02f, rim_z), Vector3(-1.5f, 26.02f, rim_z));

  // 12-14. The checkpoint, its sign and the section's camera zone.
  w._checkpoint("Вторая полка", second_shelf(), Vector3(5.0f, 2.5f, 2.2f));
  WorldKit::sign_post(w._decor.get(), Vector3(-1.3f, 26.0f, face_z(26.0f) - 2.0f), 0.0f,
                      "ВТОРАЯ ПОЛКА\nСпираль · участок 1 пройден!\n← участок 2: трапеции и балки",
                      eng::Vector2(2.1f, 0.85f));
  // Taken as a centre and a size, these span x from -8.5 to 5.5 and y from 12 to 27, from the
  // pillar's foot to just above the shelf.
  StartArea::_camera_zone(g, Vector3(-1.5f, 19.5f, -16.8f), Vector3(14.0f, 15.0f, 7.0f), 1.2f);
  StartArea::_settle(g);
}

}  // namespace tez
