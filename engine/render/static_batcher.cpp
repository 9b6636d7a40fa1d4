#include "engine/render/static_batcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "engine/core/stable_hash.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/srgb.h"
#include "engine/render/standard_materials.h"

namespace eng {

namespace {

// The shaders multiply vertex and instance colour after linearising both; a baked colour
// must linearise to that same product.
Color bake(const Color& vertex, const Color& instance) {
  auto channel = [](float v, float i) { return linear_to_srgb(srgb_to_linear(v) * srgb_to_linear(i)); };
  return {channel(vertex.r, instance.r), channel(vertex.g, instance.g), channel(vertex.b, instance.b), vertex.a * instance.a};
}

constexpr int MAX_PASSES = 8;
// Shadow casters whose bounds' longest edge is under this (metres) are kept in parts of their
// own, after the others.
constexpr float SMALL_CASTER = 1.0f;
// Members longer than this many part cells are split by their triangles, into cells this
// many part cells across.
constexpr float SPLIT_MEMBER_PARTS = 4.0f;
constexpr float SPLIT_CELL_PARTS = 2.0f;

// What batched shadow casters are drawn with when some of them show both sides: the shadow
// pass culls faces as the caster's material does.
const std::shared_ptr<Material>& two_sided_caster() {
  static const std::shared_ptr<Material> m = [] {
    std::shared_ptr<Material> c = StandardMaterials::lit(Color(1, 1, 1, 1));
    c->cull = Material::Cull::DISABLED;
    return c;
  }();
  return m;
}

// Changes when the material, any of its next passes or which objects they are changes.
std::uint64_t chain_version(const Material& first) {
  std::uint64_t h = kStableHashBasis;
  int depth = 0;
  for (const Material* m = &first; m && depth < MAX_PASSES; m = m->next_pass.get(), ++depth) {
    h = (h ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(m))) * kStableHashPrime;
    h = (h ^ m->version()) * kStableHashPrime;
  }
  return h;
}

const Color* albedo_of(const Material& m) {
  const ShaderParam* p = m.param("albedo");
  return p ? std::get_if<Color>(p) : nullptr;
}

// Whether a and b draw alike: same shader, state, uniform values and next passes; with
// ignore_albedo the albedo's colour may differ (its alpha may not).
bool same_look(const Material& a, const Material& b, bool ignore_albedo, int depth = 0, bool with_next = true) {
  if (&a == &b && with_next) return true;
  if (depth >= MAX_PASSES || a.shader() != b.shader() || a.render_priority != b.render_priority ||
      a.depth_test != b.depth_test || a.depth_write != b.depth_write || a.cull != b.cull || a.blend != b.blend || a.max_distance != b.max_distance ||
      a.params().size() != b.params().size())
    return false;
  for (const auto& [name, value] : a.params()) {
    const ShaderParam* other = b.param(name);
    if (!other) return false;
    if (ignore_albedo && name == "albedo") {
      const Color* ca = std::get_if<Color>(&value);
      const Color* cb = std::get_if<Color>(other);
      if (!ca || !cb || ca->a != cb->a) return false;
    } else if (!(*other == value)) {
      return false;
    }
  }
  if (!with_next) return !a.next_pass;  // a: a look of first passes alone
  if (!a.next_pass || !b.next_pass) return !a.next_pass && !b.next_pass;
  return same_look(*a.next_pass, *b.next_pass, false, depth + 1);
}

// A next pass batched on its own, apart from its first pass: one last opaque pass.
bool splits_next(const Material& m) {
  return m.next_pass && !m.next_pass->next_pass && m.next_pass->shader() && !m.next_pass->is_transparent();
}

// Whether its depth may be drawn before any shading: opaque, tested and written, with
// vertices where the mesh has them, and faces culled as its depth pass can.
bool writes_depth_first(const Material& m) {
  return m.depth_test && m.depth_write && m.shader() && m.shader()->vertex_code().empty() &&
         m.cull != Material::Cull::FRONT;
}

// A copy of the material and its next passes that later changes to the original do not reach.
std::shared_ptr<Material> frozen(const Material& m, int depth = 0, bool with_next = true) {
  std::shared_ptr<Material> copy = m.duplicate();
  copy->set_unique(false);
  copy->next_pass = nullptr;
  if (with_next && m.next_pass && depth + 1 < MAX_PASSES) copy->next_pass = frozen(*m.next_pass, depth + 1);
  return copy;
}

// Exact position bits: welding joins only corners that are the same point.
struct PositionKey {
  std::uint32_t x, y, z;
  bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
  std::size_t operator()(const PositionKey& k) const {
    return std::size_t((k.x * 73856093u) ^ (k.y * 19349663u) ^ (k.z * 83492791u));
  }
};
PositionKey key_of(const Vector3& p) {
  PositionKey k;
  std::memcpy(&k.x, &p.x, 4);
  std::memcpy(&k.y, &p.y, 4);
  std::memcpy(&k.z, &p.z, 4);
  return k;
}

}  // namespace

