/*
 * Builds a flag's cloth on the waving shader, or on a plain toon material when the given shader is
 * missing or has another name, and marks either one unique because its wind is rewritten while it
 * is in use.
 */
#include "world/summit/flag_material.h"

#include <string>

#include "core/toon.h"

namespace tez {

namespace {

constexpr float kRim = 0.12f;

}  // namespace

std::shared_ptr<eng::Material> FlagMaterial::make(float length_m, const eng::Color& field, const eng::Color& stripe) {
  return make(Toon::shader(SHADER), length_m, field, stripe);
}

std::shared_ptr<eng::Material> FlagMaterial::make(std::shared_ptr<eng::Shader> shader, float length_m,
                                                  const eng::Color& field, const eng::Color& stripe) {
  std::shared_ptr<eng::Material> m;
  // Checked by name, so a null shader or a different one takes the toon branch and is_waving later
  // answers false.
  if (shader && shader->name() == SHADER) {
    m = eng::Material::make(std::move(shader));
    m->set_param("field", field);
    m->set_param("stripe", stripe);
    m->set_param("rim_amount", kRim);
  } else {
    m = Toon::unique(field, 0.0f, kRim);
  }
  // The flag's parameters on the plain material too, so that callers treat both alike.
  m->set_param("length_m", length_m);
  m->set_param("wind", START_WIND);
  m->set_double_sided(true);
  m->set_unique(true);
  return m;
}

bool FlagMaterial::is_waving(const eng::Material& material) {
  return material.shader() && material.shader()->name() == SHADER;
}

}  // namespace tez
