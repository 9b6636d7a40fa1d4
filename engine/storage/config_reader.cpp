/*
 * Turns TOML text into a ConfigValue tree. parse runs toml++ over the whole text, then convert
 * walks the resulting nodes recursively and copies each value out, so a Result holds no reference
 * to the parser's nodes. On the way, tables go back to the order of the text, and dates and times
 * become literal strings.
 */
#include "engine/storage/config_reader.h"

// toml++ ships a shared library built with exceptions only; this file compiles its parser in
// without them instead.
#undef TOML_HEADER_ONLY
#undef TOML_SHARED_LIB
#define TOML_HEADER_ONLY 1
// Has to be set before the include: it makes toml::parse return a result that tests false on a
// syntax error instead of throwing, which parse below relies on.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <algorithm>
#include <sstream>

namespace eng {

namespace {

template <class T>
std::string literal_text(const T& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

bool earlier(const toml::source_position& a, const toml::source_position& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

ConfigValue convert(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: {
      const toml::table& t = *node.as_table();
      // toml++ keeps keys sorted: put them back in the order of the text.
      std::vector<std::pair<const toml::key*, const toml::node*>> items;
      items.reserve(t.size());
      for (const auto& [k, v] : t) items.emplace_back(&k, &v);
      std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return earlier(a.first->source().begin, b.first->source().begin);
      });
      std::vector<ConfigValue::Entry> entries;
      entries.reserve(items.size());
      for (const auto& [k, v] : items) entries.emplace_back(std::string(k->str()), convert(*v));
      return ConfigValue::of_table(std::move(entries));
    }
    case toml::node_type::array: {
      std::vector<ConfigValue> items;
      for (const toml::node& v : *node.as_array()) items.push_back(convert(v));
      return ConfigValue::of_array(std::move(items));
    }
    case toml::node_type::string:
      return ConfigValue::of_string(std::string(node.as_string()->get()));
    case toml::node_type::integer:
      return ConfigValue::of_int(node.as_integer()->get());
    case toml::node_type::floating_point:
      return ConfigValue::of_float(node.as_floating_point()->get());
    case toml::node_type::boolean:
      return ConfigValue::of_bool(node.as_boolean()->get());
    case toml::node_type::date:
      return ConfigValue::of_toml_literal(literal_text(node.as_date()->get()));
    case toml::node_type::time:
      return ConfigValue::of_toml_literal(literal_text(node.as_time()->get()));
    case toml::node_type::date_time:
      return ConfigValue::of_toml_literal(literal_text(node.as_date_time()->get()));
    case toml::node_type::none:
      break;
  }
  // Reached for a none node, which becomes the integer 0.
  return ConfigValue();
}

}  // namespace

ConfigReader::Result ConfigReader::parse(std::string_view text, std::string_view source_name) {
  Result result;
  toml::parse_result parsed = toml::parse(text, source_name);
  if (!parsed) {
    const toml::parse_error& err = parsed.error();
    // On this path root keeps its default, the integer 0, not an empty table, so callers have to
    // test ok first.
    result.error = std::string(err.description());
    result.line = static_cast<int>(err.source().begin.line);
    result.column = static_cast<int>(err.source().begin.column);
    return result;
  }
  result.ok = true;
  result.root = convert(parsed.table());
  return result;
}

}  // namespace eng
