/*
 * Walks the name component by component and rebuilds it without the empty and "." ones. A ".." is
 * refused rather than resolved, so even a/../b gives nullopt.
 */
#include "engine/storage/relative_path.h"

namespace eng {

std::optional<std::string> RelativePath::normalize(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\') return std::nullopt;
  }
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  // Names made only of dropped components, such as "." or "./", end here.
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace eng
