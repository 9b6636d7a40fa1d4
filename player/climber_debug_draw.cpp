/*
 * Turns the climber's current state into coloured line segments by building a fresh vertex list
 * and replacing the whole content of one mesh. Entering the tree frees the node from its parent's
 * transform and makes sure a mesh exists; after that each processed frame in which the node is
 * visible reads the climber and rebuilds. Vertices are world positions, so the node has to stay at
 * the identity transform.
 */
#include "player/climber_debug_draw.h"

#include "engine/render/standard_materials.h"
#include "player/climber.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

constexpr Color RED{1, 0, 0, 1};
constexpr Color YELLOW{1, 1, 0, 1};
constexpr Color REACH{1, 0.6f, 0.1f, 1};
constexpr Color GREEN{0, 1, 0, 1};
constexpr Color CYAN{0, 1, 1, 1};
constexpr Color BLUE{0, 0, 1, 1};
constexpr Color MAGENTA{1, 0, 1, 1};
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color VELOCITY{1, 0.5f, 0, 1};

// Positions and colours grow in step, two of each per segment, so every vertex keeps its own
// colour and each pair forms one separate line.
void line(eng::MeshArrays& m, const Vector3& a, const Vector3& b, const Color& c) {
  m.positions.push_back(a);
  m.positions.push_back(b);
  m.colors.push_back(c);
  m.colors.push_back(c);
}

void cross(eng::MeshArrays& m, const Vector3& p, float s, const Color& c) {
  line(m, p - Vector3(s, 0, 0), p + Vector3(s, 0, 0), c);
  line(m, p - Vector3(0, s, 0), p + Vector3(0, s, 0), c);
  line(m, p - Vector3(0, 0, s), p + Vector3(0, 0, s), c);
}

}  // namespace

ClimberDebugDraw::ClimberDebugDraw(std::string name) : eng::MeshInstance3D(std::move(name)) {}

void ClimberDebugDraw::_enter_tree() {
  set_as_top_level(true);
  set_global_transform(eng::Transform3D());
  set_cast_shadow(false);
  set_material(eng::StandardMaterials::lines(true));
  if (!mesh()) {
    eng::MeshArrays empty;
    empty.primitive = eng::MeshArrays::Primitive::LINES;
    set_mesh(std::make_shared<eng::Mesh>(std::move(empty), true));
  }
  set_process(true);
}

void ClimberDebugDraw::_process(double) {
  set_global_transform(eng::Transform3D());
  if (!is_visible_in_tree()) return;
  rebuild();
}

void ClimberDebugDraw::rebuild() {
  // Before the node has entered the tree there may be no mesh to fill, so an early call does
  // nothing.
  if (!mesh()) return;
  eng::MeshArrays m;
  m.primitive = eng::MeshArrays::Primitive::LINES;
  // With no climber bound the list stays empty and is still handed to the mesh below, which clears
  // the previous lines.
  if (const Climber* c = climber.get()) {
    for (const HandGrip& h : c->hands) {
      const Vector3 shoulder = c->get_shoulder_world(h.side);
      if (h.is_gripped()) {
        // The 2 cm margin shows an arm rope as taut just before its limit: a rope of 0.68 m turns
        // red from 0.66 m on.
        const bool taut = glm::distance(shoulder, h.anchor_world) >= h.rope_length - 0.02f;
        line(m, shoulder, h.anchor_world, taut ? RED : YELLOW);
      } else if (h.is_reaching()) {
        line(m, shoulder, h.reach_point, REACH);
      }
    }
    const Vector3 centre = c->global_position();
    const Vector3 forward = c->get_facing_forward() * c->config.feet_reach;
    const Color feet = c->feet_planted ? GREEN : CYAN;
    for (float drop : {0.25f, 0.45f}) {
      const Vector3 from = centre - Vector3(0, drop, 0);
      line(m, from, from + forward, feet);
    }
    if (c->feet_planted) line(m, c->wall_point, c->wall_point + c->wall_normal * 0.5f, BLUE);
    if (c->can_mantle) cross(m, c->mantle_top, 0.15f, MAGENTA);
    cross(m, c->aim_point, 0.12f, c->aim_hold_in_reach ? GREEN : WHITE);
    // The line spans a quarter second of travel, so 4 m/s draws 1 m.
    line(m, centre, centre + c->linear_velocity() * 0.25f, VELOCITY);
    if (c->grounded) cross(m, c->ground_point, 0.1f, GREEN);
  }
  mesh()->set_arrays(std::move(m));
}

}  // namespace tez
