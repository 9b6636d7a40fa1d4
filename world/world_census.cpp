/*
 * Walks the tree below a root depth first and folds what it finds into one running hash, while it
 * tallies nodes, bodies, meshes and class names. Floats enter as whole counts of a rounding step,
 * and everything is hashed as separated text. The hash is chained, so the order of siblings counts
 * as well as their content.
 */
#include "world/world_census.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/format.h"
#include "engine/core/stable_hash.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_shape.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

namespace {

std::string class_name(const eng::Node& node) {
  const char* raw = typeid(node).name();
  int status = 0;
  // The demangler hands back a malloc'd buffer, so std::free must release it, not delete. If
  // demangling fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(raw);
}

// Counts steps, so that noise far below a step rarely shows: 1.2344 at step 0.001 gives 1234, and
// -0.0 gives the same 0 as 0.0.
long long rounded(float v, float step) { return std::llround(static_cast<double>(v) / static_cast<double>(step)); }

class Hasher {
 public:
  void text(std::string_view s) {
    _h = eng::stable_hash(s, _h);
    // The separator keeps neighbouring pieces apart: without it "ab" then "c" would hash like "a"
    // then "bc".
    _h = eng::stable_hash("|", _h);
  }
  void number(long long v) { text(std::to_string(v)); }
  void transform(const eng::Transform3D& t) {
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) number(rounded(t.basis.m[c][r], 1e-4f));
    for (int i = 0; i < 3; ++i) number(rounded(t.origin[i], 1e-3f));
  }
  std::uint64_t value() const { return _h; }

 private:
  std::uint64_t _h = eng::kStableHashBasis;
};

void walk(const eng::Node& root, const eng::Node& node, Hasher& h, WorldCensus& out) {
  for (const auto& child_ptr : node.children()) {
    const eng::Node& child = *child_ptr;
    const std::string cls = class_name(child);
    ++out.nodes;
    ++out.counts[cls];
    h.text(root.path_to(&child));
    h.text(cls);
    if (const auto* n3 = dynamic_cast<const eng::Node3D*>(&child)) h.transform(n3->global_transform());
    if (const auto* body = dynamic_cast<const eng::CollisionObject*>(&child)) {
      ++out.bodies;
      h.number(body->collision_layer());
      h.number(body->collision_mask());
    }
    if (const auto* shape = dynamic_cast<const eng::CollisionShape*>(&child)) {
      const eng::Shape& s = shape->shape();
      h.number(static_cast<long long>(s.kind));
      for (int i = 0; i < 3; ++i) h.number(rounded(s.size[i], 1e-3f));
      h.number(rounded(s.radius, 1e-3f));
      h.number(rounded(s.height, 1e-3f));
      h.number(static_cast<long long>(s.points.size()));
    }
    if (const auto* mesh = dynamic_cast<const eng::MeshInstance3D*>(&child)) {
      ++out.meshes;
      // -1 marks a node without a mesh, which a vertex count of 0 could not tell from an empty
      // one.
      h.number(mesh->mesh() ? static_cast<long long>(mesh->mesh()->vertex_count()) : -1);
    }
    if (const auto* multi = dynamic_cast<const eng::MultiMeshInstance3D*>(&child)) {
      ++out.meshes;
      const auto& mm = multi->multimesh();
      h.number(mm && mm->mesh() ? static_cast<long long>(mm->mesh()->vertex_count()) : -1);
      const int instances = mm ? mm->instance_count() : 0;
      h.number(instances);
      for (int i = 0; i < instances; ++i) h.transform(mm->instance_transform(i));
    }
    // root is handed down unchanged, since every path is taken from it.
    walk(root, child, h, out);
  }
}

}  // namespace

WorldCensus WorldCensus::of(const eng::Node& root) {
  WorldCensus out;
  Hasher h;
  walk(root, root, h, out);
  out.hash = h.value();
  return out;
}

std::string WorldCensus::text() const {
  std::string s;
  // The map is sorted by class name, so two texts can be compared line by line.
  for (const auto& [cls, n] : counts) s += eng::fmt("%s %d\n", cls, n);
  s += eng::fmt("nodes %d bodies %d meshes %d hash ", nodes, bodies, meshes) + std::to_string(hash) + "\n";
  return s;
}

}  // namespace tez
