// Checks text that crosses the network: well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) without NUL characters.
#pragma once

#include <string_view>

namespace eng {

bool is_valid_wire_text(std::string_view text);

}  // namespace eng
