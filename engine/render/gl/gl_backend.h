// The OpenGL 3.3 core backend: uploads meshes and textures on first use, builds one program
// per shader (the contract's prelude around its code), draws the sun's shadow splits, the
// sky, the passes in the frame's order into an HDR target, then bloom and tone mapping into
// an 8-bit target that is read back or copied to the window.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/gl/gl_framebuffer.h"
#include "engine/render/gl/gl_post_process.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_shadow_maps.h"
#include "engine/render/material.h"
#include "engine/render/render_backend.h"

namespace eng {

class Material;
class Mesh;
class Shader;

class GlBackend : public RenderBackend {
 public:
  // Needs a current context of at least OpenGL 3.3.
  static std::unique_ptr<GlBackend> create(int shadow_map_size, bool present, std::string* error);
  ~GlBackend() override;

  const char* name() const override { return "gl"; }
  void draw(const RenderFrame& frame, RenderStats& stats) override;
  bool read_pixels(Image& out, std::string* error) override;
  bool read_target_pixels(std::uint64_t target, Image& out, std::string* error) override;
  void composite(std::uint64_t target, int x, int y, int width, int height) override;
  void present() override;
  void finish() override { glFinish(); }
  bool begin_overlay(int& width, int& height) override;
  void release_target(std::uint64_t target) override;
  const std::string& last_error() const override { return _error; }

 private:
  GlBackend() = default;
  // What one target draws into: the scene (multisampled or not) in HDR, resolved and
  // treated into the 8-bit output.
  struct Target {
    GlFramebuffer scene_msaa;
    GlFramebuffer hdr;
    GlFramebuffer output;
    bool drawn = false;
  };
  // A target's shadow maps as last drawn: the splits past the first are redrawn only every
  // few frames (static casters dominate them; moving ones lag a frame or three) or when the
  // camera has moved their slice out of the map. Each target keeps its own, so that views
  // of one world side by side reuse theirs too; a target smaller than the main output gets
  // maps with fewer texels, as many as its pixels can show.
  struct DrawnSplit {
    GlShadowMaps::Split split;
    int splits = 0;  // of the set it belonged to
    bool valid = false;
  };
  struct ShadowSet {
    GlShadowMaps maps;
    DrawnSplit drawn[GlShadowMaps::MAX_SPLITS];
    std::uint64_t frames = 0;  // frames of the target that drew shadows
    std::uint64_t drawn_at = 0;  // the frame it drew them last (a map kept over a pause is stale)
  };
  struct ProgramEntry {
    std::unique_ptr<GlProgram> program;
    bool failed = false;
    std::uint64_t frame_stamp = 0;
  };

  ProgramEntry* _program_for(const Shader& shader, unsigned variant, RenderStats& stats);
  void _set_frame_uniforms(const GlProgram& p, const RenderFrame& frame);
  void _set_material_uniforms(const GlProgram& p, const Material& m, RenderStats& stats);
  void _bind_mesh(const Mesh& mesh, RenderStats& stats);
  // Draws an item's geometry with the currently bound program (instanced for multimeshes);
  // returns the elements drawn, instances included.
  // A multimesh item draws every instance, or with instances given only the count listed
  // there, from the pool's subset buffer `subset`.
  // Of a multimesh caster: fills _shadow_instances with those of its instances the split
  // takes (left empty when it takes them all); false when it takes none.
  bool _shadow_instances_of(const RenderFrame::Item& item, RenderStats& stats, const GlShadowMaps::Split& split,
                            const Vector3& dir, float min_size);
  std::int64_t _draw_item(const RenderFrame::Item& item, RenderStats& stats, const std::uint32_t* instances = nullptr,
                          std::size_t count = 0, int subset = 0);
  // Draws these element ranges of the mesh in one call; returns the elements drawn.
  std::int64_t _draw_ranges(const Mesh& mesh, const RenderFrame::Range* ranges, std::size_t count, RenderStats& stats);
  // The directional lights the shaders see.
  static int _dir_count(const RenderFrame& frame);
  void _draw_shadows(const RenderFrame& frame, ShadowSet& set, RenderStats& stats);
  // Sets face culling of the shadow pass to a caster material's (current: what is set).
  static void _apply_shadow_cull(Material::Cull cull, Material::Cull& current);
  void _draw_sky(const RenderFrame& frame);
  // Writes the depth of the static batches' opaque surfaces (the frame's depth passes, all
  // looks of a cell in one) before anything is shaded: the software rasteriser pays for
  // every fragment it shades, and batches drawn by material shade much that a nearer batch
  // covers afterwards.
  void _draw_depth_prepass(const RenderFrame& frame, RenderStats& stats);
  void _draw_passes(const RenderFrame& frame, RenderStats& stats, std::size_t begin, std::size_t end);
  void _apply_state(const Material& m);

  std::shared_ptr<bool> _alive;
  std::string _error;
  bool _present = false;
  std::unordered_map<std::uint64_t, std::unique_ptr<Target>> _targets;
  GlPostProcess _post;
  GlProgram _shadow_program;
  GlProgram _sky_program;
  GLuint _empty_vao = 0;
  std::unordered_map<std::uint64_t, ProgramEntry> _programs;
  std::uint64_t _frame_number = 0;

  // Per frame, filled before drawing.
  unsigned _variant = 0;  // GlShaderSources::Variant bits of the material programs
  int _shadow_light = -1;
  int _shadow_splits = 0;
  GlShadowMaps::Split _splits[GlShadowMaps::MAX_SPLITS];
  bool _shadow_blend = true;
  // The shadow maps for a target of this size (made, or remade at another size, on demand).
  ShadowSet& _shadow_set(std::uint64_t target, int width, int height);
  int _shadow_map_size = 0;  // texels a side of the main output's maps
  std::uint64_t _shadow_sets_made = 0;  // staggers the sets' far-split redraws
  std::unordered_map<std::uint64_t, std::unique_ptr<ShadowSet>> _shadow_sets;
  ShadowSet* _shadows = nullptr;  // the set of the target being drawn
  std::uint64_t _presented = 0;   // frames presented
  std::vector<RenderFrame::Range> _shadow_ranges;  // of the batch being drawn into a split
  std::vector<std::uint32_t> _shadow_instances;    // of a multimesh caster in one split
};

}  // namespace eng
