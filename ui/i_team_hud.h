// The co-op team overlay as the rest of the game talks to it: members of the group "team_hud"
// that implement this receive the broadcast calls; with no member nothing happens.
#pragma once

#include <string_view>

#include "coop/team_summary.h"
#include "engine/core/transform3d.h"

namespace tez {

class ITeamHud {
 public:
  static constexpr std::string_view GROUP = "team_hud";

  virtual ~ITeamHud() = default;
  // Builds and shows the finale overlay with its award cards.
  virtual void show_finale(const TeamSummary& summary) = 0;
  // Hides the finale overlay; nothing when it is hidden.
  virtual void hide_finale() = 0;
  // The finale overlay is visible.
  virtual bool is_finale_open() const = 0;
  // The screen point (pixels) lies on one of the overlay's buttons, or anywhere while the
  // finale overlay is visible.
  virtual bool is_over_ui(const eng::Vector2& point) const = 0;
};

}  // namespace tez
