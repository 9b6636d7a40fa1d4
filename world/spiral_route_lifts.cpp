// The segments that carry climbers: platforms that sink under weight, a chain-hoisted lift
// car, twin cages on one rope, a cable with moving hooks and a shuttle cradle on a cable.
#include <cmath>

#include "core/phys_layers.h"
#include "engine/core/variant.h"
#include "world/mech/cable_line.h"
#include "world/mech/lift_pair.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Vector3;

constexpr const char* kLogKnock = "Ноги зацепились за бревно! Поджимай ноги (Ctrl/Q)";

}  // namespace

// Platforms stand 1.75 m apart and rise 0.65 m each, with no start deck of their own. Three of
// them rest at y + 0.65, 1.30 and 1.95, and _close puts the landing at y + 2.45, 0.5 m above the
// last.
void SpiralRoute::seg_sinkers(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  for (int i = 0; i < e.count; ++i) {
    const float rest = y + 0.65f * float(i + 1);
    const float x = X(1.7f + 1.75f * float(i));
    auto lift = std::make_unique<LiftPair>();
    lift->mode = LiftPair::COUNTERWEIGHT;
    lift->style = "sinker";
    lift->hoist = false;
    lift->car_size = eng::Vector2(1.2f, 1.1f);
    lift->travel = 1.8f;
    lift->car_mass = 30.0f;
    // The counterweight is 15 kg heavier than the empty platform, so it draws the platform back up
    // once the load is gone.
    lift->cw_mass = 45.0f;
    lift->speed_down = 1.1f;
    lift->speed_up = 0.6f;
    // Starting at full travel puts the platform at its rest height, since the lift's origin is set
    // 1.8 m below it. The first has its origin at y - 1.15 and starts at y + 0.65.
    lift->start_s = 1.8f;
    lift->cw_bottom = Vector3(0.0f, 0.3f, -0.8f);
    lift->set_transform(upright(x, rest - 1.8f, 1.0f));
    LiftPair* added = current->add_child(std::move(lift));
    add_mech(mech_key(e.kind), added);
    // A short gallows over the platform's pulley.
    const float g = added->global_transform().xform(added->pulley_points()[0]).y + 0.45f;
    // g is a world height taken from the pulley through global_transform, so the lift has to be in
    // the group before the gallows can be placed.
    solid_beam(fr.p(x, g, -0.15f), fr.p(x, g, 0.62f), 0.06f);
    solid_beam(fr.p(x, g - 0.7f, -0.1f), fr.p(x, g - 0.05f, 0.4f), 0.045f);
  }
  _close(e, span, y);
}

// The travel must equal the 6.5 m climb in the kind's table row, or the car would stop off the
// landing's level. The 1.6 m car covers X(0.25) to X(1.85), leaving 0.05 m to the start deck and
// to the landing.
void SpiralRoute::seg_hoist(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  auto lift = std::make_unique<LiftPair>();
  lift->mode = LiftPair::COUNTERWEIGHT;
  lift->style = "platform";
  lift->hoist = true;
  lift->ratchet = true;
  lift->return_empty = true;
  lift->car_mass = 60.0f;
  lift->cw_mass = 50.0f;
  lift->travel = 6.5f;
  lift->car_size = eng::Vector2(1.6f, 1.4f);
  lift->cw_bottom = Vector3(-1.15f, 0.0f, 1.05f);
  lift->set_transform(upright(X(1.05f), y, 0.85f));
  LiftPair* added = current->add_child(std::move(lift));
  add_mech(mech_key(e.kind), added);
  _gallows(*added);
  _close(e, span, y);
}

void SpiralRoute::seg_twin(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  auto lift = std::make_unique<LiftPair>();
  lift->mode = LiftPair::TWIN;
  lift->style = "cage";
  lift->hoist = true;
  // The value 2 sets bit 1 alone, so a single cage gets the chain, as the plaque tells climbers.
  lift->hoist_mask = 2;
  lift->ratchet = true;
  lift->return_empty = true;
  lift->travel = 6.5f;
  lift->rest_s = 6.5f;
  // Start and rest both equal the travel, so one cage waits at the top and its twin at the bottom.
  lift->start_s = 6.5f;
  lift->car_mass = 70.0f;
  lift->car_size = eng::Vector2(1.5f, 1.4f);
  lift->bottom_b = Vector3(-2.0f, 0.0f, 0.0f);
  lift->set_transform(upright(X(1.25f), y, 0.85f));
  LiftPair* added = current->add_child(std::move(lift));
  add_mech(mech_key(e.kind), added);
  _gallows(*added);
  _close(e, span, y);
}

