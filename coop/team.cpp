#include "coop/team.h"

#include <algorithm>
#include <array>

#include "engine/core/object.h"

namespace tez {

namespace {

// The one live team; a weak handle, so a team that is freed is never returned.
eng::Handle<Team>& active_team() {
  static eng::Handle<Team> team;
  return team;
}

constexpr std::array<eng::Color, 4> SLOT_COLORS = {
    eng::Color(1.0f, 0.56f, 0.2f),    // orange
    eng::Color(0.35f, 0.74f, 1.0f),   // blue
    eng::Color(0.5f, 0.9f, 0.38f),    // green
    eng::Color(0.96f, 0.46f, 0.86f),  // pink
};

}  // namespace

Team::Team(std::string name) : eng::Node(std::move(name)) {}

Team::~Team() {
  if (active_team().refers_to(this)) active_team().reset();
}

Team* Team::get_active() {
  Team* team = active_team().get();
  return team && team->is_inside_tree() ? team : nullptr;
}

eng::Color Team::color_of(int slot) { return SLOT_COLORS[static_cast<std::size_t>(std::clamp(slot, 0, 3))]; }

void Team::_enter_tree() { active_team() = eng::Handle<Team>(this); }

void Team::_exit_tree() {
  if (active_team().refers_to(this)) active_team().reset();
}

}  // namespace tez
