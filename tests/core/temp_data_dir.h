// Points the per-user data folder (TEZ_DATA_DIR) at a fresh temporary folder for one test and
// puts the old value back afterwards; the folder goes with everything in it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class TempDataDir {
 public:
  TempDataDir() {
    if (const char* old = std::getenv("TEZ_DATA_DIR")) _old = old;
    std::string tmpl = (std::filesystem::temp_directory_path() / "tez0-core-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) _path = buf.data();
    ::setenv("TEZ_DATA_DIR", _path.c_str(), 1);
  }
  ~TempDataDir() {
    if (_old) {
      ::setenv("TEZ_DATA_DIR", _old->c_str(), 1);
    } else {
      ::unsetenv("TEZ_DATA_DIR");
    }
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  std::filesystem::path file(const std::string& name) const { return _path / name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path _path;
  std::optional<std::string> _old;
};

// Sets an environment variable for one scope (TEZ_FORCE_MOBILE and the like).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (_old) {
      ::setenv(_name.c_str(), _old->c_str(), 1);
    } else {
      ::unsetenv(_name.c_str());
    }
  }

 private:
  std::string _name;
  std::optional<std::string> _old;
};