void SpiralRoute::seg_hooks(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const float l = e.size;
  const float rise = e.rise;
  auto line = std::make_unique<CableLine>();
  line->mode = CableLine::HOOKS;
  line->has_obstacles = e.logs;
  line->speed = 1.4f;
  line->spacing = 3.6f;
  line->a = fr.p(X(1.0f), y + 2.3f, 1.25f);
  line->b = fr.p(X(1.0f + l), y + rise + 2.3f, 1.25f);
  CableLine* added = current->add_child(std::move(line));
  add_mech(mech_key(e.kind), added);
  // a and b are in the line's own space, while _station expects world points and turns them back
  // into face coordinates.
  const eng::Transform3D line_to_world = added->global_transform();
  _station(line_to_world.xform(added->a), y);
  _station(line_to_world.xform(added->b), y + rise - 0.5f);

  if (e.logs) {
    // Logs across the hook path about 1.4 m under the handles: a hanging climber's legs
    // catch on them unless tucked.
    const auto log_mesh = WorldKit::cylinder(0.15f, 2.0f, 10);
    for (float share : {0.42f, 0.72f}) {
      const Vector3 h = fr.local_of(line_to_world.xform(added->handle_point(share * l)));
      // The last term lowers the log a little more on a steeper cable, as handles hang lower on
      // the near side of the log. With rise 2 and l 10 it is 0.028 m. l must not be zero.
      const float top = h.y - 1.4f - 0.14f * rise / l;
      eng::StaticBody* log = WorldKit::static_body(current, upright(h.x, top - 0.16f, 0.95f),
                                                   eng::Shape::box(Vector3(0.34f, 0.32f, 1.9f)), PhysLayers::LIMBS);
      log->set_meta("knock_reason", eng::Variant(std::string(kLogKnock)));
      // The cylinder stands along y, so a quarter turn about x lays it across the path. Moved back
      // 0.05 m, it ends flush with the box in front and runs 0.1 m into the wall.
      fix(WorldKit::add_mesh(log, log_mesh, eng::Transform3D(eng::Basis(eng::Vector3(1.0f, 0.0f, 0.0f), 1.5707963f),
                                                             Vector3(0.0f, 0.0f, -0.05f)),
                             LevelBuilder::C_WET_LOG, 0.015f));
      fix(WorldKit::stick(current, fr.p(h.x, top - 0.16f, -0.05f), fr.p(h.x, top + 0.25f, -0.05f), 0.04f, C_IRON,
                          0.0f, 6));
    }
  }
  _close(e, span, y);
}

// The cable hangs 1.8 m above both decks, equal to cradle_drop, so the cradle stops level with
// them. Its 1.3 m width leaves 0.05 m to the deck at either end. The 3-second wait is also quoted
// on the plaque, so change both together.
void SpiralRoute::seg_cradle(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const float l = e.size;
  const float rise = e.rise;
  auto line = std::make_unique<CableLine>();
  line->mode = CableLine::CRADLE;
  line->speed = 1.3f;
  line->wait_time = 3.0f;
  line->cradle_drop = 1.8f;
  line->cradle_size = eng::Vector2(1.3f, 1.1f);
  line->a = fr.p(X(1.7f), y + 1.8f, 1.0f);
  line->b = fr.p(X(1.7f + l), y + rise + 1.8f, 1.0f);
  CableLine* added = current->add_child(std::move(line));
  add_mech(mech_key(e.kind), added);
  const eng::Transform3D line_to_world = added->global_transform();
  _station(line_to_world.xform(added->a), y);
  _station(line_to_world.xform(added->b), y + rise);
  _close(e, span, y);
}

}  // namespace tez
