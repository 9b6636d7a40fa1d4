/*
 * Chooses the font files by trying the environment variable, the packaged folder and the system
 * folder in turn. It only builds paths: the result may name files that do not exist.
 */
#include "engine/text/font_config.h"

#include <cstdlib>
#include <system_error>

#include "engine/storage/assets.h"

namespace eng {

namespace {
constexpr const char* kRegular = "DejaVuSans.ttf";
constexpr const char* kBold = "DejaVuSans-Bold.ttf";
constexpr const char* kFallbacks[] = {"DejaVuSansMono.ttf", "DejaVuSerif.ttf"};
constexpr const char* kSystemFolder = "/usr/share/fonts/truetype/dejavu";
}  // namespace

FontConfig FontConfig::in_folder(const std::filesystem::path& folder) {
  FontConfig c;
  c.regular = folder / kRegular;
  c.bold = folder / kBold;
  for (const char* name : kFallbacks) c.fallbacks.push_back(folder / name);
  return c;
}

FontConfig FontConfig::from_environment() {
  std::error_code ec;
  if (const char* env = std::getenv("TEZ_FONT_PATH"); env && *env) {
    const std::filesystem::path p(env);
    if (std::filesystem::is_directory(p, ec)) return in_folder(p);
    FontConfig c;
    c.regular = p;
    // For /f/My.ttf the stem is My and the extension .ttf, so the bold face is /f/My-Bold.ttf.
    c.bold = p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string());
    for (const char* name : kFallbacks) c.fallbacks.push_back(p.parent_path() / name);
    return c;
  }
  const std::filesystem::path packaged = Assets::path("fonts");
  // Only the regular face decides whether the packaged folder is used; the system folder is
  // returned without a check.
  if (!packaged.empty() && std::filesystem::is_regular_file(packaged / kRegular, ec)) return in_folder(packaged);
  return in_folder(kSystemFolder);
}

}  // namespace eng
