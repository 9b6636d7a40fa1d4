/*
 * Compiles and links a pair of shaders and keeps a table of the active uniforms by name. build
 * swaps the new program in only once linking has succeeded, so a failed rebuild leaves the old
 * program and its table in use. The setters write to whichever program is current in GL, so this
 * one has to be in use before they are called.
 */
#include "engine/render/gl/gl_program.h"

#include <glm/gtc/type_ptr.hpp>
#include <vector>

namespace eng {

namespace {

// Returns 0 on failure, which is never a valid shader name, after putting the driver's message in
// log behind the name of the stage.
GLuint compile(GLenum stage, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text_log(std::size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text_log.data());
    if (log) *log = (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + text_log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (_program) glDeleteProgram(_program);
}

bool GlProgram::build(const std::string& vertex_source, const std::string& fragment_source, std::string* log) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, log);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, log);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // The program keeps its attached shaders alive, so this only marks them, and they go when the
  // program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text_log(std::size_t(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, text_log.data());
    if (log) *log = "link: " + text_log;
    glDeleteProgram(program);
    return false;
  }
  if (_program) glDeleteProgram(_program);
  _program = program;
  _uniforms.clear();
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  char name[256];
  for (GLint i = 0; i < count; ++i) {
    GLsizei len = 0;
    Uniform u;
    glGetActiveUniform(program, GLuint(i), sizeof name, &len, &u.size, &u.type, name);
    std::string key(name, std::size_t(len));
    // GL reports an array by its first element, so lights[0] is stored as lights, the name without
    // an index. The location is still asked for with the full name.
    if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) key.resize(key.size() - 3);
    u.location = glGetUniformLocation(program, name);
    _uniforms[key] = u;
  }
  return true;
}

// Null when the name is not in the table. The pointer leads into _uniforms and is no longer valid
// after the next successful build, which clears it.
const GlProgram::Uniform* GlProgram::uniform(std::string_view name) const {
  auto it = _uniforms.find(name);
  return it == _uniforms.end() ? nullptr : &it->second;
}

// A negative location means there is no such uniform to set, for instance because the shader
// compiler dropped an unused one; the value is then skipped without an error. The other setters
// follow the same rule.
void GlProgram::set(const char* name, float v) const {
  if (GLint l = location(name); l >= 0) glUniform1f(l, v);
}
void GlProgram::set(const char* name, int v) const {
  if (GLint l = location(name); l >= 0) glUniform1i(l, v);
}
void GlProgram::set(const char* name, const glm::vec2& v) const {
  if (GLint l = location(name); l >= 0) glUniform2fv(l, 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const glm::vec3& v) const {
  if (GLint l = location(name); l >= 0) glUniform3fv(l, 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const glm::vec4& v) const {
  if (GLint l = location(name); l >= 0) glUniform4fv(l, 1, glm::value_ptr(v));
}
void GlProgram::set(const char* name, const glm::mat4& v) const {
  // glm stores matrices by column, as GL expects, so no transposing is asked for.
  if (GLint l = location(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(v));
}
// v must point at count consecutive vectors; it is not read when count is 0 or less.
void GlProgram::set_array(const char* name, const glm::vec3* v, int count) const {
  if (GLint l = location(name); l >= 0 && count > 0) glUniform3fv(l, count, glm::value_ptr(v[0]));
}
void GlProgram::set_array(const char* name, const float* v, int count) const {
  if (GLint l = location(name); l >= 0 && count > 0) glUniform1fv(l, count, v);
}
void GlProgram::set_array(const char* name, const glm::mat4* v, int count) const {
  if (GLint l = location(name); l >= 0 && count > 0) glUniformMatrix4fv(l, count, GL_FALSE, glm::value_ptr(v[0]));
}

}  // namespace eng
