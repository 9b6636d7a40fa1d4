// A linked GL program and its active uniforms by name, with setters that skip names the
// program does not use.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the driver's log.
  bool build(const std::string& vertex_source, const std::string& fragment_source, std::string* log);

  GLuint id() const { return _program; }
  void use() const { glUseProgram(_program); }

  struct Uniform {
    GLint location = -1;
    GLenum type = 0;
    GLint size = 0;
  };
  // nullptr when the program has no such active uniform ("u_omni_color[0]" is "u_omni_color").
  const Uniform* uniform(std::string_view name) const;
  GLint location(std::string_view name) const {
    const Uniform* u = uniform(name);
    return u ? u->location : -1;
  }

  void set(const char* name, float v) const;
  void set(const char* name, int v) const;
  void set(const char* name, const glm::vec2& v) const;
  void set(const char* name, const glm::vec3& v) const;
  void set(const char* name, const glm::vec4& v) const;
  void set(const char* name, const glm::mat4& v) const;
  void set_array(const char* name, const glm::vec3* v, int count) const;
  void set_array(const char* name, const float* v, int count) const;
  void set_array(const char* name, const glm::mat4* v, int count) const;

 private:
  // Looked up by any string type: the setters' names make no std::string each call.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  GLuint _program = 0;
  std::unordered_map<std::string, Uniform, NameHash, std::equal_to<>> _uniforms;
};

}  // namespace eng
