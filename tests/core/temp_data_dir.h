// Points the per-user data folder (TEZ_DATA_DIR) at a fresh temporary folder for one test and
// puts the old value back afterwards; the folder goes with everything in it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/engine/storage/scratch_dir.h"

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
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string _name;
  std::optional<std::string> _old;
};

class TempDataDir {
 public:
  std::filesystem::path file(const std::string& name) const { return _dir / name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  void write(const std::string& name, const std::string& bytes) const { ScratchDir::write(file(name), bytes); }
  std::string read(const std::string& name) const { return ScratchDir::read(file(name)); }

 private:
  ScratchDir _dir;
  ScopedEnv _env{"TEZ_DATA_DIR", _dir.path().c_str()};  // put back before the folder goes
};
