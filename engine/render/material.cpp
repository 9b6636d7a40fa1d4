/*
 * Keeps uniform values in a small list searched by name, so names stay unique and in the order
 * first set. Typed reads go through param and fall back when the name is unset or holds another
 * type.
 */
#include "engine/render/material.h"

namespace eng {

Material::Material(std::shared_ptr<Shader> shader) : _shader(std::move(shader)) {}

void Material::set_param(const std::string& name, ShaderParam value) {
  ++_version;
  for (auto& [key, v] : _params)
    if (key == name) {
      v = std::move(value);
      return;
    }
  _params.emplace_back(name, std::move(value));
}

// The pointer leads into the list, so a later set_param that adds a name may invalidate it.
const ShaderParam* Material::param(const std::string& name) const {
  for (const auto& [key, v] : _params)
    if (key == name) return &v;
  return nullptr;
}

float Material::param_float(const std::string& name, float fallback) const {
  const ShaderParam* p = param(name);
  if (!p) return fallback;
  if (const float* f = std::get_if<float>(p)) return *f;
  // An int 3 reads as 3.0; a colour gives the fallback.
  if (const int* i = std::get_if<int>(p)) return float(*i);
  return fallback;
}

Color Material::param_color(const std::string& name, const Color& fallback) const {
  const ShaderParam* p = param(name);
  if (!p) return fallback;
  if (const Color* c = std::get_if<Color>(p)) return *c;
  return fallback;
}

std::shared_ptr<Material> Material::duplicate() const {
  // The copy's version starts afresh at 1, since the values are assigned without set_param.
  auto copy = std::make_shared<Material>(_shader);
  copy->_params = _params;
  copy->render_priority = render_priority;
  copy->depth_test = depth_test;
  copy->depth_write = depth_write;
  copy->cull = cull;
  copy->blend = blend;
  copy->next_pass = next_pass;
  copy->max_distance = max_distance;
  copy->_unique = true;
  return copy;
}

}  // namespace eng
