// Which font files the font service opens and how it draws its glyph atlas.
#pragma once

#include <filesystem>
#include <vector>

namespace eng {

struct FontConfig {
  // Required: the face of ordinary text.
  std::filesystem::path regular;
  // Bold text; when empty or missing, bold text uses the regular face.
  std::filesystem::path bold;
  // Faces asked, in order, for characters the main face lacks; missing files are skipped.
  std::vector<std::filesystem::path> fallbacks;

  // Glyphs are drawn once at this pixel size and scaled for every other size.
  int base_size = 64;
  // Pixels of distance kept outside each glyph's edge at the base size: the widest outline
  // or shadow reach at any size is spread / base_size of the font size.
  int spread = 24;
  // Coverage is drawn this many times finer before the distance transform (1 is already
  // exact to a tenth of a pixel thanks to the grey edge pixels; each step costs 4 times more).
  int oversample = 1;
  int atlas_width = 1024;
  int atlas_initial_height = 256;
  int atlas_max_height = 2048;

  // DejaVu Sans and DejaVu Sans Bold (with DejaVu Sans Mono and DejaVu Serif as fallbacks)
  // from the first of: $TEZ_FONT_PATH (a folder holding them, or the regular face's file,
  // whose bold is the sibling "<name>-Bold.<ext>"), the packaged fonts/ folder, and
  // /usr/share/fonts/truetype/dejavu (Debian's fonts-dejavu-core).
  static FontConfig from_environment();
  // The same files inside one folder.
  static FontConfig in_folder(const std::filesystem::path& folder);
};

}  // namespace eng
