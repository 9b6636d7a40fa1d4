// Static batching: mesh instances marked static are merged, by material and by cell of a
// coarse grid over the world, into one buffer per (material, cell), so the draw count follows
// the materials in view, not the number of world pieces; a second set of merged buffers per
// cell of a finer grid carries all their shadow casters at once (positions only, shared
// corners welded). With colour merging on, materials that look the same but for their
// albedo (on shaders whose albedo only tints the vertex colour) share one batch, each
// member's albedo baked into its vertex colours. The renderer hands it the static instances
// it meets while gathering; a batch is rebuilt when one of its members moves, changes mesh,
// material or colour, is hidden or freed. Cells keep frustum culling working; within a batch,
// parts (members by a finer grid, and a large member's triangles by a coarser one) are culled,
// lit and cast into shadow splits each on its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/render_frame.h"

namespace eng {

class Material;
class Mesh;
class MeshInstance3D;

class StaticBatcher {
 public:
  explicit StaticBatcher(float cell_size = 64.0f, bool merge_colors = true, float shadow_cell_size = 16.0f,
                         float part_size = 4.0f);

  // Edge of the grid cells in metres; changing it rebuilds everything.
  void set_cell_size(float metres);
  float cell_size() const { return _cell; }
  // Edge of the shadow casters' grid cells in metres; changing it rebuilds everything.
  void set_shadow_cell_size(float metres);
  float shadow_cell_size() const { return _shadow_cell; }
  // Edge of the cells of a finer grid splitting each batch into parts culled on their own
  // (see RenderFrame::Part), metres; changing it rebuilds everything.
  void set_part_size(float metres);
  float part_size() const { return _part; }
  // Off: only instances sharing one material object merge. Changing it rebuilds everything.
  void set_merge_colors(bool on);
  bool merge_colors() const { return _merge_colors; }

  // Starts a frame's gathering.
  void begin();
  // A static instance visible in the tree this frame. False when it cannot be batched
  // (dynamic mesh, lines, transparent or unique material): the caller draws it alone.
  // Resting instances (moving pieces standing still for now) go into batches of their own,
  // so that one starting to move again rebuilds only those, never the still world's.
  bool add(const MeshInstance3D& instance, bool resting = false);
  // Forgets members not added since begin, rebuilds changed batches and adds their items.
  void finish(RenderFrame& frame);
  // Drops every batch.
  void clear();

  int batch_count() const { return int(_batches.size()); }
  int member_count() const { return int(_members.size()); }
  // Batches rebuilt by the last finish.
  int rebuilt_last_frame() const { return _rebuilt; }

 private:
  // Resting pieces batch in cells this many times the edge of the others'.
  static constexpr float RESTING_CELLS = 4.0f;
  struct Cell {
    int x = 0, y = 0, z = 0;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y != o.y ? y < o.y : z < o.z; }
    bool operator==(const Cell& o) const = default;
  };
  // What a batch draws: a look's first pass; the cell's shadow casters; the depth of its
  // opaque members, drawn before any shading (positions only, like the casters); or the next
  // pass (an outline) that members of different looks share.
  enum class Kind : std::uint8_t { LOOK, SHADOW, DEPTH, NEXT };
  // Shadow casters and depth batches need positions only.
  static bool positions_only(Kind k) { return k == Kind::SHADOW || k == Kind::DEPTH; }
  struct Key {
    const Material* material = nullptr;  // of LOOK and NEXT batches
    Cell cell;
    bool resting = false;
    Kind kind = Kind::LOOK;
    bool two_sided = false;  // of DEPTH batches: members seen from both sides
    bool operator<(const Key& o) const {
      if (kind != o.kind) return kind < o.kind;
      if (material != o.material) return material < o.material;
      if (!(cell == o.cell)) return cell < o.cell;
      if (resting != o.resting) return resting < o.resting;
      return two_sided < o.two_sided;
    }
  };
  struct Batch {
    std::shared_ptr<Material> material;
    std::set<ObjectId> members;  // creation order: stable vertex order
    std::shared_ptr<Mesh> mesh;
    std::vector<RenderFrame::Part> parts;  // of a material's batch, by cell of the parts' grid
    // Of shadow casters: some member's faces are seen from both sides (no face culling).
    bool two_sided = false;
    bool dirty = true;
  };
  struct Member {
    Handle<MeshInstance3D> node;
    Key key;  // key.material: the batch's material
    // The batch of its next pass, when that pass is batched on its own (NEXT kind).
    const Material* next = nullptr;
    bool depth = false;  // in its cell's depth batch
    Cell shadow_cell;
    Cell part_cell;
    const Material* source = nullptr;  // the instance's own material
    std::uint64_t source_version = 0;  // of it and its next passes
    Color tint{1, 1, 1, 1};            // albedo baked into the vertex colours
    bool shadow = false;
    bool resting = false;
    bool back_culled = true;  // its material draws only front faces
    std::uint64_t global_version = 0;
    std::shared_ptr<Mesh> mesh;
    std::uint64_t mesh_version = 0;
    Color color;
    std::uint64_t seen = 0;
  };

  // The material the batch of this one is drawn with (sets tint when its albedo is baked).
  // With split_next, the look of the first pass alone (its next pass batched on its own).
  std::shared_ptr<Material> _batch_material(const std::shared_ptr<Material>& material, Color& tint, bool split_next);
  // The batches a member belongs to.
  std::vector<Key> _keys_of(const Member& m) const;
  Cell _cell_of(const Vector3& p, float size) const;
  // Sets one of the grid sizes (at least a metre), rebuilding everything when it changes.
  void _set_size(float& size, float metres);
  void _join(ObjectId id, Member& m, const std::shared_ptr<Material>& look, const std::shared_ptr<Material>& next_look);
  void _leave(ObjectId id, const Member& m);
  void _rebuild(Batch& batch, Kind kind);

  float _cell;
  float _shadow_cell;
  float _part;
  bool _merge_colors;
  std::uint64_t _frame = 0;
  int _rebuilt = 0;
  std::unordered_map<ObjectId, Member> _members;
  std::map<Key, Batch> _batches;
  // With colour merging: one frozen copy per look met so far (albedo white where baked).
  std::vector<std::shared_ptr<Material>> _looks;
  std::vector<std::shared_ptr<Material>> _next_looks;  // of next passes batched on their own
};

}  // namespace eng
