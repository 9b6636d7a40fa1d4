/*
 * Looks for NUL separately, because NUL is itself well-formed UTF-8.
 */
#include "engine/net/wire_text.h"

#include "engine/core/utf8.h"

namespace eng {

bool is_valid_wire_text(std::string_view text) {
  return text.find('\0') == std::string_view::npos && Utf8::is_valid(text);
}

}  // namespace eng
