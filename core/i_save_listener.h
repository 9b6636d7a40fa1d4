// Members of the group "save_listeners" that react to changes of the player's progress.
#pragma once

#include <string_view>

namespace tez {

class ISaveListener {
 public:
  virtual ~ISaveListener() = default;
  // what: "camps", "found", "unlock", "summit", "difficulty" or "equip"; other texts are
  // ignored by listeners that do not handle them.
  virtual void on_save_changed(std::string_view what) = 0;
};

}  // namespace tez
