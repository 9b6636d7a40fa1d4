// Loads shaders by asset name ("shaders/toon" is the file "shaders/toon.glsl") once each,
// resolving `#include "file"` lines relative to the including file. Reads through a text
// reader so that packaged assets can serve it; by default it reads files under a root folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/render/shader.h"

namespace eng {

class ShaderLibrary {
 public:
  // Gives the text of an asset path ("shaders/light.glsl"), or nothing when it is missing.
  using TextReader = std::function<std::optional<std::string>(const std::string& path)>;

  explicit ShaderLibrary(TextReader reader);
  // Reads files under root (the game's asset folder).
  static ShaderLibrary from_folder(const std::string& root);

  // The shader of that name, loaded on first request; nullptr with a reason when the file is
  // missing, an include is missing or nested too deep, or the text has no @fragment part.
  // A failure is remembered too.
  std::shared_ptr<Shader> get(const std::string& name, std::string* error = nullptr);
  // Adds a shader built elsewhere under a name (tests, generated shaders).
  void add(const std::string& name, std::shared_ptr<Shader> shader);

 private:
  std::optional<std::string> _expand(const std::string& path, int depth, std::string* error);

  TextReader _reader;
  struct Entry {
    std::shared_ptr<Shader> shader;
    std::string error;
  };
  std::unordered_map<std::string, Entry> _cache;
};

}  // namespace eng
