/*
 * Keeps up to four climbers in fixed slots, held by weak handles, and referees their co-op game or
 * race. The climbers' signals, connected when they join, end up as statistics through note, as
 * messages through _say, or as an arrival that may start the finale. The physics tick carries the
 * rest: handles and the race clock advance on every peer, while statistics, link solving and warps
 * run just where authority is set. What other peers have to learn leaves by a broadcast to the
 * network group, and apply_race and apply_finale take such state in. Whatever changes the members
 * must end in rebuild_ropes, since the ropes tie neighbouring live slots.
 */
#include "coop/team.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "coop/drop_rope.h"
#include "coop/emotes.h"
#include "coop/team_handle.h"
#include "coop/team_handles.h"
#include "coop/team_rope.h"
#include "core/juice.h"
#include "core/sfx.h"
#include "engine/core/format.h"
#include "engine/core/object.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/label_3d.h"
#include "game/i_game_flow.h"
#include "game/i_team_finale.h"
#include "player/climber.h"
#include "player/climber_visual.h"
#include "player/input/climb_input_frame.h"
#include "ui/i_hud.h"
#include "ui/i_team_hud.h"
#include "world/campfire.h"
#include "world/mech/i_rope_unclip.h"
#include "world/mech/i_team_net.h"

namespace tez {

namespace {

// The one live team; a weak handle, so a team that is freed is never returned.
eng::Handle<Team>& active_team() {
  // A function-local static is built on first use, so it does not depend on the order in which
  // other files' statics are initialised.
  static eng::Handle<Team> team;
  return team;
}

constexpr std::array<eng::Color, Team::MAX> SLOT_COLORS = {
    eng::Color(1.0f, 0.56f, 0.2f),    // orange
    eng::Color(0.35f, 0.74f, 1.0f),   // blue
    eng::Color(0.5f, 0.9f, 0.38f),    // green
    eng::Color(0.96f, 0.46f, 0.86f),  // pink
};

// The name tag floating over a member.
constexpr float TAG_HEIGHT = 1.05f;

constexpr std::string_view NET_GROUP = "coop_net";
constexpr std::string_view HUD_GROUP = "hud";
// A member's chest, above its origin (m).
constexpr float CHEST = 0.25f;
// A member that never made a chalk cloud made its last one at this time (ms).
constexpr std::int64_t NO_CLOUD_MS = -10000;

// Null both when the climber has no handles yet and when they are of another type, so callers test
// the result.
TeamHandles* handles_of(const Climber& c) { return dynamic_cast<TeamHandles*>(c.handles.get()); }

// Finds the tag by its child name and styles it once, at creation; the text, colour and visibility
// are left to show_tags, which sets them on each call.
eng::Label3D* name_tag(Climber& c) {
  if (auto* tag = dynamic_cast<eng::Label3D*>(c.find_child("NameTag"))) return tag;
  auto* tag = c.make_child<eng::Label3D>("NameTag");
  tag->font_size = 30.0f;
  tag->outline_size = 9.0f;
  tag->outline_color = eng::Color(0.05f, 0.04f, 0.08f, 0.85f);
  tag->pixel_size = 0.0011f;
  tag->billboard = eng::Label3D::Billboard::ENABLED;
  tag->fixed_size = true;
  tag->no_depth_test = true;
  tag->render_priority = 5;
  tag->set_position(eng::Vector3(0.0f, TAG_HEIGHT, 0.0f));
  return tag;
}

// substr cuts at the end of the text, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The search resumes at the cut, because the rest of the string has moved there. The text to erase
// must not be empty: an empty one matches at every position and the loop would not end.
void erase_all(std::string& s, std::string_view what) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// Rock here means anything that is not a teammate's handle: the cast also gives null for a gripped
// hand without a body, so that hand counts too.
bool has_rock_hand(const Climber& c) {
  return std::any_of(c.hands.begin(), c.hands.end(), [](const HandGrip& h) {
    return h.is_gripped() && !dynamic_cast<const TeamHandle*>(h.body.get());
  });
}

}  // namespace

Team::Team(std::string name) : eng::Node(std::move(name)), clock_msec(eng::Os::ticks_msec) {
  pstats.fill(TeamStats::blank());
}

// The check matters when another team has entered the tree since: that one owns the handle now and
// must stay the active team.
Team::~Team() {
  if (active_team().refers_to(this)) active_team().reset();
}

Team* Team::get_active() {
  Team* team = active_team().get();
  return team && team->is_inside_tree() ? team : nullptr;
}

eng::Color Team::color_of(int slot) { return SLOT_COLORS[static_cast<std::size_t>(std::clamp(slot, 0, MAX - 1))]; }

bool Team::race_active() {
  const Team* team = get_active();
  return team && team->race_running();
}

// The mode stays "race" after the finish, so the phase has to be tested as well: DONE no longer
// counts as running.
bool Team::race_running() const {
  return mode == RACE_MODE && (race_phase == COUNTDOWN || race_phase == RUN);
}

// An emptied clock_msec falls back to the engine's clock rather than calling an empty function,
// which would throw.
std::uint64_t Team::_now_msec() const { return clock_msec ? clock_msec() : eng::Os::ticks_msec(); }

// For example, "Лагерь «Сосна»" becomes "Сосна". The first pattern includes its trailing space, so
// none is left in front of the name.
std::string Team::short_title(std::string_view title) {
  std::string s(title);
  erase_all(s, "Лагерь ");
  erase_all(s, "«");
  erase_all(s, "»");
  return s;
}

// --- members -----------------------------------------------------------------------------------

int Team::count() const {
  return static_cast<int>(std::count_if(members.begin(), members.end(), [](const auto& m) { return m.is_valid(); }));
}

std::vector<Climber*> Team::list() const {
  std::array<Climber*, MAX> live{};
  const int n = _live(live);
  return std::vector<Climber*>(live.begin(), live.begin() + n);
}

// Packs the live members to the front: with slots 0 and 2 taken, out[0] and out[1] are filled and
// 2 is returned. An index into the result is therefore not a slot; ask slot_of for that. Entries
// past the returned number are left as they were.
int Team::_live(std::array<Climber*, MAX>& out) const {
  int n = 0;
  for (const auto& m : members)
    if (Climber* c = m.get()) out[static_cast<std::size_t>(n++)] = c;
  return n;
}

int Team::slot_of(const Climber* climber) const {
  if (!climber) return -1;
  for (int slot = 0; slot < MAX; ++slot)
    if (members[static_cast<std::size_t>(slot)].refers_to(climber)) return slot;
  return -1;
}

Climber* Team::member(int slot) const {
  return slot >= 0 && slot < MAX ? members[static_cast<std::size_t>(slot)].get() : nullptr;
}

std::string Team::name_of(const Climber* climber) const {
  if (!climber) return "Друг";
  if (!climber->player_name.empty()) return climber->player_name;
  return eng::fmt("Игрок %d", slot_of(climber) + 1);
}

// Joining again moves the climber, since its old slot is emptied first. A slot's record is made
// blank only if it is empty, so statistics already counted there survive a leave and a rejoin. The
// ropes are rebuilt last, because they are tied from the members array as it stands then.
void Team::add_member(Climber* climber, int slot) {
  if (!climber || slot < 0 || slot >= MAX) return;
  // A climber holds one slot only.
  for (auto& m : members)
    if (m.refers_to(climber)) m.reset();
  members[static_cast<std::size_t>(slot)] = eng::Handle<Climber>(climber);
  climber->team_slot = slot;
  if (pstats[static_cast<std::size_t>(slot)].empty()) pstats[static_cast<std::size_t>(slot)] = TeamStats::blank();
  climber->enable_team_handles();
  if (TeamHandles* handles = handles_of(*climber)) handles->set_enabled(true);
  _connect_events(*climber);
  if (auto* visual = dynamic_cast<ClimberVisual*>(climber->find_child("Visual"))) visual->on_team_slot(slot);
  rebuild_ropes();
}

void Team::remove_member(Climber* climber) {
  const int slot = slot_of(climber);
  if (slot < 0) return;
  // The slot is emptied before anything else, so the loop below visits the remaining members
  // alone, and the ropes and the arrival check at the end no longer reckon with the one who left.
  members[static_cast<std::size_t>(slot)].reset();
  if (const TeamHandles* handles = handles_of(*climber)) {
    for (const auto& m : members) {
      Climber* other = m.get();
      if (!other) continue;
      for (HandGrip& h : other->hands) {
        const auto* handle = dynamic_cast<const TeamHandle*>(h.body.get());
        // A handle's parent is the TeamHandles node of the climber it sits on, so this picks the
        // hands that hold the leaving climber and leaves grips on other mates alone.
        if (h.is_gripped() && handle && handle->parent() == handles) other->_release_hand(h, true);
      }
    }
  }
  if (TeamHandles* handles = handles_of(*climber)) handles->set_enabled(false);
  climber->input_frozen = false;
  // Outside the team nothing clears what the solver left on it.
  climber->team_slot = -1;
  LinkSolver::reset_outputs(*climber);
  climber->team_drag = 0.0f;
  rebuild_ropes();
  // The one who was still climbing may have left a team that has otherwise arrived.
  if (authority && mode == COOP_MODE && !arrivals.empty() && !finale_done) _check_all_arrived();
}

// Leaving the team neither disconnects the signals nor takes the climber off this list, so a
// rejoin must find its entry here and return; a second connection would count every event twice.
// The lambdas keep a weak handle instead of a reference, and do nothing once the climber is freed.
void Team::_connect_events(Climber& climber) {
  std::erase_if(_connected, [](const auto& h) { return !h.is_valid(); });
  if (std::any_of(_connected.begin(), _connected.end(), [&](const auto& h) { return h.refers_to(&climber); })) return;
  _connected.emplace_back(&climber);
  const eng::Handle<Climber> who(&climber);
  climber.chalked.connect(this, [this, who](int side) {
    if (Climber* c = who.get()) _on_chalked(side, *c);
  });
  climber.hand_gripped.connect(this, [this, who](int side, eng::Vector3 point) {
    if (Climber* c = who.get()) _on_hand_gripped(side, point, *c);
  });
  climber.emoted.connect(this, [this, who](int kind, eng::Vector3 point) {
    if (Climber* c = who.get()) _on_emoted(kind, point, *c);
  });
  climber.respawned.connect(this, [this, who] {
    if (Climber* c = who.get()) _on_respawned(*c);
  });
  climber.checkpoint_reached.connect(this, [this, who](std::string title) {
    if (Climber* c = who.get()) _on_member_checkpoint(title, *c);
  });
}

// --- the members' events -----------------------------------------------------------------------

void Team::_on_hand_gripped(int side, const eng::Vector3&, Climber& climber) {
  if (!authority || side < 0 || side >= static_cast<int>(climber.hands.size())) return;
  const auto* handle = dynamic_cast<const TeamHandle*>(climber.hands[static_cast<std::size_t>(side)].body.get());
  Climber* other = handle ? dynamic_cast<Climber*>(handle->climber.get()) : nullptr;
  if (!other) return;
  // The speed is the length of the velocity, in whatever direction. An insecure mate moving at 5
  // m/s is caught, one at exactly 4 m/s is merely held.
  const bool caught = !other->is_secure() && glm::length(other->get_body_velocity()) > CATCH_SPEED;
  const bool foot = handle->part == TeamHandle::FOOT_L || handle->part == TeamHandle::FOOT_R;
  // The two statistics are independent: catching a falling mate by the foot adds to both. The
  // message names one thing, with the catch first, and the foot has its own wording in a race
  // only.
  if (caught) note(&climber, "catches");
  if (foot) note(&climber, "feet");
  const std::string me = name_of(&climber);
  const std::string them = name_of(other);
  const std::string part(handle->part_name());
  if (caught)
    _say(eng::fmt("%s поймал %s %s!", me, them, part), 2.4f);
  else if (foot && mode == RACE_MODE)
    _say(eng::fmt("%s схватил %s за ногу — не пускает!", me, them), 2.4f);
  else
    _say(eng::fmt("%s держит %s %s", me, them, part), 2.4f);
}

// Works on the authority, which alone decides who shares a cloud. The cooldown is kept per climber
// and starts even when no mate is near, so chalking alone also uses it up.
void Team::_on_chalked(int, Climber& climber) {
  if (!authority) return;
  const auto now = static_cast<std::int64_t>(_now_msec());
  std::erase_if(_clouds, [](const auto& e) { return !e.first.is_valid(); });
  auto it = std::find_if(_clouds.begin(), _clouds.end(), [&](const auto& e) { return e.first.refers_to(&climber); });
  const std::int64_t last = it == _clouds.end() ? NO_CLOUD_MS : it->second;
  // With a last cloud at 5000 ms, a press at 5600 is dropped and one at 5700 passes. A climber
  // without an entry counts from -10000, so its first cloud passes even when the clock reads 0.
  if (now - last < CHALK_COOLDOWN_MS) return;
  if (it == _clouds.end()) _clouds.emplace_back(eng::Handle<Climber>(&climber), now);
  else it->second = now;

  const eng::Vector3 chest = climber.global_position() + eng::Vector3(0.0f, CHEST, 0.0f);
  std::vector<Climber*> mates;
  for (Climber* c : list())
    if (c != &climber && glm::distance(c->global_position() + eng::Vector3(0.0f, CHEST, 0.0f), chest) <= CHALK_RADIUS)
      mates.push_back(c);
  if (mates.empty()) return;
  // The climber dusts its own hands once, with the first mate in slot order, while in the loop
  // each mate dusts with the climber and gets a cloud halfway between the two chests.
  climber.dust_hands(mates.front());
  std::string names;
  for (Climber* mate : mates) {
    mate->dust_hands(&climber);
    _chalk_cloud((chest + mate->global_position() + eng::Vector3(0.0f, CHEST, 0.0f)) * 0.5f);
    if (!names.empty()) names += ", ";
    names += name_of(mate);
  }
  note(&climber, "dusts");
  _say(eng::fmt("Облако магнезии! Руки сухие у %s и %s", name_of(&climber), names), 2.6f);
}

void Team::_chalk_cloud(const eng::Vector3& point) {
  if (Juice* j = Juice::of(this)) {
    j->dust(point, 14, eng::Color(1.0f, 1.0f, 1.0f, 0.9f), 0.2f, 1.4f, 0.9f);
    j->dust(point + eng::Vector3(0.0f, 0.3f, 0.0f), 8, eng::Color(0.94f, 0.95f, 1.0f, 0.8f), 0.14f, 1.0f, 0.6f);
  }
  Sfx::play(this, "puff", point, -2.0f, 0.8f, 18.0f);
  // Only the authority passes the effect on; a client that plays a cloud must not send it out
  // again.
  if (authority && is_inside_tree())
    tree()->broadcast<ITeamNet>(NET_GROUP, [&](ITeamNet& net) { net.on_team_fx("cloud", point); });
}

void Team::_on_respawned(Climber& climber) { note(&climber, "falls"); }

// The counts go through note and so stay on the authority, but the emote itself is shown on every
// peer. The handle is empty until _ready has made the child.
void Team::_on_emoted(int kind, const eng::Vector3& point, Climber& climber) {
  if (kind == ClimbInputFrame::EMOTE_PING) note(&climber, "pings");
  if (kind == ClimbInputFrame::EMOTE_WAVE) note(&climber, "waves");
  if (kind == ClimbInputFrame::EMOTE_HELP) note(&climber, "helps");
  if (Emotes* e = emotes.get()) e->on_emote(kind, point, &climber);
}

// The checkpoint's title decides what it is: a camp or the summit, by its first word. A camp is
// credited to the first member to reach it, and its title is remembered so that later arrivals add
// nothing. The announcement needs a running race and a second member; the credit does not.
void Team::_on_member_checkpoint(const std::string& title, Climber& climber) {
  if (!authority) return;
  if (starts_with(title, "Лагерь") && std::find(_camp_firsts.begin(), _camp_firsts.end(), title) == _camp_firsts.end()) {
    _camp_firsts.push_back(title);
    note(&climber, "camps_first");
    if (mode == RACE_MODE && race_phase == RUN && count() > 1)
      _say(eng::fmt("%s — раньше всех: %s!", name_of(&climber), title), 2.6f);
  }
  if (starts_with(title, "Вершина")) on_member_summit(&climber);
}

// --- statistics, messages, summit and finale ---------------------------------------------------

void Team::note(Climber* climber, std::string_view key, float amount) {
  if (!authority) return;
  // An outsider has slot -1 and must be turned away before the slot is used as an index.
  const int slot = slot_of(climber);
  if (slot < 0) return;
  TeamStats::Record& r = pstats[static_cast<std::size_t>(slot)];
  auto it = r.find(key);
  if (it == r.end()) it = r.emplace(std::string(key), 0.0).first;
  it->second += amount;
}

void Team::credit(std::span<Climber* const> climbers, std::string_view key) {
  for (Climber* c : climbers) note(c, key);
}

void Team::_say(std::string_view text, float seconds) {
  if (!authority || !is_inside_tree()) return;
  tree()->broadcast<IHud>(HUD_GROUP, [&](IHud& hud) { hud.show_event(text, seconds); });
  tree()->broadcast<ITeamNet>(NET_GROUP, [&](ITeamNet& net) { net.broadcast_event_text(text, seconds); });
}

// The climbers passed in must be live members, as the slot is used as an index without a check.
// The tension read here is the one standing before this tick's solve, because the tick resets the
// outputs afterwards.
void Team::_tick_stats(std::span<Climber* const> live, double dt) {
  play_time += dt;
  for (Climber* c : live) {
    TeamStats::Record& r = pstats[static_cast<std::size_t>(slot_of(c))];
    double& max_y = r["max_y"];
    max_y = std::max(max_y, static_cast<double>(c->global_position().y));
    const float weight = c->mass() * LinkSolver::G;
    // For a weight of 700 the tension must exceed 245, and the climber must stand or hold
    // something other than a teammate, to earn anchor time. Hanging on mates alone does not count.
    if (c->team_tension > ANCHOR_SHARE * weight && (c->grounded || has_rock_hand(*c))) r["anchor"] += dt;
  }
}

// Equal heights share a rank: at 10, 10 and 8 m the ranks are 1, 1 and 3.
int Team::height_rank(const Climber* climber) const {
  if (!climber) return 1;
  const float y = climber->global_position().y;
  int rank = 1;
  for (const Climber* c : list())
    if (c != climber && c->global_position().y > y) ++rank;
  return rank;
}

void Team::on_member_summit(Climber* climber) {
  const int slot = slot_of(climber);
  if (!authority || slot < 0 || finale_done) return;
  // The summit may be reported again for the same climber; the first report fixes its place and
  // its time.
  if (std::find(arrivals.begin(), arrivals.end(), slot) != arrivals.end()) return;
  arrivals.push_back(slot);
  const bool race = mode == RACE_MODE;
  pstats[static_cast<std::size_t>(slot)][std::string(TeamStats::SUMMIT_T)] = race ? race_time : play_time;
  if (race) {
    if (race_phase != RUN) return;
    // The phase and the winner are set before sending, so that clients get the finished state, and
    // before the finale, whose summary is built from this team. Leaving RUN also stops the race
    // clock at the winner's time. The first arrival ends a race; in team mode the check below
    // waits for everyone.
    race_phase = DONE;
    race_winner = slot;
    _send_race();
    _say(eng::fmt("%s побеждает! Обсерватория за %s", name_of(climber), TeamStats::fmt_time(race_time)), 4.0f);
    start_finale();
    return;
  }
  const int live = count();
  if (live > 1)
    _say(eng::fmt("%s на вершине! Ждём остальных: %d из %d", name_of(climber), static_cast<int>(arrivals.size()), live),
         3.5f);
  _check_all_arrived();
}

// Looks up the live members among the arrivals, not the other way round, so the slot of someone
// who has left does no harm. With slots 0, 1 and 2 live and arrivals 0 and 2, it still waits for
// 1. A lone member gets no team finale.
void Team::_check_all_arrived() {
  if (finale_done || count() < 2) return;
  for (const Climber* c : list())
    if (std::find(arrivals.begin(), arrivals.end(), slot_of(c)) == arrivals.end()) return;
  start_finale();
}

// One summary is built and used both here and for the clients, so all peers show the same figures.
// apply_finale sets finale_done, which turns a second call away.
void Team::start_finale() {
  if (!authority || finale_done) return;
  const TeamSummary summary = TeamStats::build_summary(*this);
  apply_finale(summary);
  if (is_inside_tree())
    tree()->broadcast<ITeamNet>(NET_GROUP, [&](ITeamNet& net) { net.broadcast_finale(summary); });
}

// Does not test finale_done itself; running once is ensured by start_finale. The first game flow
// found takes the summary, and the overlay shows it only when there is none.
void Team::apply_finale(const TeamSummary& summary) {
  finale_done = true;
  if (!is_inside_tree()) return;
  const std::vector<ITeamFinale*> flows = tree()->members<ITeamFinale>(IGameFlow::GROUP);
  if (!flows.empty()) {
    flows.front()->team_finale(summary);
    return;
  }
  tree()->broadcast<ITeamHud>(ITeamHud::GROUP, [&](ITeamHud& hud) { hud.show_finale(summary); });
}

// --- the race ----------------------------------------------------------------------------------

void Team::start_race() {
  mode = RACE_MODE;
  set_rope_mode(false, ROPE_LENGTH);
  race_phase = COUNTDOWN;
  race_time = COUNTDOWN_TIME;
  race_winner = -1;
  finale_done = false;
  arrivals.clear();
  _camp_firsts.clear();
  play_time = 0.0;
  pstats.fill(TeamStats::blank());
  offer_fire.reset();
  offer_by = -1;
  _offered = false;
  // Assigns the authority flag itself: the authority freezes its members, any other peer thaws
  // them. _tick_race lets them go when the countdown ends.
  for (Climber* c : list()) c->input_frozen = authority;
  _send_race();
}

void Team::apply_race(int phase, double time, int winner) {
  // The values come from the host: a phase or a clock that cannot be is dropped.
  if (phase < OFF || phase > DONE || !std::isfinite(time)) return;
  mode = RACE_MODE;
  race_phase = static_cast<RacePhase>(phase);
  race_time = time;
  // A winner outside the slots becomes -1, "no winner", while the rest of the message is still
  // taken.
  race_winner = winner >= 0 && winner < MAX ? winner : -1;
  if (race_phase == COUNTDOWN) finale_done = false;
}

void Team::_send_race() {
  if (!authority || !is_inside_tree()) return;
  tree()->broadcast<ITeamNet>(NET_GROUP, [&](ITeamNet& net) {
    net.broadcast_race(race_phase, static_cast<float>(race_time), race_winner);
  });
}

// During the countdown race_time falls, and during the run it rises from 0. A peer without
// authority stops at 0 and stays in COUNTDOWN, returning to 0 each tick, until apply_race brings
// the new phase.
void Team::_tick_race(std::span<Climber* const> live, double dt) {
  if (race_phase == RUN) {
    race_time += dt;
    return;
  }
  if (race_phase != COUNTDOWN) return;
  race_time -= dt;
  // A hair of slack, so that the countdown's last tick is the one at 3.6 s.
  if (race_time > 1e-6) return;
  race_time = 0.0;
  if (!authority) return;
  race_phase = RUN;
  for (Climber* c : live) c->input_frozen = false;
  _send_race();
}

// --- tags and ropes ----------------------------------------------------------------------------

void Team::show_tags(bool all) {
  std::array<Climber*, MAX> live{};
  const int n = _live(live);
  for (int i = 0; i < n; ++i) {
    Climber& c = *live[static_cast<std::size_t>(i)];
    eng::Label3D* tag = name_tag(c);
    tag->text = name_of(&c);
    // The slot colour is moved 30% towards white: orange (1.0, 0.56, 0.2) becomes about (1.0,
    // 0.69, 0.44). Name and colour are read at this moment, so a change of either needs another
    // call.
    tag->color = color_of(slot_of(&c)).lerp(eng::Color(1.0f, 1.0f, 1.0f), 0.3f);
    tag->set_visible(all || !c.is_primary);
  }
}

void Team::set_rope_mode(bool on, float length) {
  rope_mode = on;
  rope_length = length;
  rebuild_ropes();
}

// Starts from nothing each time instead of patching single ropes. queue_free is deferred, so the
// old ropes still exist while the new ones are added.
void Team::rebuild_ropes() {
  for (const auto& r : ropes) {
    TeamRope* rope = r.get();
    if (!rope) continue;
    // Gone from now on: its name free for the new rope, no more ticks or drawing.
    rope->set_name("FreedTeamRope");
    rope->set_physics_process(false);
    rope->set_process(false);
    rope->set_visible(false);
    rope->queue_free();
  }
  ropes.clear();
  if (!rope_mode) return;
  std::array<Climber*, MAX> live{};
  const int n = _live(live);
  // Ties neighbours in the packed list, so empty slots are skipped: with slots 0, 1 and 3 live,
  // TeamRope0 joins 0 and 1, and TeamRope1 joins 1 and 3. Fewer than two members give no rope. The
  // ends and length are set before add_child, so the rope enters the tree complete.
  for (int i = 0; i + 1 < n; ++i) {
    auto made = std::make_unique<TeamRope>(eng::fmt("TeamRope%d", i));
    made->a = eng::Handle<Climber>(live[static_cast<std::size_t>(i)]);
    made->b = eng::Handle<Climber>(live[static_cast<std::size_t>(i + 1)]);
    made->rest = rope_length;
    made->team = eng::Handle<Team>(this);
    ropes.emplace_back(add_child(std::move(made)));
  }
}

// --- warps -------------------------------------------------------------------------------------

void Team::on_camp_lit(Campfire& fire, Climber& climber) {
  if (count() < 2 || fire.camp_id == Campfire::BASE_ID || mode == RACE_MODE) return;
  // There is one offer at a time; a newly lit camp replaces the last one and restarts its age.
  offer_fire = eng::Handle<Campfire>(&fire);
  offer_by = slot_of(&climber);
  _offer_msec = _now_msec();
  _offered = true;
  // A rope that has since been freed also reads as none, so a new one is thrown for that camp. The
  // lookup is repeated for the message, which mentions a rope only if one really hangs there.
  if (!drop_rope(fire.camp_id))
    if (DropRope* rope = DropRope::drop_at(&fire, this, name_of(&climber)))
      drop_ropes[fire.camp_id] = eng::Handle<DropRope>(rope);
  const char* thrown = drop_rope(fire.camp_id) ? " и сбросил верёвку" : "";
  _say(eng::fmt("%s разжёг «%s»%s · T — перенестись к костру", name_of(&climber), short_title(fire.title), thrown),
       4.5f);
}

DropRope* Team::drop_rope(std::string_view camp_id) const {
  const auto it = drop_ropes.find(camp_id);
  return it == drop_ropes.end() ? nullptr : it->second.get();
}

// Whoever lit the fire is recognised by slot, not by climber. At exactly 6 m the offer stands;
// closer, it is withheld.
Campfire* Team::warp_offer_for(const Climber* climber) const {
  Campfire* fire = offer_fire.get();
  if (!climber || !fire || mode == RACE_MODE || slot_of(climber) == offer_by) return nullptr;
  if (glm::distance(climber->global_position(), fire->global_position()) < OFFER_MIN_DISTANCE) return nullptr;
  return fire;
}

// The division is done in double before narrowing to float, so fractions of a second are kept: an
// offer made at 10000 ms is 2.5 s old at 12500.
float Team::offer_age() const {
  if (!_offered) return std::numeric_limits<float>::infinity();
  return static_cast<float>(static_cast<double>(_now_msec() - _offer_msec) / 1000.0);
}

bool Team::warp_to_fire(Climber* climber, Campfire* fire) {
  if (!fire || !climber) return false;
  const int slot = std::max(slot_of(climber), 0);
  const float yaw = fire->spawn_yaw;
  const eng::Vector3 right = eng::Basis(eng::Vector3(0.0f, 1.0f, 0.0f), yaw).xform(eng::Vector3(1.0f, 0.0f, 0.0f));
  // Centres the four places on the spawn point: slots 0 to 3 stand at -1.35, -0.45, 0.45 and 1.35
  // m along the camp's right. A climber outside the team takes the place of slot 0.
  const eng::Vector3 point = fire->spawn_point + right * ((static_cast<float>(slot) - 1.5f) * WARP_SPACING);
  // Unclips before the warp, so that the climber does not arrive still clipped to a rope at the
  // place it left.
  if (auto* rope = dynamic_cast<IRopeUnclip*>(climber->tether.get()); rope && rope->is_clipped()) rope->unclip("");
  climber->warp_to(point, yaw, fire->title);
  _say(eng::fmt("%s у костра «%s»", name_of(climber), short_title(fire->title)), 2.5f);
  return true;
}

void Team::_serve_warps(std::span<Climber* const> live) {
  // Every latched press is taken on every tick, also without a teammate, so that none waits
  // to fire much later at an old offer; a press without an offer does nothing.
  for (Climber* c : live) {
    // The press must be taken on the left of the ||: with the operands swapped, the short circuit
    // would leave it latched whenever the climber is alone.
    if (!c->take_warp_request() || live.size() < 2) continue;
    if (Campfire* fire = warp_offer_for(c)) warp_to_fire(c, fire);
  }
}

// --- lifecycle and the tick --------------------------------------------------------------------

void Team::_enter_tree() {
  active_team() = eng::Handle<Team>(this);
  add_to_group("team");
}

void Team::_ready() {
  set_name("Team");
  set_physics_process_priority(50);
  set_physics_process(true);
  auto* made = make_child<Emotes>("Emotes");
  made->team = eng::Handle<Team>(this);
  emotes = eng::Handle<Emotes>(made);
}

void Team::_exit_tree() {
  if (active_team().refers_to(this)) active_team().reset();
  // The ropes hang beside the team: the next team on this scene (a server's next group) must
  // not find this one's.
  for (const auto& [camp, rope] : drop_ropes)
    if (DropRope* r = rope.get()) r->queue_free();
  drop_ropes.clear();
}

void Team::_physics_process(double dt) {
  std::array<Climber*, MAX> live{};
  const int n = _live(live);
  const std::span<Climber* const> members_now(live.data(), static_cast<std::size_t>(n));
  for (Climber* c : members_now)
    if (TeamHandles* handles = handles_of(*c)) handles->place();
  _tick_race(members_now, dt);
  if (!authority) return;
  _tick_stats(members_now, dt);
  // Runs also for a lone member, so that nothing solved while there was still a mate stays on it;
  // the solver itself needs two.
  for (Climber* c : members_now) LinkSolver::reset_outputs(*c);
  if (n >= 2) {
    std::array<TeamRope*, MAX - 1> tied{};
    std::size_t r = 0;
    // Ropes whose handle has gone empty are skipped. Four members need at most three ropes, which
    // is what the fixed array holds.
    for (const auto& h : ropes)
      if (TeamRope* rope = h.get(); rope && r < tied.size()) tied[r++] = rope;
    _solver.solve(members_now, std::span<TeamRope* const>(tied.data(), r), static_cast<float>(dt));
  }
  _serve_warps(members_now);
}

}  // namespace tez
