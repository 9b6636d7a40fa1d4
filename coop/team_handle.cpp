/*
 * Puts the body on the TEAM layer with an empty collision mask and reports one fixed surface,
 * whatever part of the climber the handle stands for.
 */
#include "coop/team_handle.h"

#include "coop/team_handles.h"
#include "core/phys_layers.h"
#include "world/hold.h"

namespace tez {

TeamHandle::TeamHandle(std::string name) : eng::StaticBody(std::move(name)) {
  set_collision_layer(PhysLayers::TEAM);
  set_collision_mask(0);
}

SurfaceInfo TeamHandle::get_surface_info() const {
  return SurfaceInfo{.surface = static_cast<int>(Hold::Surface::SOLID), .drain = GRIP_MULTIPLIER, .slide = 0.0f, .rest = false};
}

std::string_view TeamHandle::part_name() const { return TeamHandles::part_name(part); }

}  // namespace tez
