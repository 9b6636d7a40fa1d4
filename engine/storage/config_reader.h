// Parses the TOML text of a config file into ordered values. The only place that includes
// toml++ (slow to compile).
#pragma once

#include <string>
#include <string_view>

#include "engine/storage/config_value.h"

namespace eng {

class ConfigReader {
 public:
  struct Result {
    bool ok = false;
    ConfigValue root;   // a table of the whole document, keys in the order they appear
    std::string error;  // the parser's description when not ok
    int line = 0;       // where the parser stopped, 1-based, when not ok
    int column = 0;
  };

  static Result parse(std::string_view text, std::string_view source_name);
};

}  // namespace eng