StaticBatcher::StaticBatcher(float cell_size, bool merge_colors, float shadow_cell_size, float part_size)
    : _cell(std::max(cell_size, 1.0f)),
      _shadow_cell(std::max(shadow_cell_size, 1.0f)),
      _part(std::max(part_size, 1.0f)),
      _merge_colors(merge_colors) {}

void StaticBatcher::_set_size(float& size, float metres) {
  metres = std::max(metres, 1.0f);
  if (metres == size) return;
  size = metres;
  clear();
}

void StaticBatcher::set_part_size(float metres) { _set_size(_part, metres); }
void StaticBatcher::set_cell_size(float metres) { _set_size(_cell, metres); }
void StaticBatcher::set_shadow_cell_size(float metres) { _set_size(_shadow_cell, metres); }

void StaticBatcher::set_merge_colors(bool on) {
  if (on == _merge_colors) return;
  _merge_colors = on;
  clear();
}

void StaticBatcher::clear() {
  _members.clear();
  _batches.clear();
  _looks.clear();
  _next_looks.clear();
}

StaticBatcher::Cell StaticBatcher::_cell_of(const Vector3& p, float size) const {
  const Vector3 c = p / size;
  return {int(std::floor(c.x)), int(std::floor(c.y)), int(std::floor(c.z))};
}

std::shared_ptr<Material> StaticBatcher::_batch_material(const std::shared_ptr<Material>& material, Color& tint,
                                                        bool split_next) {
  tint = Color(1, 1, 1, 1);
  if (!_merge_colors && !split_next) return material;
  const Color* albedo = _merge_colors && material->shader()->albedo_tints_vertex_color() ? albedo_of(*material) : nullptr;
  if (albedo) tint = Color(albedo->r, albedo->g, albedo->b, 1.0f);
  for (const std::shared_ptr<Material>& look : _looks)
    if (same_look(*look, *material, albedo != nullptr, 0, !split_next)) return look;
  std::shared_ptr<Material> look = frozen(*material, 0, !split_next);
  if (albedo) look->set_param("albedo", Color(1, 1, 1, albedo->a));
  _looks.push_back(look);
  return look;
}

void StaticBatcher::begin() { ++_frame; }

bool StaticBatcher::add(const MeshInstance3D& mi, bool resting) {
  const std::shared_ptr<Mesh>& mesh = mi.mesh();
  if (!mesh || mesh->is_empty() || mesh->is_dynamic() || mesh->arrays().primitive != MeshArrays::Primitive::TRIANGLES)
    return false;
  const std::shared_ptr<Material>& material = mi.material() ? mi.material() : StandardMaterials::default_material();
  if (!material->shader() || material->is_transparent() || material->is_unique()) return false;

  auto [it, inserted] = _members.try_emplace(mi.object_id());
  Member& m = it->second;
  const std::uint64_t source_version = chain_version(*material);
  const bool same = !inserted && m.global_version == mi.global_version() && m.mesh == mesh &&
                    m.mesh_version == mesh->version() && m.source == material.get() &&
                    m.source_version == source_version &&
                    m.color == mi.instance_color() && m.shadow == mi.cast_shadow() && m.resting == resting;
  m.seen = _frame;
  if (same) return true;
  if (!inserted) _leave(it->first, m);
  m.node = Handle<MeshInstance3D>(&mi);
  m.global_version = mi.global_version();
  m.mesh = mesh;
  m.mesh_version = mesh->version();
  m.color = mi.instance_color();
  m.shadow = mi.cast_shadow();
  m.resting = resting;
  m.source = material.get();
  m.source_version = source_version;
  m.back_culled = material->cull == Material::Cull::BACK;
  const bool split_next = splits_next(*material);
  const std::shared_ptr<Material> look = _batch_material(material, m.tint, split_next);
  std::shared_ptr<Material> next_look;
  if (split_next) {
    const Material& next = *material->next_pass;
    auto found = std::find_if(_next_looks.begin(), _next_looks.end(),
                              [&next](const std::shared_ptr<Material>& l) { return same_look(*l, next, false); });
    if (found == _next_looks.end()) found = _next_looks.insert(_next_looks.end(), frozen(next));
    next_look = *found;
  }
  m.next = next_look.get();
  m.depth = writes_depth_first(*material);
  const Vector3 c = mesh->aabb().transformed(mi.global_transform()).center();
  m.key.material = look.get();
  // Resting pieces are few and small: coarser cells keep their batches few, and one that
  // moves rebuilds little all the same.
  const float coarse = resting ? RESTING_CELLS : 1.0f;
  m.key.cell = _cell_of(c, _cell * coarse);
  m.key.resting = resting;
  m.shadow_cell = _cell_of(c, _shadow_cell * coarse);
  m.part_cell = _cell_of(c, _part);
  _join(it->first, m, look, next_look);
  return true;
}

