/*
 * Draws a text as a flat mesh of glyph quads in the label's local XY plane. collect finds the font
 * service, refreshes layout and mesh when their inputs or the atlas generation changed, sets the
 * materials and hands one item to the frame. Materials come after the layout because they use its
 * distance values. The mesh, layout and materials are kept between frames and updated from const
 * methods.
 */
#include "engine/text/label_3d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/text/sdf_text_shader.h"

namespace eng {

Label3D::Label3D(std::string name) : VisualInstance3D(std::move(name)) {}

// Gathers the fields that shape the layout or the mesh. A new field that affects geometry belongs
// here, or changing it would leave the old mesh in use; colors and outline settings go to the
// materials on each collect and need no entry.
Label3D::LayoutKey Label3D::_key_now() const {
  LayoutKey k;
  k.text = text;
  k.font_size = font_size;
  k.pixel_size = pixel_size;
  k.weight = weight;
  k.width = width;
  k.line_spacing = line_spacing;
  k.horizontal = horizontal_alignment;
  k.vertical = vertical_alignment;
  return k;
}

FontService* Label3D::_fonts() const {
  SceneTree* t = tree();
  FontService* fonts = t ? FontService::of(*t) : nullptr;
  // The flag limits this to one message, since collect asks again each time it runs.
  if (!fonts && t && !_warned) {
    Log::warning("label \"%s\" has no font service in its tree and draws nothing", name());
    _warned = true;
  }
  return fonts;
}

// True means _mesh exists and matches the current fields; it may still be empty, for a text
// without ink.
bool Label3D::_update(FontService& fonts) const {
  LayoutKey key = _key_now();
  if (_has_layout && key == _key && fonts.is_current(_layout)) return _mesh != nullptr;
  TextStyle style;
  style.size = std::isfinite(font_size) ? std::clamp(font_size, 1.0f, 1024.0f) : 32.0f;
  style.weight = weight;
  style.wrap_width = width;
  style.align = horizontal_alignment;
  style.line_spacing = line_spacing;
  _layout = fonts.layout(text, style);
  _has_layout = true;
  _key = std::move(key);

  const float px = std::isfinite(pixel_size) ? pixel_size : 0.0f;
  // Shifts the layout box so that the origin is at its left edge, center or right edge: a centered
  // box 200 wide runs from -100 to 100.
  float ox = 0.0f;
  switch (horizontal_alignment) {
    case TextAlign::LEFT: ox = 0.0f; break;
    case TextAlign::CENTER: ox = -_layout.box_width * 0.5f; break;
    case TextAlign::RIGHT: ox = -_layout.box_width; break;
  }
  float oy = 0.0f;  // the box's top edge above the origin, font pixels
  switch (vertical_alignment) {
    case VerticalAlignment::TOP: oy = 0.0f; break;
    case VerticalAlignment::CENTER: oy = _layout.size.y * 0.5f; break;
    case VerticalAlignment::BOTTOM: oy = _layout.size.y; break;
  }

  MeshArrays a;
  const std::size_t n = _layout.quads.size();
  a.positions.reserve(n * 4);
  a.uvs.reserve(n * 4);
  a.indices.reserve(n * 6);
  for (const GlyphQuad& q : _layout.quads) {
    const float x0 = (q.position.x + ox) * px;
    const float x1 = (q.position.x + q.size.x + ox) * px;
    // Layout y points down and mesh y points up, hence the subtraction. With a centered box 40
    // high, oy is 20, and a quad at y 5 with height 10 spans 15 down to 5 before scaling.
    const float y0 = (oy - q.position.y) * px;
    const float y1 = (oy - q.position.y - q.size.y) * px;
    const auto base = static_cast<std::uint32_t>(a.positions.size());
    a.positions.insert(a.positions.end(), {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}});
    a.uvs.insert(a.uvs.end(), {{q.uv0.x, q.uv0.y}, {q.uv1.x, q.uv0.y}, {q.uv1.x, q.uv1.y}, {q.uv0.x, q.uv1.y}});
    // Corners run top left, top right, bottom right, bottom left; these indices wind both
    // triangles counterclockwise seen from +z, in agreement with the normals.
    a.indices.insert(a.indices.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
  }
  a.normals.assign(a.positions.size(), Vector3(0.0f, 0.0f, 1.0f));
  a.smooth_normals = a.normals;
  if (!_mesh) _mesh = std::make_shared<Mesh>(MeshArrays(), true);
  _mesh->set_arrays(std::move(a));
  return true;
}

void Label3D::_update_materials(FontService& fonts) const {
  if (!_fill) {
    _fill = Material::make(SdfTextShader::label_shader());
    _fill->blend = Material::Blend::ALPHA;
    _fill->depth_write = false;
    _fill->set_double_sided(true);
    // Duplicated after the settings above so that both materials share them.
    _outline = _fill->duplicate();
  }
  const bool outlined = outline_size > 0.0f && outline_color.a > 0.0f;
  const int bb = billboard == Billboard::ENABLED ? 1 : billboard == Billboard::FIXED_Y ? 2 : 0;
  // The outline reaches no further than the atlas keeps distances.
  const float reach = std::min(outline_size * 0.5f, _layout.sdf_edge * _layout.sdf_pixel_range * 0.95f);
  for (Material* m : {_fill.get(), _outline.get()}) {
    const bool is_outline = m == _outline.get();
    m->set_param("text_atlas", fonts.atlas_texture());
    m->set_param("sdf_edge", _layout.sdf_edge);
    m->set_param("sdf_range", _layout.sdf_pixel_range);
    m->set_param("text_color", is_outline ? outline_color : color);
    m->set_param("grow", is_outline ? reach : 0.0f);
    m->set_param("billboard", bb);
    m->set_param("fixed_size", fixed_size ? 1 : 0);
    m->set_param("fog", no_depth_test ? 0 : 1);
    m->depth_test = !no_depth_test;
    m->render_priority = render_priority;
  }
  // The outline goes first and the fill follows as its next pass, on top. collect reads this
  // pointer to choose the item's material, so it must be reset when there is no outline.
  _outline->next_pass = outlined ? _fill : nullptr;
}

void Label3D::collect(RenderFrame& frame) const {
  FontService* fonts = _fonts();
  if (!fonts || !_update(*fonts) || _mesh->is_empty()) return;
  // Written as a negation so that a NaN alpha is rejected too.
  if (!(alpha > 0.0f)) return;
  _update_materials(*fonts);
  const bool outlined = _outline->next_pass != nullptr;

  RenderFrame::Item item;
  // The frame gets plain pointers while the label keeps ownership, so the label must outlive the
  // use of the frame.
  item.mesh = _mesh.get();
  item.material = outlined ? _outline.get() : _fill.get();
  const Transform3D& t = global_transform();
  item.model = t.to_mat4();
  item.instance_color = Color(1.0f, 1.0f, 1.0f, std::clamp(alpha, 0.0f, 1.0f));
  item.cast_shadow = false;
  const AABB& box = _mesh->aabb();
  if (fixed_size) {
    // Its world size depends on the camera: never culled.
    item.world_aabb = AABB(t.origin - Vector3(1e6f), Vector3(2e6f));
  } else if (billboard != Billboard::DISABLED) {
    // Any turn about the origin stays inside the sphere through the farthest corner.
    const float corner = std::max(glm::length(box.position), glm::length(box.end()));
    // The longest axis covers uneven scaling: a corner 2 away with a largest scale of 3 gives a
    // radius of 6.001.
    const float scale = std::max({glm::length(t.basis.x()), glm::length(t.basis.y()), glm::length(t.basis.z())});
    const float r = corner * scale + 1e-3f;
    item.world_aabb = AABB(t.origin - Vector3(r), Vector3(2.0f * r));
  } else {
    item.world_aabb = box.transformed(t);
  }
  frame.items.push_back(item);
}

// Refreshes the mesh first, so the bounds are current even before the first collect. Without a
// font service it returns the bounds of the last mesh built, or a default box if there is none.
AABB Label3D::text_bounds() const {
  if (FontService* fonts = _fonts()) _update(*fonts);
  return _mesh ? _mesh->aabb() : AABB();
}

}  // namespace eng
