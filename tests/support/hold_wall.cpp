/*
 * Builds climbing fixtures by configuring each body while a local unique_ptr still holds it, then
 * moving it into the parent and adding its box shape through the pointer add_child returns. The
 * parent owns the result, so callers must not delete what they get back. Rows and the big face
 * place their holds through the single-hold builder with its default size, kind and surface.
 */
#include "tests/support/hold_wall.h"

#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"

namespace tez::test {

Hold* HoldWall::hold(eng::Node* parent, const eng::Vector3& position, const eng::Vector3& size, Hold::Kind kind,
                     Hold::Surface surface) {
  auto h = std::make_unique<Hold>();
  h->set_position(position);
  h->kind = kind;
  h->surface = surface;
  h->grip_multiplier = Hold::default_multiplier(kind);
  Hold* added = parent->add_child(std::move(h));
  added->make_child<eng::CollisionShape>("Shape", eng::Shape::box(size));
  // Run by hand once the shape child exists, because the hold joined its parent without one.
  added->_find_shape();
  return added;
}

std::vector<Hold*> HoldWall::row(eng::Node* parent, const eng::Vector3& start, const eng::Vector3& step, int count) {
  std::vector<Hold*> out;
  for (int i = 0; i < count; ++i) out.push_back(hold(parent, start + step * static_cast<float>(i)));
  return out;
}

eng::StaticBody* HoldWall::rock(eng::Node* parent, const eng::Vector3& center, const eng::Vector3& size) {
  auto body = std::make_unique<eng::StaticBody>("Rock");
  body->set_position(center);
  body->set_collision_layer(PhysLayers::ENVIRONMENT);
  body->set_collision_mask(0);
  eng::StaticBody* added = parent->add_child(std::move(body));
  added->make_child<eng::CollisionShape>("Shape", eng::Shape::box(size));
  return added;
}

MechBody* HoldWall::mech_body(eng::Node* parent, const eng::Vector3& position, const eng::Vector3& size) {
  auto body = std::make_unique<MechBody>();
  body->set_position(position);
  MechBody* added = parent->add_child(std::move(body));
  added->add_box(size, eng::Transform3D());
  return added;
}

void HoldWall::hold_face(eng::Node* parent) {
  constexpr int columns = 60, rows = 50;
  constexpr float spacing = 0.4f;
  rock(parent, eng::Vector3(0, -0.5f, 5), eng::Vector3(40, 1, 14));
  rock(parent, eng::Vector3(0, 11, FACE_Z - 1), eng::Vector3(40, 24, 2));
  // The extra 0.2 centres the even column count: x runs from -11.8 to 11.8, y from 1.0 to 20.6.
  // The 0.06 is half a default hold, so its back touches the rock.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      hold(parent, eng::Vector3((c - columns / 2) * spacing + 0.2f, 1.0f + r * spacing, FACE_Z + 0.06f));
}

}  // namespace tez::test
