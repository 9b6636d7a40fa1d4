/*
 * Sorts a shader text line by line into shared, vertex and fragment code, each line going to the
 * stage the last marker named, then joins the shared lines to the front of each stage.
 */
#include "engine/render/shader.h"

#include <atomic>
#include <sstream>

namespace eng {

namespace {
std::atomic<std::uint64_t> next_shader_id{1};
}

std::shared_ptr<Shader> Shader::from_source(std::string name, const std::string& text, std::string* error) {
  std::string common, vertex, fragment;
  std::string* target = &common;
  bool has_fragment = false;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::size_t start = line.find_first_not_of(" \t");
    const std::string trimmed = start == std::string::npos ? "" : line.substr(start);
    if (trimmed.rfind("@vertex", 0) == 0) {
      target = &vertex;
      vertex += "#line " + std::to_string(number + 1) + "\n";
      continue;
    }
    if (trimmed.rfind("@fragment", 0) == 0) {
      target = &fragment;
      has_fragment = true;
      fragment += "#line " + std::to_string(number + 1) + "\n";
      continue;
    }
    *target += line;
    *target += '\n';
  }
  if (!has_fragment) {
    if (error) *error = name + ": no @fragment section";
    return nullptr;
  }
  auto shader = std::shared_ptr<Shader>(new Shader());
  shader->_name = std::move(name);
  // Shared lines alone make no vertex stage: it stays empty, which selects the default one.
  if (!vertex.empty()) shader->_vertex = common + vertex;
  shader->_fragment = common + fragment;
  // A plain text search, so tez_light_toon and tez_omni_count match too.
  shader->_point_lights = shader->_fragment.find("tez_light") != std::string::npos ||
                          shader->_fragment.find("tez_omni") != std::string::npos;
  shader->_id = next_shader_id++;
  return shader;
}

}  // namespace eng
