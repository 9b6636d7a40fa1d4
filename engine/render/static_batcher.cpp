#include "engine/render/static_batcher.h"

#include <algorithm>
#include <cmath>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_materials.h"

namespace eng {

namespace {

float to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float to_srgb(float c) {
  c = std::max(c, 0.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
// The shaders multiply vertex and instance colour after linearising both; a baked colour
// must linearise to that same product.
Color bake(const Color& vertex, const Color& instance) {
  return {to_srgb(to_linear(vertex.r) * to_linear(instance.r)), to_srgb(to_linear(vertex.g) * to_linear(instance.g)),
          to_srgb(to_linear(vertex.b) * to_linear(instance.b)), vertex.a * instance.a};
}

}  // namespace

StaticBatcher::StaticBatcher(float cell_size) : _cell(std::max(cell_size, 1.0f)) {}

void StaticBatcher::set_cell_size(float metres) {
  metres = std::max(metres, 1.0f);
  if (metres == _cell) return;
  _cell = metres;
  clear();
}

void StaticBatcher::clear() {
  _members.clear();
  _batches.clear();
}

void StaticBatcher::begin() { ++_frame; }

bool StaticBatcher::add(const MeshInstance3D& mi) {
  const std::shared_ptr<Mesh>& mesh = mi.mesh();
  if (!mesh || mesh->is_empty() || mesh->is_dynamic() || mesh->arrays().primitive != MeshArrays::Primitive::TRIANGLES)
    return false;
  const std::shared_ptr<Material>& material = mi.material() ? mi.material() : StandardMaterials::default_material();
  if (!material->shader() || material->is_transparent() || material->is_unique()) return false;

  auto [it, inserted] = _members.try_emplace(mi.object_id());
  Member& m = it->second;
  const bool same = !inserted && m.global_version == mi.global_version() && m.mesh == mesh &&
                    m.mesh_version == mesh->version() && m.key.material == material.get() &&
                    m.color == mi.instance_color() && m.shadow == mi.cast_shadow();
  m.seen = _frame;
  if (same) return true;
  if (!inserted) _leave(it->first, m);
  m.node = Handle<MeshInstance3D>(&mi);
  m.global_version = mi.global_version();
  m.mesh = mesh;
  m.mesh_version = mesh->version();
  m.color = mi.instance_color();
  m.shadow = mi.cast_shadow();
  const Vector3 c = mesh->aabb().transformed(mi.global_transform()).center() / _cell;
  m.key.material = material.get();
  m.key.cell = {int(std::floor(c.x)), int(std::floor(c.y)), int(std::floor(c.z))};
  _join(it->first, m, material);
  return true;
}

void StaticBatcher::_join(ObjectId id, Member& m, const std::shared_ptr<Material>& material) {
  Batch& b = _batches[m.key];
  if (!b.material) b.material = material;
  b.members.insert(id);
  b.dirty = true;
  if (m.shadow) {
    Batch& s = _batches[Key{nullptr, m.key.cell}];
    s.members.insert(id);
    s.dirty = true;
  }
}

void StaticBatcher::_leave(ObjectId id, const Member& m) {
  auto drop = [&](const Key& key) {
    auto it = _batches.find(key);
    if (it == _batches.end()) return;
    it->second.members.erase(id);
    it->second.dirty = true;
  };
  drop(m.key);
  if (m.shadow) drop(Key{nullptr, m.key.cell});
}

void StaticBatcher::_rebuild(Batch& batch, bool shadow) {
  MeshArrays merged;
  for (ObjectId id : batch.members) {
    auto it = _members.find(id);
    if (it == _members.end()) continue;
    const MeshInstance3D* node = it->second.node.get();
    if (!node) continue;
    const MeshArrays& a = it->second.mesh->arrays();
    const std::size_t base = merged.positions.size();
    if (shadow) {
      // Positions are all a shadow map needs.
      const Transform3D& t = node->global_transform();
      for (const Vector3& p : a.positions) merged.positions.push_back(t.xform(p));
      if (a.indices.empty())
        for (std::uint32_t i = 0; i < a.positions.size(); ++i) merged.indices.push_back(std::uint32_t(base) + i);
      else
        for (std::uint32_t i : a.indices) merged.indices.push_back(std::uint32_t(base) + i);
      continue;
    }
    merged.append(a, node->global_transform());
    const Color& ic = it->second.color;
    if (ic != Color(1, 1, 1, 1)) {
      merged.colors.resize(merged.positions.size(), Color(1, 1, 1, 1));
      for (std::size_t i = base; i < merged.positions.size(); ++i) merged.colors[i] = bake(merged.colors[i], ic);
    }
  }
  if (shadow) {
    // Stand-in normals keep the mesh from deriving its own; the shadow pass reads positions.
    merged.normals.assign(merged.positions.size(), Vector3(0, 1, 0));
    merged.smooth_normals = merged.normals;
  }
  if (!batch.mesh) batch.mesh = std::make_shared<Mesh>();
  batch.mesh->set_arrays(std::move(merged));
  batch.dirty = false;
  ++_rebuilt;
}

void StaticBatcher::finish(RenderFrame& frame) {
  _rebuilt = 0;
  for (auto it = _members.begin(); it != _members.end();) {
    if (it->second.seen != _frame) {
      _leave(it->first, it->second);
      it = _members.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _batches.begin(); it != _batches.end();) {
    Batch& b = it->second;
    if (b.members.empty()) {
      it = _batches.erase(it);
      continue;
    }
    const bool shadow = it->first.material == nullptr;
    if (b.dirty) _rebuild(b, shadow);
    if (!b.mesh->is_empty()) {
      RenderFrame::Item item;
      item.mesh = b.mesh.get();
      item.material = shadow ? StandardMaterials::default_material().get() : b.material.get();
      item.world_aabb = b.mesh->aabb();
      item.cast_shadow = shadow;
      item.shadow_only = shadow;
      frame.items.push_back(item);
    }
    ++it;
  }
}

}  // namespace eng
