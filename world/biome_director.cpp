#include "world/biome_director.h"

namespace tez {

int BiomeDirector::zone_at(float height) {
  int zone = 0;
  for (float bound : ZONE_Y)
    if (bound <= height) ++zone;
  return zone;
}

}  // namespace tez
