#include "coop/team.h"

#include <algorithm>
#include <array>
#include <limits>

#include "coop/emotes.h"
#include "coop/team_handle.h"
#include "coop/team_handles.h"
#include "engine/core/format.h"
#include "engine/core/object.h"
#include "engine/text/label_3d.h"
#include "player/climber.h"
#include "player/climber_visual.h"

namespace tez {

namespace {

// The one live team; a weak handle, so a team that is freed is never returned.
eng::Handle<Team>& active_team() {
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

TeamHandles* handles_of(const Climber& c) { return dynamic_cast<TeamHandles*>(c.handles.get()); }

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

}  // namespace

Team::Team(std::string name) : eng::Node(std::move(name)) {}

Team::~Team() {
  if (active_team().refers_to(this)) active_team().reset();
}

Team* Team::get_active() {
  Team* team = active_team().get();
  return team && team->is_inside_tree() ? team : nullptr;
}

eng::Color Team::color_of(int slot) { return SLOT_COLORS[static_cast<std::size_t>(std::clamp(slot, 0, MAX - 1))]; }

bool Team::race_active() { return false; }

// --- members -----------------------------------------------------------------------------------

int Team::count() const {
  return static_cast<int>(std::count_if(members.begin(), members.end(), [](const auto& m) { return m.is_valid(); }));
}

std::vector<Climber*> Team::list() const {
  std::array<Climber*, MAX> live{};
  const int n = _live(live);
  return std::vector<Climber*>(live.begin(), live.begin() + n);
}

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

void Team::add_member(Climber* climber, int slot) {
  if (!climber || slot < 0 || slot >= MAX) return;
  // A climber holds one slot only.
  for (auto& m : members)
    if (m.refers_to(climber)) m.reset();
  members[static_cast<std::size_t>(slot)] = eng::Handle<Climber>(climber);
  climber->team_slot = slot;
  climber->enable_team_handles();
  if (TeamHandles* handles = handles_of(*climber)) handles->set_enabled(true);
  _connect_events(*climber);
  if (auto* visual = dynamic_cast<ClimberVisual*>(climber->find_child("Visual"))) visual->on_team_slot(slot);
  rebuild_ropes();
}

void Team::remove_member(Climber* climber) {
  const int slot = slot_of(climber);
  if (slot < 0) return;
  members[static_cast<std::size_t>(slot)].reset();
  if (const TeamHandles* handles = handles_of(*climber)) {
    for (const auto& m : members) {
      Climber* other = m.get();
      if (!other) continue;
      for (HandGrip& h : other->hands) {
        const auto* handle = dynamic_cast<const TeamHandle*>(h.body.get());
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
}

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

void Team::_on_hand_gripped(int, const eng::Vector3&, Climber&) {}
void Team::_on_chalked(int, Climber&) {}
void Team::_on_respawned(Climber&) {}
void Team::_on_emoted(int, const eng::Vector3&, Climber&) {}
void Team::_on_member_checkpoint(const std::string&, Climber&) {}

// --- tags and ropes ----------------------------------------------------------------------------

void Team::show_tags(bool all) {
  std::array<Climber*, MAX> live{};
  const int n = _live(live);
  for (int i = 0; i < n; ++i) {
    Climber& c = *live[static_cast<std::size_t>(i)];
    eng::Label3D* tag = name_tag(c);
    tag->text = name_of(&c);
    tag->color = color_of(slot_of(&c)).lerp(eng::Color(1.0f, 1.0f, 1.0f), 0.3f);
    tag->set_visible(all || !c.is_primary);
  }
}

void Team::set_rope_mode(bool on, float length) {
  rope_mode = on;
  rope_length = length;
  rebuild_ropes();
}

void Team::rebuild_ropes() {
  for (const auto& r : ropes)
    if (eng::Node* rope = r.get()) rope->queue_free();
  ropes.clear();
}

// --- warps -------------------------------------------------------------------------------------

Campfire* Team::warp_offer_for(const Climber*) const { return nullptr; }

float Team::offer_age() const { return std::numeric_limits<float>::infinity(); }

void Team::_serve_warps(std::span<Climber* const> live) {
  // Every latched press is taken on every tick, also without a teammate, so that none waits
  // to fire much later at an old offer; a press without an offer does nothing.
  for (Climber* c : live) c->take_warp_request();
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
}

void Team::_physics_process(double dt) {
  std::array<Climber*, MAX> live{};
  const int n = _live(live);
  const std::span<Climber* const> members_now(live.data(), static_cast<std::size_t>(n));
  for (Climber* c : members_now)
    if (TeamHandles* handles = handles_of(*c)) handles->place();
  if (!authority) return;
  for (Climber* c : members_now) LinkSolver::reset_outputs(*c);
  if (n >= 2) _solver.solve(members_now, static_cast<float>(dt));
  _serve_warps(members_now);
}

}  // namespace tez
