/*
 * Turns an asset name into a cached shader: the file is read, its include lines are replaced in
 * place by the text they name, and the result goes to Shader::from_source as one text. Expansion
 * recurses and stops at the first failure, whose reason ends up in the cache entry. Later requests
 * are answered from that entry, so a file changed on disk is not read again.
 */
#include "engine/render/shader_library.h"

#include <fstream>
#include <sstream>

namespace eng {

namespace {

// The requested file is depth 0, so eight levels of includes below it pass and the ninth fails.
// This also ends a file that includes itself.
constexpr int MAX_INCLUDE_DEPTH = 8;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Only plain relative paths inside the asset tree.
bool is_safe_path(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    // Refuses empty segments as well as "..": "a//b" fails, and so does "a/", which is why the
    // loop still runs when start equals the size.
    if (path.compare(start, end - start, "..") == 0 || end == start) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

ShaderLibrary::ShaderLibrary(TextReader reader) : _reader(std::move(reader)) {}

ShaderLibrary ShaderLibrary::from_folder(const std::string& root) {
  return ShaderLibrary([root](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(root + "/" + path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  });
}

void ShaderLibrary::add(const std::string& name, std::shared_ptr<Shader> shader) {
  // Replaces whatever the name held, a remembered failure included.
  _cache[name] = Entry{std::move(shader), {}};
}

std::optional<std::string> ShaderLibrary::_expand(const std::string& path, int depth, std::string* error) {
  if (depth > MAX_INCLUDE_DEPTH) {
    *error = path + ": includes nested too deep";
    return std::nullopt;
  }
  if (!is_safe_path(path)) {
    *error = path + ": not a path inside the assets";
    return std::nullopt;
  }
  std::optional<std::string> text = _reader(path);
  if (!text) {
    *error = path + ": missing";
    return std::nullopt;
  }
  std::string out;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 8, "#include") == 0) {
      const std::size_t q1 = line.find('"', start), q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
      if (q2 == std::string::npos) {
        *error = path + ": bad include line: " + line;
        return std::nullopt;
      }
      // In "shaders/toon.glsl" the include "light.glsl" becomes "shaders/light.glsl"; the
      // recursive call checks the joined path.
      const std::string inc = folder_of(path) + line.substr(q1 + 1, q2 - q1 - 1);
      std::optional<std::string> sub = _expand(inc, depth + 1, error);
      if (!sub) return std::nullopt;
      out += *sub;
      continue;
    }
    out += line;
    out += '\n';
  }
  return out;
}

std::shared_ptr<Shader> ShaderLibrary::get(const std::string& name, std::string* error) {
  auto it = _cache.find(name);
  if (it == _cache.end()) {
    Entry entry;
    std::optional<std::string> text = _expand(name + ".glsl", 0, &entry.error);
    if (text) entry.shader = Shader::from_source(name, *text, &entry.error);
    it = _cache.emplace(name, std::move(entry)).first;
  }
  if (!it->second.shader && error) *error = it->second.error;
  return it->second.shader;
}

}  // namespace eng
