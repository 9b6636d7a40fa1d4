/*
 * Answers the mechanisms' questions about the team and passes their messages on. The active team
 * is looked up afresh on every call; IClimbingTeam is asked where the team offers it, and
 * otherwise plain Team and Climber fields or fixed answers stand in.
 */
#include "world/mech/team_play.h"

#include "coop/team.h"
#include "engine/core/format.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "ui/i_hud.h"
#include "world/mech/i_climbing_team.h"

namespace tez {

Team* TeamPlay::team() { return Team::get_active(); }

// Casting a null team gives null too, so one test of the result covers both solo play and a team
// without the interface.
IClimbingTeam* TeamPlay::climbing_team() { return dynamic_cast<IClimbingTeam*>(team()); }

bool TeamPlay::race_active() {
  const IClimbingTeam* t = climbing_team();
  return t && t->race_running();
}

bool TeamPlay::authority() {
  const Team* t = team();
  return !t || t->authority;
}

int TeamPlay::slot_of(const Climber* climber) {
  if (!team()) return -1;
  if (const IClimbingTeam* t = climbing_team()) return t->slot_of(climber);
  // Slots outside 0 to 3 count as none: a team_slot of 4 gives -1.
  return climber && climber->team_slot >= 0 && climber->team_slot <= 3 ? climber->team_slot : -1;
}

std::string TeamPlay::name_of(const Climber* climber) {
  if (const IClimbingTeam* t = climbing_team()) return t->name_of(climber);
  if (!climber) return "Друг";
  if (!climber->player_name.empty()) return climber->player_name;
  return eng::fmt("Игрок %d", climber->team_slot + 1);
}

void TeamPlay::note(Climber* climber, std::string_view key, float amount) {
  if (IClimbingTeam* t = climbing_team(); t && authority()) t->note(climber, key, amount);
}

void TeamPlay::say(const eng::Node* ref, std::string_view text, float seconds) {
  if (IClimbingTeam* t = climbing_team()) {
    t->say(text, seconds);
    return;
  }
  if (!team() || !authority() || !ref || !ref->is_inside_tree()) return;
  ref->tree()->broadcast<IHud>("hud", [&](IHud& hud) { hud.show_event(text, seconds); });
}

}  // namespace tez
