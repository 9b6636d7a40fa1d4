// What a test starts a child program of the game with: its arguments and its environment, as
// the arrays posix_spawn takes. The environment is this process's own without the display and
// the game's own settings (TEZ_*), then a scratch data folder, the source tree's assets and the
// settings given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace tez::test {

class SpawnArgs {
 public:
  SpawnArgs(const std::string& program, const std::vector<std::string>& args, const std::string& data_dir,
            const std::vector<std::string>& settings) {
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("SDL_VIDEODRIVER=") ||
          v.starts_with("TEZ_"))
        continue;
      _env.emplace_back(v);
    }
    _env.push_back("TEZ_DATA_DIR=" + data_dir);
    _env.push_back("TEZ_ASSET_ROOT=" + std::string(TEZ_SOURCE_DIR));
    _env.insert(_env.end(), settings.begin(), settings.end());
    _argv.push_back(program);
    _argv.insert(_argv.end(), args.begin(), args.end());
    for (std::string& a : _argv) _argv_c.push_back(a.data());
    _argv_c.push_back(nullptr);
    for (std::string& e : _env) _env_c.push_back(e.data());
    _env_c.push_back(nullptr);
  }
  // The arrays point into the strings held here.
  SpawnArgs(const SpawnArgs&) = delete;
  SpawnArgs& operator=(const SpawnArgs&) = delete;

  const char* path() const { return _argv_c[0]; }
  char* const* argv() const { return _argv_c.data(); }
  char* const* envp() const { return _env_c.data(); }

 private:
  std::vector<std::string> _argv;
  std::vector<std::string> _env;
  std::vector<char*> _argv_c;
  std::vector<char*> _env_c;
};

}  // namespace tez::test
