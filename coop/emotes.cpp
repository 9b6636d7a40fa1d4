#include "coop/emotes.h"

namespace tez {

Emotes::Emotes(std::string name) : eng::Node(std::move(name)) {}

}  // namespace tez
