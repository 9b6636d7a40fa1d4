// Shader texts: stage sections, includes through the asset reader, failures remembered.
#include <gtest/gtest.h>

#include <map>

#include "engine/render/material.h"
#include "engine/render/shader_library.h"
#include "engine/render/standard_materials.h"

namespace eng {
namespace {

// Checks how shader text is cut into stages, how the library fetches and remembers it by name, and
// what a duplicated material shares with its source. The library is fed from an in-memory map
// through a counting reader, so caching shows as a read count that stops growing. Failures come
// back as null, with the reason in an optional error string.
TEST(ShaderTest, SplitsStagesAndSharesTheCommonHead) {
  auto s = Shader::from_source("t", "uniform float k;\n@vertex\nvoid main() { tez_vertex(a_position, a_normal, k); }\n@fragment\nvoid main() {}\n");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->vertex_code().find("uniform float k;"), std::string::npos);
  EXPECT_NE(s->fragment_code().find("uniform float k;"), std::string::npos);
  EXPECT_NE(s->vertex_code().find("tez_vertex"), std::string::npos);
  EXPECT_EQ(s->fragment_code().find("tez_vertex"), std::string::npos);
  auto only_fragment = Shader::from_source("f", "@fragment\nvoid main() {}\n");
  ASSERT_NE(only_fragment, nullptr);
  EXPECT_TRUE(only_fragment->vertex_code().empty()) << "the default vertex stage is used";
  EXPECT_NE(s->id(), only_fragment->id());
  std::string error;
  // Without a stage marker there is no fragment stage, so no shader is made and the error names
  // the missing marker.
  EXPECT_EQ(Shader::from_source("none", "void main() {}\n", &error), nullptr);
  EXPECT_NE(error.find("@fragment"), std::string::npos);
}

TEST(ShaderLibraryTest, LoadsOnceAndResolvesIncludesRelativeToTheFile) {
  std::map<std::string, std::string> files = {
      {"shaders/toon.glsl", "#include \"common/light.glsl\"\n@fragment\nvoid main() { frag_color = vec4(band(1.0)); }\n"},
      {"shaders/common/light.glsl", "float band(float x) { return x; }\n"},
      {"shaders/loop.glsl", "#include \"loop.glsl\"\n@fragment\n"},
      {"shaders/escape.glsl", "#include \"../../secret.glsl\"\n@fragment\n"},
  };
  int reads = 0;
  // Captures by reference: files and reads are declared before lib, so they outlive it.
  ShaderLibrary lib([&](const std::string& path) -> std::optional<std::string> {
    ++reads;
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  });
  auto toon = lib.get("shaders/toon");
  ASSERT_NE(toon, nullptr);
  EXPECT_NE(toon->fragment_code().find("float band"), std::string::npos);
  EXPECT_EQ(lib.get("shaders/toon"), toon);
  // One read for toon.glsl and one for common/light.glsl; the second get adds none.
  EXPECT_EQ(reads, 2);

  std::string error;
  EXPECT_EQ(lib.get("shaders/missing", &error), nullptr);
  EXPECT_NE(error.find("missing"), std::string::npos);
  const int after_miss = reads;
  EXPECT_EQ(lib.get("shaders/missing"), nullptr);
  EXPECT_EQ(reads, after_miss) << "a miss is remembered";

  // The file includes itself, so only a depth limit ends the expansion.
  EXPECT_EQ(lib.get("shaders/loop", &error), nullptr);
  EXPECT_NE(error.find("too deep"), std::string::npos);
  // From shaders/, the first ".." reaches the root and the second climbs above it.
  EXPECT_EQ(lib.get("shaders/escape", &error), nullptr);
  EXPECT_NE(error.find("not a path inside"), std::string::npos);
}

TEST(MaterialTest, DuplicateHasItsOwnParamsAndSharesTheNextPass) {
  auto shared = StandardMaterials::lit(Color(0.2f, 0.3f, 0.4f));
  shared->next_pass = StandardMaterials::outline(Color(0.13f, 0.09f, 0.12f), 0.022f);
  shared->render_priority = 3;
  auto mine = shared->duplicate();
  mine->set_param("albedo", Color(1, 1, 1));
  EXPECT_EQ(shared->param_color("albedo"), Color(0.2f, 0.3f, 0.4f));
  EXPECT_EQ(mine->param_color("albedo"), Color(1, 1, 1));
  // Compares pointers: editing the outline through either material changes both.
  EXPECT_EQ(mine->next_pass, shared->next_pass);
  EXPECT_EQ(mine->render_priority, 3);
  EXPECT_FLOAT_EQ(shared->next_pass->param_float("outline_width"), 0.022f);
  EXPECT_EQ(shared->next_pass->cull, Material::Cull::FRONT);
  const std::uint64_t v = mine->version();
  mine->set_param("albedo", Color(0, 0, 0));
  EXPECT_GT(mine->version(), v);
  // The duplicate starts with the copied albedo, and both later sets overwrite that same entry.
  EXPECT_EQ(mine->params().size(), 1u) << "setting again replaces";
}

}  // namespace
}  // namespace eng