std::vector<StaticBatcher::Key> StaticBatcher::_keys_of(const Member& m) const {
  std::vector<Key> keys{m.key};
  if (m.shadow) keys.push_back(Key{nullptr, m.shadow_cell, m.resting, Kind::SHADOW});
  if (m.depth) keys.push_back(Key{nullptr, m.key.cell, m.resting, Kind::DEPTH, !m.back_culled});
  if (m.next) keys.push_back(Key{m.next, m.key.cell, m.resting, Kind::NEXT});
  return keys;
}

void StaticBatcher::_join(ObjectId id, Member& m, const std::shared_ptr<Material>& look,
                          const std::shared_ptr<Material>& next_look) {
  for (const Key& key : _keys_of(m)) {
    Batch& b = _batches[key];
    if (!b.material && key.kind == Kind::LOOK) b.material = look;
    if (!b.material && key.kind == Kind::NEXT) b.material = next_look;
    b.members.insert(id);
    b.dirty = true;
  }
}

void StaticBatcher::_leave(ObjectId id, const Member& m) {
  for (const Key& key : _keys_of(m)) {
    auto it = _batches.find(key);
    if (it == _batches.end()) continue;
    it->second.members.erase(id);
    it->second.dirty = true;
  }
}

void StaticBatcher::_rebuild(Batch& batch, Kind kind) {
  const bool shadow = positions_only(kind);
  const bool casters = kind == Kind::SHADOW;
  MeshArrays merged;
  std::unordered_map<PositionKey, std::uint32_t, PositionHash> welded;
  std::vector<std::uint32_t> remap;
  struct Entry {
    const Member* member;
    AABB box;                    // the member's world bounds
    float size;                  // their longest edge
    bool small;                  // a small shadow caster
    std::uint32_t first, count;  // its elements in merged
  };
  std::vector<Entry> entries;
  entries.reserve(batch.members.size());
  for (ObjectId id : batch.members) {
    auto it = _members.find(id);
    if (it == _members.end() || !it->second.node.get()) continue;
    const Member& m = it->second;
    const AABB box = m.mesh->aabb().transformed(m.node.get()->global_transform());
    const float size = box.longest_edge();
    entries.push_back({&m, box, size, casters && size < SMALL_CASTER, 0, 0});
  }
  batch.two_sided = false;
  // Every member's geometry, in creation order; laid out part by part below.
  for (Entry& e : entries) {
    const Member& member = *e.member;
    const MeshInstance3D* node = member.node.get();
    const MeshArrays& a = member.mesh->arrays();
    e.first = std::uint32_t(merged.element_count());
    if (shadow) {
      batch.two_sided = batch.two_sided || !member.back_culled;
      // Positions are all a shadow map needs: each corner once, however many faces share it.
      const Transform3D& t = node->global_transform();
      welded.clear();
      remap.resize(a.positions.size());
      for (std::size_t i = 0; i < a.positions.size(); ++i) {
        auto [w, fresh] = welded.try_emplace(key_of(a.positions[i]), std::uint32_t(merged.positions.size()));
        if (fresh) merged.positions.push_back(t.xform(a.positions[i]));
        remap[i] = w->second;
      }
      if (a.indices.empty())
        for (std::uint32_t i = 0; i < a.positions.size(); ++i) merged.indices.push_back(remap[i]);
      else
        for (std::uint32_t i : a.indices) merged.indices.push_back(remap[i]);
      e.count = std::uint32_t(merged.indices.size()) - e.first;
      continue;
    }
    const std::size_t base = merged.positions.size();
    merged.append(a, node->global_transform());
    e.count = std::uint32_t(merged.element_count()) - e.first;
    const Color& ic = member.color;
    const Color& tint = member.tint;
    const Color white(1, 1, 1, 1);
    if (ic != white || tint != white) {
      merged.colors.resize(merged.positions.size(), white);
      for (std::size_t i = base; i < merged.positions.size(); ++i) {
        if (ic != white) merged.colors[i] = bake(merged.colors[i], ic);
        if (tint != white) merged.colors[i] = bake(merged.colors[i], tint);
      }
    }
  }

  // What goes into the parts: a member whole, in the part cell of its centre, or one
  // triangle of a large member in the coarser cell of the triangle's centre (a mountain
  // side is culled, lit and cast piece by piece, not as one box).
  struct Unit {
    bool small;
    bool split;
    Cell cell;
    std::uint32_t first, count;
    const Entry* entry;
  };
  std::vector<Unit> units;
  units.reserve(entries.size());
  const std::vector<std::uint32_t>& indices = merged.indices;
  for (const Entry& e : entries) {
    if (e.small || e.size <= SPLIT_MEMBER_PARTS * _part || e.count % 3 != 0) {
      units.push_back({e.small, false, e.member->part_cell, e.first, e.count, &e});
      continue;
    }
    for (std::uint32_t t = e.first; t < e.first + e.count; t += 3) {
      const Vector3 c = (merged.positions[indices[t]] + merged.positions[indices[t + 1]] + merged.positions[indices[t + 2]]) / 3.0f;
      units.push_back({false, true, _cell_of(c, SPLIT_CELL_PARTS * _part), t, 3, &e});
    }
  }
  // Part by part, members in creation order within each; a cell's shadow casters the large
  // ones first and the small ones after them (far splits leave the small out: the parts
  // drawn stay in few runs).
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
    if (a.small != b.small) return b.small;
    if (a.split != b.split) return b.split;
    return a.cell < b.cell;
  });
  std::vector<std::uint32_t> laid;
  laid.reserve(indices.size());
  batch.parts.clear();
  for (std::size_t k = 0; k < units.size(); ++k) {
    const Unit& u = units[k];
    if (k == 0 || u.small != units[k - 1].small || u.split != units[k - 1].split || !(u.cell == units[k - 1].cell)) {
      RenderFrame::Part part;
      part.first = std::uint32_t(laid.size());
      part.aabb = u.split ? AABB(merged.positions[indices[u.first]], Vector3(0.0f)) : u.entry->box;
      batch.parts.push_back(part);
    }
    RenderFrame::Part& part = batch.parts.back();
    if (u.split)
      for (std::uint32_t i = u.first; i < u.first + u.count; ++i) part.aabb = part.aabb.expanded(merged.positions[indices[i]]);
    else
      part.aabb = part.aabb.merged(u.entry->box);
    part.size = std::max(part.size, u.entry->size);
    laid.insert(laid.end(), indices.begin() + u.first, indices.begin() + u.first + u.count);
    part.count = std::uint32_t(laid.size()) - part.first;
  }
  merged.indices = std::move(laid);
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
    const Kind kind = it->first.kind;
    if (b.dirty) _rebuild(b, kind);
    if (!b.mesh->is_empty()) {
      RenderFrame::Item item;
      item.mesh = b.mesh.get();
      item.material = positions_only(kind) ? (b.two_sided ? two_sided_caster().get() : StandardMaterials::default_material().get())
                                : b.material.get();
      item.world_aabb = b.mesh->aabb();
      if (b.parts.size() > 1) item.parts = &b.parts;
      item.cast_shadow = kind == Kind::SHADOW;
      item.shadow_only = kind == Kind::SHADOW;
      item.depth_only = kind == Kind::DEPTH;
      item.pass_depth = kind == Kind::NEXT ? 1 : 0;
      frame.items.push_back(item);
    }
    ++it;
  }
}

}  // namespace eng
