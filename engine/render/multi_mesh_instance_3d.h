// A node that draws a MultiMesh with one material at its global transform: every drawn
// instance in a single draw call.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/visual_instance_3d.h"

namespace eng {

class MultiMeshInstance3D : public VisualInstance3D {
 public:
  explicit MultiMeshInstance3D(std::string name = "MultiMeshInstance3D");
  MultiMeshInstance3D(std::shared_ptr<MultiMesh> multimesh, std::shared_ptr<Material> material,
                      std::string name = "MultiMeshInstance3D");

  const std::shared_ptr<MultiMesh>& multimesh() const { return _multimesh; }
  void set_multimesh(std::shared_ptr<MultiMesh> multimesh) { _multimesh = std::move(multimesh); }
  // Without one the engine's plain lit white material is used.
  const std::shared_ptr<Material>& material() const { return _material; }
  void set_material(std::shared_ptr<Material> material) { _material = std::move(material); }
  bool cast_shadow() const { return _cast_shadow; }
  void set_cast_shadow(bool on) { _cast_shadow = on; }

  void collect(RenderFrame& frame) const override;

 private:
  std::shared_ptr<MultiMesh> _multimesh;
  std::shared_ptr<Material> _material;
  bool _cast_shadow = true;
};

}  // namespace eng
