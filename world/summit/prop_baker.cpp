/*
 * Collects the meshes below a root, sorts the opaque toon and glowing ones by look and replaces
 * each group with one white mesh whose vertices carry the colours. look_of decides what may take
 * part and builds the key under which bake gathers the geometry, so meshes it refuses keep their
 * place in the tree. Reading is finished before the first original is removed, and the merged
 * nodes come last, so the same run does not pick them up.
 */
#include "world/summit/prop_baker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "core/toon.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_materials.h"

namespace tez {

namespace {

// How a mesh looks apart from its colour.
struct Look {
  bool glow = false;
  int outline = 0;  // widths in tenths of a millimetre, the others in hundredths
  int rim = 0;
  int gloss = 0;
  int energy = 0;
  bool shadow = true;
  auto tie() const { return std::tie(glow, outline, rim, gloss, energy, shadow); }
  bool operator<(const Look& o) const { return tie() < o.tie(); }
};

// Rounds to the nearest whole step, so a rim of 0.12 becomes 12 even if the product comes out just
// below; values that round to the same step share a mesh.
int steps(float value, float per_unit) { return int(std::lround(value * per_unit)); }

// The look of a toon or glowing material; false for anything else.
bool look_of(const eng::MeshInstance3D& mesh, Look& look) {
  const eng::Material* m = mesh.material().get();
  // A unique material may be changed later by its owner, which a merged copy would not follow.
  if (!m || !m->shader() || m->is_transparent() || m->is_unique()) return false;
  if (m->shader() == eng::StandardMaterials::glow_shader()) {
    look.glow = true;
    look.energy = steps(m->param_float("emission_energy"), 100.0f);
  } else if (m->shader()->name() == Toon::TOON_SHADER) {
    // The merged material carries no emission for toon pieces, so a shining one stays separate.
    if (m->param_float("emission_energy") > 0.0f) return false;
    look.rim = steps(m->param_float("rim_amount"), 100.0f);
    look.gloss = steps(m->param_float("gloss"), 100.0f);
    if (m->next_pass) look.outline = steps(m->next_pass->param_float("outline_width"), 10000.0f);
  } else {
    return false;
  }
  look.shadow = mesh.cast_shadow();
  return true;
}

void collect(eng::Node* node, const std::vector<const eng::Node*>& keep, std::vector<eng::MeshInstance3D*>& out) {
  // Stops at a kept node before looking at its children, which leaves the whole subtree alone.
  if (std::find(keep.begin(), keep.end(), node) != keep.end()) return;
  if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(node)) out.push_back(mesh);
  for (const auto& child : node->children()) collect(child.get(), keep, out);
}

}  // namespace

int PropBaker::bake(eng::Node3D* root, const std::vector<const eng::Node*>& keep, float rim) {
  std::vector<eng::MeshInstance3D*> meshes;
  for (const auto& child : root->children()) collect(child.get(), keep, meshes);
  const eng::Transform3D to_root = root->global_transform().inverse();
  std::map<Look, eng::MeshArrays> merged;
  std::vector<eng::MeshInstance3D*> baked;
  for (eng::MeshInstance3D* mesh : meshes) {
    Look look;
    if (!mesh->mesh() || !mesh->is_visible() || !look_of(*mesh, look)) continue;
    if (rim >= 0.0f && !look.glow) look.rim = steps(rim, 100.0f);
    // A copy, since tinting the mesh's own arrays would recolour other users of it.
    eng::MeshArrays part = mesh->mesh()->arrays();
    if (part.primitive != eng::MeshArrays::Primitive::TRIANGLES) continue;
    const eng::Color tint = mesh->material()->param_color("albedo") * mesh->instance_color();
    if (part.colors.empty()) part.colors.assign(part.positions.size(), tint);
    else
      for (eng::Color& c : part.colors) c = c * tint;
    // Brings the vertices into root's own space, where the merged node sits without a transform of
    // its own.
    merged[look].append(part, to_root * mesh->global_transform());
    baked.push_back(mesh);
  }
  for (eng::MeshInstance3D* mesh : baked) mesh->parent()->remove_child(mesh);

  int made = 0;
  for (auto& [look, arrays] : merged) {
    const eng::Color white(1, 1, 1, 1);
    std::shared_ptr<eng::Material> material =
        look.glow ? Toon::glow(white, float(look.energy) / 100.0f)
                  : Toon::material(white, float(look.outline) / 10000.0f, float(look.rim) / 100.0f,
                                   float(look.gloss) / 100.0f);
    auto node = std::make_unique<eng::MeshInstance3D>(eng::Mesh::make(std::move(arrays)), std::move(material),
                                                      look.glow ? "BakedGlow" : "Baked");
    node->set_cast_shadow(look.shadow);
    root->add_child(std::move(node));
    ++made;
  }
  return made;
}

}  // namespace tez
