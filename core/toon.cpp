#include "core/toon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/shader_library.h"
#include "engine/render/standard_materials.h"
#include "engine/storage/assets.h"

namespace tez {

namespace {

// Kind marks keep the four key spaces apart.
constexpr std::string_view kToonMark = "toon";
constexpr std::string_view kVertexMark = "vcol";
constexpr std::string_view kGlowMark = "glow";
constexpr std::string_view kWaterMark = "water";

std::unordered_map<std::string, std::shared_ptr<eng::Material>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<eng::Material>> materials;
  return materials;
}

eng::ShaderLibrary& library() {
  static eng::ShaderLibrary lib(
      [](const std::string& path) -> std::optional<std::string> { return eng::Assets::read_text(path); });
  return lib;
}

// A value rounded to that many decimals, as a whole number of steps.
std::string steps(float value, double per_unit) { return std::to_string(std::llround(double(value) * per_unit)); }

std::string join(std::string_view mark, std::initializer_list<std::string> parts) {
  std::string key(mark);
  for (const std::string& p : parts) {
    key += '|';
    key += p;
  }
  return key;
}

}  // namespace

std::string Toon::color_key(const eng::Color& color) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (float c : {color.r, color.g, color.b, color.a}) {
    // NaN clamps to 0 as well.
    const float clamped = c > 0.0f ? std::min(c, 1.0f) : 0.0f;
    const int byte = int(std::lround(double(clamped) * 255.0));
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::size_t Toon::cache_size() { return cache().size(); }

std::shared_ptr<eng::Material> Toon::_cached(const std::string& key) {
  auto it = cache().find(key);
  return it == cache().end() ? nullptr : it->second;
}

void Toon::_store(const std::string& key, std::shared_ptr<eng::Material> material) {
  cache().emplace(key, std::move(material));
}

std::shared_ptr<eng::Shader> Toon::shader(std::string_view name) {
  std::string error;
  std::shared_ptr<eng::Shader> shader = library().get(std::string(name), &error);
  if (shader) {
    // The toon fragment stage takes "albedo" only as a factor on the vertex colour, so static
    // batches may bake it into their vertices and merge toon materials that differ in colour
    // alone. The double-sided one may ignore the vertex colour (use_vertex_color), so it stays
    // out.
    if (name == TOON_SHADER) shader->set_albedo_tints_vertex_color(true);
    return shader;
  }
  // A packaging fault: draw with the engine's own shaders rather than nothing; said once.
  static std::unordered_map<std::string, bool> warned;
  if (!warned[std::string(name)]) {
    warned[std::string(name)] = true;
    eng::Log::error("Toon: shader %s unavailable (%s), using the engine's plain one", name, error);
  }
  return name == OUTLINE_SHADER ? eng::StandardMaterials::outline_shader() : eng::StandardMaterials::lit_shader();
}

std::shared_ptr<eng::Material> Toon::material(const eng::Color& color, float outline, float rim, float gloss) {
  const std::string key =
      join(kToonMark, {color_key(color), steps(outline, 1000.0), steps(rim, 100.0), steps(gloss, 100.0)});
  if (auto hit = _cached(key)) return hit;
  auto m = eng::Material::make(shader(TOON_SHADER));
  m->set_param("albedo", color);
  m->set_param("rim_amount", rim);
  m->set_param("gloss", gloss);
  // Uniform values carry over between materials of one program: give the glow its rest value.
  m->set_param("emission_color", eng::Color(0, 0, 0, 1));
  m->set_param("emission_energy", 0.0f);
  if (outline > 0.0f) {
    auto pass = eng::Material::make(shader(OUTLINE_SHADER));
    pass->set_param("outline_color", OUTLINE_COLOR);
    pass->set_param("outline_width", outline);
    pass->cull = eng::Material::Cull::FRONT;
    m->next_pass = std::move(pass);
  }
  _store(key, m);
  return m;
}

std::shared_ptr<eng::Material> Toon::unique(const eng::Color& color, float outline, float rim, float gloss) {
  return material(color, outline, rim, gloss)->duplicate();
}

std::shared_ptr<eng::Material> Toon::vertex_colored(const eng::Color& color, float rim, float gloss) {
  const std::string key = join(kVertexMark, {color_key(color), steps(rim, 100.0), steps(gloss, 100.0)});
  if (auto hit = _cached(key)) return hit;
  auto m = eng::Material::make(shader(TOON_DOUBLE_SHADER));
  m->set_param("albedo", color);
  m->set_param("rim_amount", rim);
  m->set_param("gloss", gloss);
  m->set_param("use_vertex_color", true);
  m->set_double_sided(true);
  _store(key, m);
  return m;
}

std::shared_ptr<eng::Material> Toon::glow(const eng::Color& color, float energy) {
  const std::string key = join(kGlowMark, {color_key(color), steps(energy, 100.0)});
  if (auto hit = _cached(key)) return hit;
  auto m = eng::StandardMaterials::glow(color, energy);
  _store(key, m);
  return m;
}

std::shared_ptr<eng::Material> Toon::water(const eng::Color& color) {
  const std::string key = join(kWaterMark, {color_key(color)});
  if (auto hit = _cached(key)) return hit;
  auto m = eng::StandardMaterials::water(color);
  _store(key, m);
  return m;
}

}  // namespace tez
