// The tour of the built world: one viewpoint per area, from the base camp to the second
// summit. The tour pictures look through them, and the frame benchmark draws each one.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/scene/node3d.h"
#include "world/campfire.h"
#include "world/level_builder.h"
#include "world/spiral_route.h"
#include "world/vorn2.h"

namespace tez::test {

struct TourView {
  std::string area;
  eng::Vector3 eye{0.0f};
  eng::Vector3 at{0.0f};
  // What it looks at may show the sky around it (the mast against it, puffs of cloud).
  bool sky_around = false;
};

// The level direction out from the mountain's axis nearest to p.
inline eng::Vector3 tour_outward(const eng::Vector3& p) {
  eng::Vector3 out = p - LevelBuilder::center_near(p);
  out.y = 0.0f;
  return glm::length(out) > 1e-3f ? glm::normalize(out) : eng::Vector3(0.0f, 0.0f, 1.0f);
}

// Empty when the world lacks its route or its second mountain.
inline std::vector<TourView> tour_views(LevelBuilder& world) {
  std::vector<TourView> views;
  if (!world.spiral || !world.vorn2) return views;
  const SpiralRoute& sp = *world.spiral;
  const Vorn2& v = *world.vorn2;
  const eng::Vector3 up(0.0f, 1.0f, 0.0f);
  // From `back` metres out along the level direction away from the axis, `rise` higher.
  auto from_out = [&](const std::string& area, const eng::Vector3& at, float back, float rise) {
    views.push_back({area, at + tour_outward(at) * back + up * rise, at});
  };
  auto node_at = [&](const char* path) {
    const auto* n = world.get_node_as<eng::Node3D>(path);
    return n ? n->global_position() : eng::Vector3(0.0f);
  };
  // The middle of a group's pieces (a station's group node stays at the origin).
  auto middle_of = [&](const char* path) {
    eng::Vector3 sum(0.0f);
    int n = 0;
    if (const auto* g = world.get_node(path))
      for (const auto& child : g->children())
        if (const auto* c = dynamic_cast<const eng::Node3D*>(child.get())) {
          sum += c->global_position();
          ++n;
        }
    return n > 0 ? sum / float(n) : eng::Vector3(0.0f);
  };
  from_out("base_camp", node_at("Decor/Camp"), 10.0f, 3.0f);
  from_out("tutorial", middle_of("Route_FirstAscent/2_Bars"), 9.0f, 4.0f);
  for (const char* id : {"g_tent", "g_mine", "g_boulder"}) {
    const auto* cache = world._finds ? dynamic_cast<eng::Node3D*>(world._finds->find_child(id)) : nullptr;
    from_out(eng::fmt("cache_%s", id), cache ? cache->global_position() : eng::Vector3(0.0f), 4.0f, 1.5f);
  }
  for (int t : {2, 4, 6, 8})
    from_out(eng::fmt("ledge_%d", t), sp.ledge_point(t, 1.2f, sp.ledge_radii(t, 1.2f).outer - 1.0f), 7.0f, 3.0f);
  from_out("camp", static_cast<eng::Node3D*>(sp.camp_record(3)->fire.get())->global_position(), 7.0f, 2.5f);
  // In the cloud sea at 60 m, looking out through it.
  const eng::Vector3 out(std::sin(2.2f), 0.0f, std::cos(2.2f));
  const eng::Vector3 c = LevelBuilder::MOUNTAIN_CENTER;
  views.push_back({"cloud_sea", c + out * 45.0f + up * 60.0f, c + out * 85.0f + up * 58.0f, true});
  from_out("summit", sp.summit->global_position(), 14.0f, 5.0f);
  views.push_back({"crossing", v.p0 + up * 3.0f - v.dir * 6.0f, v.mast_top, true});
  from_out("mast", v.mast_top, 10.0f, 4.0f);
  from_out("second_summit", v.summit_spawn, 8.0f, 3.0f);
  return views;
}

}  // namespace tez::test
