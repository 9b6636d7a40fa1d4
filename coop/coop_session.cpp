/*
 * Runs a climb shared by up to MAX players, on one machine with a split screen or over a net as
 * host or client. The roster says who holds a slot, and the handles in players point at the live
 * rigs under the same index. A begin method closes the old session through end() and opens a new
 * one; start_game() or, on a client, client_start() then turns roster entries into climbers on a
 * Team. A client takes its roster, fires and ropes from the host's data, cleaning entries as it
 * stores them. The primary player belongs to the main scene, so it joins and leaves the team but
 * is not despawned.
 */
#include "coop/coop_session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "coop/drop_rope.h"
#include "coop/split_screen.h"
#include "coop/team.h"
#include "coop/team_handles.h"
#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/core/utf8.h"
#include "engine/input/input.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/storage/config_file.h"
#include "engine/storage/user_data.h"
#include "game/game_flow.h"
#include "game/i_coop_flow.h"
#include "player/climber.h"
#include "player/input/local_input_source.h"
#include "player/input/pad_input_source.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "player/player_scene.h"
#include "ui/i_hud.h"
#include "ui/i_split_hud.h"
#include "world/campfire.h"
#include "world/mech/i_rope_unclip.h"

namespace tez {

namespace {

using eng::Vector3;

constexpr std::string_view HUD_GROUP = "hud";
constexpr std::string_view K_NAME = "name";
constexpr std::string_view K_OUTFIT = "outfit";
constexpr std::string_view K_KIND = "kind";
constexpr std::string_view K_DEVICE = "device";
constexpr std::string_view K_PEER = "peer";
// The peer id of a host's own entry.
constexpr int HOST_PEER = 1;

// The one live session; a weak handle, so a session that is freed is never returned.
eng::Handle<CoopSession>& active_session() {
  static eng::Handle<CoopSession> session;
  return session;
}

// Has to pass before a slot is cast to an array index: -1 is a normal value here, meaning no free
// slot, no match, or a server without a player.
bool in_range(int slot) { return slot >= 0 && slot < CoopSession::MAX; }

// Control characters (line breaks and the C1 block included) and the Unicode line and
// paragraph separators: each would break a name tag, a toast or a beacon line.
bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

bool is_space(char32_t cp) {
  return cp == ' ' || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000 || cp == 0xFEFF;
}

// Takes a node out of the scene at once (it leaves its groups, the physics world and every
// later callback of this step) and deletes it at the end of the step, so nothing that is still
// running on it has it pulled from under it.
void discard(eng::Node* node) {
  if (!node) return;
  eng::Node* parent = node->parent();
  // A node without a parent is left alone, as there is no owner here to take it from.
  if (!parent) return;
  // Read before the removal, because the node no longer belongs to a tree afterwards.
  eng::SceneTree* tree = node->tree();
  std::shared_ptr<eng::Node> held(parent->remove_child(node));
  // The lambda does nothing when run; its captured pointer is what keeps the node alive until the
  // deferred call is dropped. Without a tree the node dies when this function returns.
  if (tree) tree->call_deferred([held] {});
}

// The lit campfire nearest to a point; none when no campfire is lit.
Campfire* nearest_lit_fire(const eng::SceneTree* tree, const Vector3& from) {
  Campfire* fire = nullptr;
  float best = std::numeric_limits<float>::infinity();
  if (!tree) return nullptr;
  for (eng::Node* n : tree->nodes_in_group(Campfire::GROUP)) {
    auto* f = dynamic_cast<Campfire*>(n);
    if (!f || !f->lit) continue;
    const float d = glm::distance(f->global_position(), from);
    // Strictly less, so of two fires at the same distance the first in group order is kept.
    if (d < best) {
      best = d;
      fire = f;
    }
  }
  return fire;
}

void unclip_belay(Climber& c) {
  // A climber with no tether, or with one that is not this kind of rope, fails the cast and is
  // skipped.
  if (auto* rope = dynamic_cast<IRopeUnclip*>(c.tether.get()); rope && rope->is_clipped()) rope->unclip("");
}

}  // namespace

CoopSession::CoopSession(std::string name) : eng::Node(std::move(name)) {}

CoopSession::~CoopSession() {
  // The check matters when a newer session has already registered itself: the old one must not
  // wipe that entry as it dies.
  if (active_session().refers_to(this)) active_session().reset();
}

// --- class-wide ------------------------------------------------------------------------------

CoopSession* CoopSession::get_active() {
  CoopSession* s = active_session().get();
  // A session that exists but has left the tree counts as none, so is_client() and is_net() are
  // false for it as well.
  return s && s->is_inside_tree() ? s : nullptr;
}

bool CoopSession::is_client() {
  const CoopSession* s = get_active();
  return s && s->kind == Kind::CLIENT;
}

bool CoopSession::is_net() {
  const CoopSession* s = get_active();
  return s && (s->kind == Kind::HOST || s->kind == Kind::CLIENT);
}

std::string CoopSession::clean_name(std::string_view name, int slot) {
  // Works on code points rather than bytes, so the length limit cannot cut a Cyrillic letter in
  // half. The order counts: control characters become spaces first, so that the trim below also
  // removes them at the ends. For example, a tab, "Ann|Bo" and a line break end up as "Ann/Bo".
  std::u32string cps = eng::Utf8::to_code_points(eng::Utf8::sanitize(name));
  for (char32_t& cp : cps)
    if (is_control(cp)) cp = ' ';
  std::size_t from = 0;
  std::size_t to = cps.size();
  while (from < to && is_space(cps[from])) ++from;
  while (to > from && is_space(cps[to - 1])) --to;
  std::u32string kept = cps.substr(from, to - from);
  std::replace(kept.begin(), kept.end(), U'|', U'/');
  if (kept.size() > NAME_LENGTH) kept.resize(NAME_LENGTH);
  // Nothing left after cleaning gives the preset name of the slot. The clamp is for slot -1, which
  // a server without a player passes through my_name(); it takes the first preset.
  if (kept.empty()) return std::string(PAD_NAMES[static_cast<std::size_t>(std::clamp(slot, 0, MAX - 1))]);
  return eng::Utf8::from_code_points(kept);
}

eng::Dictionary CoopSession::clean_outfit(const eng::Dictionary& outfit) {
  // Starts from the default gear and walks its slots, so the result has a full set of known slots
  // and extra keys in the input are ignored. An id replaces the default if the catalog knows it
  // and it belongs to that very slot; a hat id given for the jacket leaves the default jacket.
  eng::Dictionary out = GearCatalog::default_equipped();
  for (const std::string& slot : out.keys()) {
    const std::string id = outfit.value(slot).as_string();
    if (const GearItem* item = GearCatalog::item(id); item && item->slot == slot) out.set(slot, id);
  }
  return out;
}

std::string CoopSession::clean_kind(const eng::Variant& kind) {
  const std::string k = kind.as_string();
  for (std::string_view known : {KIND_KBD, KIND_PAD, KIND_HOST, KIND_NET})
    if (k == known) return k;
  // An unknown, missing or non-matching kind is treated as a net player.
  return std::string(KIND_NET);
}

eng::Dictionary CoopSession::pad_outfit(int preset) {
  // A preset outside 0 to PAD_PRESETS - 1 falls back to preset 0 instead of reading past the
  // table.
  const PadOutfit& o = PAD_OUTFITS[static_cast<std::size_t>(preset >= 0 && preset < PAD_PRESETS ? preset : 0)];
  return eng::Dictionary{{"hat", std::string(o.hat)},       {"jacket", std::string(o.jacket)},
                         {"pack", std::string(o.pack)},     {"gloves", std::string(o.gloves)},
                         {"chalk", std::string(o.chalk)},   {"rope", std::string(o.rope)}};
}

eng::Dictionary CoopSession::_clean_entry(const eng::Dictionary& entry, int slot) {
  // Builds a new dictionary from three cleaned values, so whatever else the sender put in, a
  // device or peer number included, does not reach the roster.
  return eng::Dictionary{{std::string(K_NAME), clean_name(entry.value(K_NAME).as_string(), slot)},
                         {std::string(K_OUTFIT), clean_outfit(entry.value(K_OUTFIT).dictionary_ref())},
                         {std::string(K_KIND), clean_kind(entry.value(K_KIND))}};
}

// --- queries ---------------------------------------------------------------------------------

bool CoopSession::is_filled(int slot) const { return in_range(slot) && !roster[static_cast<std::size_t>(slot)].empty(); }

int CoopSession::count() const {
  // An empty dictionary is what marks a free slot, so counting the others counts the players.
  return static_cast<int>(std::count_if(roster.begin(), roster.end(), [](const auto& e) { return !e.empty(); }));
}

int CoopSession::free_slot() const {
  // The lowest free slot wins, and -1 means the roster is full. In a local session slot 0 holds
  // the keyboard player, so pads get 1 and up.
  for (int slot = 0; slot < MAX; ++slot)
    if (!is_filled(slot)) return slot;
  return -1;
}

std::string CoopSession::roster_name(int slot) const {
  // Falls back to a numbered name when the slot is free or its name is not a string. Numbers shown
  // to players start at one, so slot 2 reads as player 3.
  if (is_filled(slot))
    if (const eng::Variant* name = roster[static_cast<std::size_t>(slot)].get(K_NAME); name && name->is_string())
      return name->string_ref();
  return eng::fmt("Игрок %d", slot + 1);
}

std::string CoopSession::my_name() const { return clean_name(player_name, local_slot); }

PlayerRoot* CoopSession::player_at(int slot) const {
  if (!in_range(slot)) return nullptr;
  PlayerRoot* p = players[static_cast<std::size_t>(slot)].get();
  // A rig that was freed, taken out of the tree or queued for deletion reads as an empty slot, so
  // callers need just the null check.
  return p && p->is_inside_tree() && !p->is_queued_for_deletion() ? p : nullptr;
}

Climber* CoopSession::climber_at(int slot) const {
  const PlayerRoot* p = player_at(slot);
  return p ? p->climber.get() : nullptr;
}

Climber* CoopSession::local_climber() const {
  // Goes through primary and not through players, so it also works before a climb has filled that
  // array and after end() has cleared it.
  const PlayerRoot* p = primary.get();
  return p ? p->climber.get() : nullptr;
}

int CoopSession::slot_of_node(const eng::Node* node) const {
  // Without this test a null node would equal the null climber of the first empty slot, and that
  // slot would be returned as a match.
  if (!node) return -1;
  for (int slot = 0; slot < MAX; ++slot)
    if (climber_at(slot) == node) return slot;
  return -1;
}

eng::Dictionary CoopSession::public_entry(int slot) const {
  if (!is_filled(slot)) return {};
  const eng::Dictionary& e = roster[static_cast<std::size_t>(slot)];
  // The copy for other machines: device and peer stay behind, since they mean something on this
  // machine alone.
  return eng::Dictionary{{std::string(K_NAME), e.value(K_NAME).as_string()},
                         {std::string(K_OUTFIT), e.value(K_OUTFIT).dictionary_ref()},
                         {std::string(K_KIND), clean_kind(e.value(K_KIND))}};
}

eng::Array CoopSession::public_roster() const {
  eng::Array out;
  // Free slots go in as empty dictionaries, which keeps the array index equal to the slot;
  // client_roster() reads it that way.
  for (int slot = 0; slot < MAX; ++slot) out.emplace_back(public_entry(slot));
  return out;
}

bool CoopSession::_is_race() const { return game_mode == Team::RACE_MODE; }

eng::Dictionary CoopSession::game_info() const {
  // A race overrides two settings for the duration: it starts from the base camp and has no team
  // rope. The stored start_camp and rope_mode keep the player's choice.
  const bool race = _is_race();
  const Team* t = team.get();
  eng::Array lit;
  if (is_inside_tree())
    for (eng::Node* n : tree()->nodes_in_group(Campfire::GROUP))
      if (const auto* fire = dynamic_cast<const Campfire*>(n); fire && fire->lit) lit.emplace_back(fire->camp_id);
  eng::Array race_state;
  // Stays empty without a team; client_start() applies a race state when it has at least these
  // three values, in this order: phase, time, winner.
  if (t) race_state = {static_cast<int>(t->race_phase), t->race_time, t->race_winner};
  // A late joiner hangs these ropes as they are; every other rope it throws itself.
  eng::Array drops;
  if (t)
    for (const auto& [camp, rope] : t->drop_ropes)
      if (rope.get()) drops.emplace_back(camp);
  const CoopNet* n = net.get();
  // The keys are a contract with client_start(), which looks them up by these names and uses a
  // default for one it does not find.
  return eng::Dictionary{{"camp", race ? std::string(Campfire::BASE_ID) : start_camp},
                         {"rope_mode", rope_mode && !race},
                         {"rope_length", t ? t->rope_length : Team::ROPE_LENGTH},
                         {"lit", std::move(lit)},
                         {"roster", public_roster()},
                         {"mech_hash", n ? n->mech_hash() : std::int64_t(0)},
                         {"mode", game_mode},
                         {"race", std::move(race_state)},
                         {"drops", std::move(drops)}};
}

Campfire* CoopSession::find_fire(std::string_view camp_id) const {
  if (!is_inside_tree()) return nullptr;
  for (eng::Node* n : tree()->nodes_in_group(Campfire::GROUP))
    if (auto* fire = dynamic_cast<Campfire*>(n); fire && fire->camp_id == camp_id) return fire;
  return nullptr;
}

CoopSession::Spot CoopSession::spawn_spot(const Campfire* fire, int slot) {
  // Spreads climbers in a row around the spawn point so that they do not stand inside each other.
  // Slots 0, 1, 2 and 3 get -1.5, -0.5, 0.5 and 1.5 times SPACING, which is centred for four.
  const float offset = (static_cast<float>(slot) - 1.5f) * SPACING;
  // With no fire the row is laid along the world X axis at the base spawn, facing yaw 0.
  if (!fire) return Spot{GameFlow::BASE_SPAWN + Vector3(offset, 0.0f, 0.0f), 0.0f};
  // The row follows the fire's own sideways direction, the X axis turned by spawn_yaw, so climbers
  // stand side by side whichever way the camp faces.
  const Vector3 right = eng::Basis(Vector3(0.0f, 1.0f, 0.0f), fire->spawn_yaw).xform(Vector3(1.0f, 0.0f, 0.0f));
  return Spot{fire->spawn_point + right * offset, fire->spawn_yaw};
}

// --- set-up and lifecycle --------------------------------------------------------------------------

void CoopSession::setup(eng::Node* main_scene, PlayerRoot* primary_player, eng::Node* game_flow) {
  // These are weak handles and own nothing. Code that needs main or flow as a parent uses the
  // session node itself when the handle is empty.
  main = eng::Handle<eng::Node>(main_scene);
  primary = eng::Handle<PlayerRoot>(primary_player);
  flow = eng::Handle<eng::Node>(game_flow);
}

void CoopSession::_enter_tree() {
  // The session that entered the tree last becomes the active one, replacing any earlier entry.
  active_session() = eng::Handle<CoopSession>(this);
  add_to_group(SaveGame::LISTENERS);
}

void CoopSession::_ready() {
  set_name("Coop");
  set_process_mode(ProcessMode::ALWAYS);
  load_prefs();
}

void CoopSession::_exit_tree() {
  if (active_session().refers_to(this)) active_session().reset();
  _restore_joy();
}

void CoopSession::load_prefs() {
  const std::filesystem::path path = eng::UserData::path_of(PREFS_FILE);
  if (path.empty()) return;
  eng::ConfigFile cfg;
  // A missing or unreadable file leaves the members at the values they already have.
  if (cfg.load(path).status != eng::ConfigFile::LoadStatus::OK) return;
  // The current value is passed as the fallback, so a key absent from the file changes nothing.
  player_name = cfg.get_string(PREFS_SECTION, "name", player_name);
  last_code = cfg.get_string(PREFS_SECTION, "code", last_code);
  rope_mode = cfg.get_bool(PREFS_SECTION, "rope", rope_mode);
  const std::string mode = cfg.get_string(PREFS_SECTION, "mode", game_mode);
  // Anything other than the race mode becomes co-op, so game_mode holds one of two known values
  // whatever the file says.
  game_mode = std::string(mode == Team::RACE_MODE ? Team::RACE_MODE : Team::COOP_MODE);
}

void CoopSession::save_prefs() const {
  if (!SaveGame::persist) return;
  std::string error;
  const std::filesystem::path path = eng::UserData::path_for_writing(PREFS_FILE, &error);
  if (path.empty()) {
    eng::Log::warning("CoopSession: нет папки для настроек: %s", error);
    return;
  }
  // Only a missing file starts empty; one that cannot be read is moved aside by the write.
  eng::ConfigFile cfg;
  // The old contents are loaded before the write so that settings in the file which are not set
  // below survive. A failed load is logged and the save still goes ahead.
  if (const eng::ConfigFile::LoadResult loaded = cfg.load(path); !loaded.ok()) eng::Log::warning("CoopSession: %s", loaded.error);
  cfg.set_string(PREFS_SECTION, "name", player_name);
  cfg.set_string(PREFS_SECTION, "code", last_code);
  cfg.set_bool(PREFS_SECTION, "rope", rope_mode);
  cfg.set_string(PREFS_SECTION, "mode", game_mode);
  if (const eng::ConfigFile::SaveResult saved = cfg.save(path); !saved.ok)
    eng::Log::warning("CoopSession: не удалось записать настройки: %s", saved.error);
}

// --- opening and ending ----------------------------------------------------------------------------

CoopNet* CoopSession::_ensure_net() {
  // The net node is made once and reused: end() closes it but leaves it in the tree for the next
  // session.
  if (CoopNet* n = net.get()) return n;
  auto made = std::make_unique<CoopNet>();
  made->session = eng::Handle<CoopSession>(this);
  // The parent owns the node, while the session keeps a weak handle to it.
  eng::Node* under = flow.get() ? flow.get() : this;
  CoopNet* n = under->add_child(std::move(made));
  net = eng::Handle<CoopNet>(n);
  return n;
}

eng::Dictionary CoopSession::_own_entry(std::string_view own_kind) const {
  // Has to come before SaveGame::equipped is read below.
  SaveGame::ensure();
  return eng::Dictionary{{std::string(K_NAME), my_name()},
                         {std::string(K_OUTFIT), SaveGame::equipped},
                         {std::string(K_KIND), std::string(own_kind)}};
}

void CoopSession::begin_local() {
  // Each begin method starts here, so the new session never inherits climbers, roster entries or
  // an open net from the last one.
  end();
  kind = Kind::LOCAL;
  local_slot = 0;
  roster.fill({});
  roster[0] = _own_entry(KIND_KBD);
  // Gamepad events leave the shared input map for the length of a local session, where each pad
  // drives its own climber by device number. end() puts them back.
  _strip_joy();
  changed.emit();
}

CoopNet::Error CoopSession::begin_host() {
  end();
  const CoopNet::Error err = _ensure_net()->host();
  // The kind is still SOLO from end() at this point, so a failed start leaves a plain solo state
  // behind.
  if (err != CoopNet::Error::OK) return err;
  kind = Kind::HOST;
  local_slot = 0;
  roster.fill({});
  roster[0] = _own_entry(KIND_HOST);
  // Our own entry carries a peer id like a guest's, though public_entry() does not pass it on.
  roster[0].set(K_PEER, HOST_PEER);
  save_prefs();
  changed.emit();
  return CoopNet::Error::OK;
}

CoopNet::Error CoopSession::begin_server(std::string_view label) {
  end();
  const CoopNet::Error err = _ensure_net()->host();
  if (err != CoopNet::Error::OK) return err;
  kind = Kind::HOST;
  server_mode = true;
  // A server has no climber of its own. With -1 no slot counts as local, so slot 0 is open to the
  // first guest, and the loops that skip the local slot skip none.
  local_slot = -1;
  roster.fill({});
  room_label = std::string(label);
  save_prefs();
  changed.emit();
  return CoopNet::Error::OK;
}

CoopNet::Error CoopSession::begin_client(std::string_view text) {
  end();
  // join() receives the text as typed; the trimmed form below is for the saved code alone.
  const CoopNet::Error err = _ensure_net()->join(text);
  if (err != CoopNet::Error::OK) return err;
  kind = Kind::CLIENT;
  roster.fill({});
  const std::size_t from = text.find_first_not_of(" \t\r\n\v\f");
  const std::size_t to = text.find_last_not_of(" \t\r\n\v\f");
  // Text of nothing but whitespace must be caught, because substr() throws when the start is npos.
  // For " AB12 " the ends are 1 and 4, so 4 characters are kept: "AB12".
  last_code = from == std::string_view::npos ? std::string() : std::string(text.substr(from, to - from + 1));
  save_prefs();
  changed.emit();
  return CoopNet::Error::OK;
}

CoopNet::Error CoopSession::begin_client_address(std::string_view ip, int port) {
  end();
  // Joining by address leaves last_code and the saved preferences as they are, unlike joining by
  // code.
  const CoopNet::Error err = _ensure_net()->join_address(ip, port);
  if (err != CoopNet::Error::OK) return err;
  kind = Kind::CLIENT;
  roster.fill({});
  changed.emit();
  return CoopNet::Error::OK;
}

void CoopSession::end() {
  // The view goes first, while the climbers and cameras it was given still exist.
  if (auto* view = dynamic_cast<SplitScreen*>(split.get())) {
    view->teardown();
    _tell_hud_split(false);
  }
  // With the handle cleared, despawn() below finds no split view and does not rebuild one after
  // each player it removes.
  split.reset();
  // The local slot is passed over because its rig is the primary player, which goes on after the
  // session.
  for (int slot = 0; slot < MAX; ++slot)
    if (slot != local_slot) despawn(slot);
  if (CoopNet* n = net.get()) n->close();
  Climber* own = local_climber();
  if (Team* t = team.get()) {
    // Our climber outlives the team, so it has to be taken off the member list before the team is
    // discarded.
    if (own) t->remove_member(own);
    discard(t);
  }
  team.reset();
  // Undoes on the primary climber what the session and team put there: puppet control, slot, name,
  // rope pull, name tag, handles and outfit. Any new per-session field on Climber needs its reset
  // here too, or it leaks into solo play.
  if (own) {
    own->puppet = false;
    own->team_slot = -1;
    own->player_name.clear();
    own->net_target = Vector3(0.0f);
    own->team_drag = 0.0f;
    own->team_taut = false;
    own->team_tension = 0.0f;
    own->team_rope_dir = Vector3(0.0f);
    discard(own->find_child("NameTag"));
    if (auto* handles = dynamic_cast<TeamHandles*>(own->handles.get())) handles->set_enabled(false);
    if (!own->outfit_override.empty()) own->set_outfit_override({});
  }
  // Also drops the local slot's handle to primary, which the despawn loop did not touch.
  for (auto& p : players) p.reset();
  roster.fill({});
  _pad_preset.fill(-1);
  _restore_joy();
  in_game = false;
  kind = Kind::SOLO;
  local_slot = 0;
  server_mode = false;
  room_label.clear();
  // Sent last, so listeners that query the session see the finished solo state.
  changed.emit();
}

// --- running a climb ---------------------------------------------------------------------------------

Team* CoopSession::ensure_team() {
  Team* t = team.get();
  // A team that is on its way out counts as missing, so members are not added to a node about to
  // vanish.
  if (!t || !t->is_inside_tree() || t->is_queued_for_deletion()) {
    eng::Node* parent = main.get() ? main.get() : this;
    t = parent->make_child<Team>("Team");
    team = eng::Handle<Team>(t);
  }
  // Set on each call and not just at creation, because a team can be reused after kind has
  // changed. On a client the host decides, so its team has no authority.
  t->authority = kind != Kind::CLIENT;
  return t;
}

void CoopSession::_hook(Climber* climber) {
  // Hooking applies to a host alone; in other kinds of session this does nothing.
  if (kind != Kind::HOST || !climber) return;
  if (CoopNet* n = net.get()) n->hook_climber(climber);
}

PlayerRoot* CoopSession::spawn_member(int slot, std::string_view mode, std::optional<Vector3> at, float yaw) {
  if (!in_range(slot)) return nullptr;
  // Clears the slot first, so a repeated spawn replaces the old rig instead of leaving two under
  // one slot.
  despawn(slot);
  const eng::Dictionary& entry = roster[static_cast<std::size_t>(slot)];
  // The mode picks who drives the climber: "pad" reads a gamepad here, "puppet" marks it as a
  // puppet on a client, and "remote" is a host's climber for a guest. The last two share the
  // camera and input handling below.
  const bool pad = mode == KIND_PAD;
  std::unique_ptr<PlayerRoot> made = PlayerScene::instantiate(eng::fmt("Coop%d", slot));
  auto* c = made->get_node_as<Climber>("Climber");
  auto* rig = made->get_node_as<OrbitCamera>("CameraRig");
  // All of this is set while the rig is still outside the tree, so it is in place by the time the
  // climber enters the scene.
  c->is_primary = false;
  c->team_slot = slot;
  const eng::Variant* name = entry.get(K_NAME);
  c->player_name = name && name->is_string() ? name->string_ref() : eng::fmt("Игрок %d", slot + 1);
  c->outfit_override = clean_outfit(entry.value(K_OUTFIT).dictionary_ref());
  c->puppet = mode == "puppet";
  const int device = static_cast<int>(entry.value(K_DEVICE).as_int(0));
  if (pad) {
    // The rig's keyboard-and-mouse source gives way to one that reads this gamepad.
    if (eng::Node* old = made->find_child("InputSource")) {
      // The replacement takes the same name and child index, so lookups by name and the order
      // among siblings stay as the scene laid them out.
      const std::size_t at_index = old->index_in_parent();
      made->remove_child(old);
      auto source = std::make_unique<PadInputSource>("InputSource");
      source->device = device;
      eng::Node* added = made->add_child(std::move(source));
      made->move_child(added, at_index);
    }
  }
  if (rig) {
    if (pad) {
      rig->pad_device = device;
    } else {
      rig->remote = true;
    }
  }
  if (at) {
    // The root goes where the climber must stand, less the climber's place in the rig.
    made->set_position(*at - c->position());
    c->set_rotation(Vector3(0.0f, yaw, 0.0f));
    c->facing_yaw = yaw;
  }
  eng::Node* parent = main.get() ? main.get() : this;
  PlayerRoot* p = parent->add_child(std::move(made));
  // This group is for the keyboard player's source; a spawned rig of any mode must not be found
  // through it.
  if (eng::Node* source = p->input_source.get()) source->remove_from_group(LocalInputSource::GROUP);
  p->use_local_input = pad;
  // Nobody on this machine looks through the camera of a remote or puppet climber, so its
  // processing is switched off.
  if (OrbitCamera* r = p->camera_rig.get(); r && !pad) r->set_process(false);
  // Stored before the team and net are told, so that climber_at(slot) already finds the newcomer
  // if they ask.
  players[static_cast<std::size_t>(slot)] = eng::Handle<PlayerRoot>(p);
  if (Climber* climber = p->climber.get()) {
    ensure_team()->add_member(climber, slot);
    _hook(climber);
  }
  return p;
}

void CoopSession::despawn(int slot) {
  if (!in_range(slot)) return;
  eng::Handle<PlayerRoot>& ref = players[static_cast<std::size_t>(slot)];
  PlayerRoot* p = player_at(slot);
  // Nothing live in the slot: just the stale handle is cleared.
  if (!p) {
    ref.reset();
    return;
  }
  // The primary rig belongs to the main scene. Without this stop, the loop in
  // reset_run_for_next_group(), which covers all slots, could delete it.
  if (primary.refers_to(p)) return;
  // The climber leaves the team while its rig is still whole, before discard() takes it out of the
  // scene.
  if (Team* t = team.get())
    if (Climber* c = p->climber.get()) t->remove_member(c);
  discard(p);
  ref.reset();
  // Happens after the handle is cleared, so the new view is laid out without this player. With one
  // climber left the split ends.
  if (split.get()) _rebuild_split();
}

Campfire* CoopSession::_start_fire() {
  const bool race = _is_race();
  const std::string camp = race ? std::string(Campfire::BASE_ID) : start_camp;
  Campfire* fire = find_fire(camp);
  // A camp that does not exist or is not lit cannot be a start, so the base camp is used.
  // start_camp is then corrected too, so that game_info() names the camp really used. A race
  // leaves the stored choice untouched for later.
  if (!fire || !fire->lit) {
    fire = find_fire(Campfire::BASE_ID);
    if (!race) start_camp = std::string(Campfire::BASE_ID);
  }
  return fire;
}

void CoopSession::start_game() {
  // Solo has no team to start, and a client starts through client_start() when the host's data
  // arrives.
  if (kind == Kind::SOLO || kind == Kind::CLIENT) return;
  in_game = true;
  Team* t = ensure_team();
  if (!server_mode) {
    if (Climber* own = local_climber()) {
      own->team_slot = local_slot;
      own->player_name = roster_name(local_slot);
      t->add_member(own, local_slot);
      // The local slot points at the primary rig, which lets climber_at(), warp_all() and the
      // split view treat it like the others.
      if (in_range(local_slot)) players[static_cast<std::size_t>(local_slot)] = primary;
      _hook(own);
    }
  }
  // Copied from the setting when the climb starts; set_game_mode() does not touch the running
  // team, so a change waits for the next start.
  t->mode = game_mode;
  const bool race = _is_race();
  const Campfire* fire = _start_fire();
  for (int slot = 0; slot < MAX; ++slot) {
    // The local player is on the team already, and free slots get no rig.
    if (slot == local_slot || !is_filled(slot)) continue;
    const bool pad = roster[static_cast<std::size_t>(slot)].value(K_KIND).as_string() == KIND_PAD;
    const Spot spot = spawn_spot(fire, slot);
    spawn_member(slot, pad ? KIND_PAD : "remote", spot.position, spot.yaw);
  }
  t->set_rope_mode(rope_mode && !race, Team::ROPE_LENGTH);
  t->show_tags(kind == Kind::LOCAL);
  // Comes after the spawns, so the primary climber and the new ones go to the same fire together,
  // each to its own place in the row.
  warp_all(fire);
  if (race) t->start_race();
  if (kind == Kind::LOCAL) _rebuild_split();
  if (kind == Kind::HOST) {
    if (CoopNet* n = net.get()) {
      // The net is brought in last, when team, climbers, rope mode and race are all in place.
      n->on_game_started({});
      n->send_start();
      if (race) t->_send_race();
    }
  }
  started.emit();
}

void CoopSession::reset_run_for_next_group() {
  // Clears the run but keeps kind, server_mode, the room label and the open net, so the next group
  // can join the same room. end() would close it.
  for (int slot = 0; slot < MAX; ++slot) despawn(slot);
  discard(team.get());
  team.reset();
  for (auto& p : players) p.reset();
  roster.fill({});
  in_game = false;
}

void CoopSession::warp_all(const Campfire* fire) {
  const std::string title = fire ? fire->title : std::string(GameFlow::BASE_TITLE);
  for (int slot = 0; slot < MAX; ++slot) {
    Climber* c = climber_at(slot);
    // Puppets are left out: where they stand is not decided on this machine.
    if (!c || c->puppet) continue;
    const Spot spot = spawn_spot(fire, slot);
    // A belay still clipped would tie the climber to the place it is about to leave.
    unclip_belay(*c);
    c->warp_to(spot.position, spot.yaw, title);
    if (PlayerRoot* p = player_at(slot))
      if (OrbitCamera* rig = p->camera_rig.get()) {
        // The camera is turned with the climber; otherwise it would keep looking the way it did
        // before the warp.
        rig->yaw = spot.yaw;
        rig->pitch = eng::deg_to_rad(GameFlow::WARP_PITCH_DEG);
      }
  }
}

void CoopSession::warp_slot_to_camp(int slot, std::string_view camp_id) {
  // Jumping between camps during a race would skip the climb being timed.
  if (Team::race_active()) return;
  Climber* c = climber_at(slot);
  Campfire* fire = find_fire(camp_id);
  if (!c || !fire || !fire->lit) return;
  // With a team the move is left to it; the direct warp below covers a session that has none.
  if (Team* t = team.get()) {
    t->warp_to_fire(c, fire);
    return;
  }
  const Spot spot = spawn_spot(fire, slot);
  c->warp_to(spot.position, spot.yaw, fire->title);
}

PlayerRoot* CoopSession::spawn_late(int slot) {
  if (!in_range(slot)) return nullptr;
  // Someone already climbing serves as the reference point: our own climber, or on a server the
  // first other slot with a live one. Its camp_position is used, so the newcomer starts at the lit
  // fire nearest to that camp and not at the climber's spot on the wall.
  const Climber* ref = server_mode ? nullptr : local_climber();
  if (server_mode)
    for (int other = 0; other < MAX && !ref; ++other)
      if (other != slot) ref = climber_at(other);
  const Vector3 from = ref ? ref->camp_position : GameFlow::BASE_SPAWN;
  Campfire* fire = nearest_lit_fire(tree(), from);
  const Spot spot = spawn_spot(fire, slot);
  PlayerRoot* p = spawn_member(slot, "remote", spot.position, spot.yaw);
  if (Climber* c = p ? p->climber.get() : nullptr)
    c->warp_to(spot.position, spot.yaw, fire ? fire->title : std::string(GameFlow::BASE_TITLE));
  // Applied again now that the team has one more member.
  if (Team* t = team.get()) t->set_rope_mode(rope_mode && !_is_race(), Team::ROPE_LENGTH);
  return p;
}

// --- roster ------------------------------------------------------------------------------------------

void CoopSession::set_slot(int slot, const eng::Dictionary& entry) {
  if (!in_range(slot)) return;
  // The entry is stored as given and no rig is made; callers that want a climber spawn it
  // afterwards, as local_join() does.
  roster[static_cast<std::size_t>(slot)] = entry;
  changed.emit();
}

void CoopSession::remove_slot(int slot) {
  if (!in_range(slot)) return;
  roster[static_cast<std::size_t>(slot)] = {};
  if (slot != local_slot) despawn(slot);
  changed.emit();
}

void CoopSession::set_outfit(int slot, const eng::Dictionary& outfit) {
  if (!is_filled(slot)) return;
  const eng::Dictionary cleaned = clean_outfit(outfit);
  roster[static_cast<std::size_t>(slot)].set(K_OUTFIT, cleaned);
  // The local climber gets no override, since it wears the gear from its own save.
  if (slot != local_slot)
    if (Climber* c = climber_at(slot)) c->set_outfit_override(cleaned);
  changed.emit();
}

void CoopSession::on_save_changed(std::string_view what) {
  // Listens for equipment changes alone. A server has no local slot, and a client has no filled
  // one until the host has sent the roster; both stop here.
  if (what != "equip" || !is_active() || local_slot < 0 || !is_filled(local_slot)) return;
  roster[static_cast<std::size_t>(local_slot)].set(K_OUTFIT, SaveGame::equipped);
  if (kind == Kind::HOST || kind == Kind::CLIENT)
    if (CoopNet* n = net.get()) n->send_outfit(SaveGame::equipped);
  changed.emit();
}

// --- what a client adopts ------------------------------------------------------------------------------

bool CoopSession::client_welcome(int slot, const eng::Array& list, bool rope) {
  if (!in_range(slot)) return false;
  // Set before the roster is read, because client_roster() uses it to leave our own climber alone.
  local_slot = slot;
  client_roster(list, rope, start_camp, game_mode);
  return true;
}

void CoopSession::client_roster(const eng::Array& list, bool rope, std::string_view camp, std::string_view mode) {
  game_mode = std::string(mode == Team::RACE_MODE ? Team::RACE_MODE : Team::COOP_MODE);
  for (int slot = 0; slot < MAX; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    const bool was = !roster[i].empty();
    // A list shorter than MAX is read as if padded with empty entries, so the missing slots are
    // freed.
    const eng::Dictionary& got = i < list.size() ? list[i].dictionary_ref() : eng::Variant::nil().dictionary_ref();
    if (got.empty()) {
      // Uses the earlier state of the slot: a rig is removed if the slot was taken before and the
      // climb is running. In the lobby there is no rig to remove.
      if (in_game && slot != local_slot && was) despawn(slot);
      roster[i] = {};
      continue;
    }
    eng::Dictionary entry = _clean_entry(got, slot);
    // Compares the cleaned outfits, so a climber is dressed again when something changed and not
    // on each roster update.
    const bool new_outfit = was && !(roster[i].value(K_OUTFIT).dictionary_ref() == entry.value(K_OUTFIT).dictionary_ref());
    if (new_outfit && slot != local_slot)
      if (Climber* c = climber_at(slot)) c->set_outfit_override(entry.value(K_OUTFIT).dictionary_ref());
    roster[i] = std::move(entry);
  }
  // A running team follows the host's rope switch and keeps its present length; before the climb
  // the flag is merely stored for later.
  if (Team* t = team.get(); in_game && t && t->rope_mode != rope) t->set_rope_mode(rope, t->rope_length);
  rope_mode = rope;
  // The new string is built before the assignment, which matters because client_welcome() passes
  // start_camp itself as this view.
  start_camp = std::string(camp);
  changed.emit();
}

void CoopSession::client_start(const eng::Dictionary& info) {
  if (kind != Kind::CLIENT) return;
  // Must come first: the names, outfits and filled slots used below are read from the roster.
  if (const eng::Variant* list = info.get("roster"); list && list->is_array())
    client_roster(list->array_ref(), info.value("rope_mode").as_bool(false),
                  info.value("camp").as_string(Campfire::BASE_ID), info.value("mode").as_string(game_mode));
  in_game = true;
  // Fires are lit before the ropes are hung, since a rope is accepted only at a lit fire.
  for (const eng::Variant& id : info.value("lit").array_ref()) {
    if (!id.is_string()) continue;
    if (Campfire* fire = find_fire(id.string_ref()); fire && !fire->lit) fire->set_lit(true);
  }
  Team* t = ensure_team();
  if (Climber* own = local_climber(); own && in_range(local_slot)) {
    // On a client even our own climber is a puppet: the host has the authority over the team.
    own->puppet = true;
    own->net_target = Vector3(0.0f);
    own->team_slot = local_slot;
    own->player_name = roster_name(local_slot);
    players[static_cast<std::size_t>(local_slot)] = primary;
    t->add_member(own, local_slot);
  }
  const Campfire* fire = find_fire(info.value("camp").as_string(Campfire::BASE_ID));
  for (int slot = 0; slot < MAX; ++slot) {
    if (slot == local_slot || !is_filled(slot)) continue;
    const Spot spot = spawn_spot(fire, slot);
    spawn_member(slot, "puppet", spot.position, spot.yaw);
  }
  t->mode = game_mode;
  // The host's rope length is taken only when it is a length at all.
  const double length = info.value("rope_length").as_float(Team::ROPE_LENGTH);
  // Zero, negative, infinite and not-a-number lengths are all replaced by the standard length. For
  // instance, -5 fails the second test and NaN the first.
  const bool sound = std::isfinite(length) && length > 0.0;
  t->set_rope_mode(info.value("rope_mode").as_bool(false), sound ? static_cast<float>(length) : Team::ROPE_LENGTH);
  t->show_tags(false);
  for (const eng::Variant& id : info.value("drops").array_ref()) {
    // A camp whose rope the team already has is skipped, so a rope is not hung twice.
    if (!id.is_string() || t->drop_rope(id.string_ref())) continue;
    if (Campfire* fire = find_fire(id.string_ref()); fire && fire->lit)
      if (DropRope* rope = DropRope::drop_at(fire, t, "", true)) t->drop_ropes[fire->camp_id] = eng::Handle<DropRope>(rope);
  }
  // Fewer than three values means the host had no race state to give, and the race is left as it
  // is.
  if (const eng::Array& race = info.value("race").array_ref(); _is_race() && race.size() >= 3)
    t->apply_race(static_cast<int>(race[0].as_int(-1)), race[1].as_float(0.0), static_cast<int>(race[2].as_int(-1)));
  if (CoopNet* n = net.get()) n->on_game_started(info);
  if (auto* f = dynamic_cast<ICoopFlow*>(flow.get())) f->coop_client_started();
  started.emit();
}

bool CoopSession::client_spawn(int slot, const eng::Dictionary& entry, const Vector3& at) {
  // A single NaN or infinite coordinate rejects the whole message before the roster is touched, so
  // a false result means nothing has changed.
  if (!in_range(slot) || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return false;
  roster[static_cast<std::size_t>(slot)] = _clean_entry(entry, slot);
  // Before the climb starts a newcomer is just a roster entry; client_start() gives it a rig
  // later.
  if (in_game && slot != local_slot) {
    spawn_member(slot, "puppet", at, 0.0f);
    Team* t = ensure_team();
    t->set_rope_mode(rope_mode, t->rope_length);
    t->show_tags(false);
    _say(eng::fmt("%s присоединился к восхождению", roster_name(slot)), JOIN_TOAST_SECONDS);
  }
  changed.emit();
  return true;
}

void CoopSession::client_lit(const std::vector<std::string>& ids, int) {
  if (!is_inside_tree()) return;
  for (eng::Node* n : tree()->nodes_in_group(Campfire::GROUP)) {
    auto* fire = dynamic_cast<Campfire*>(n);
    // Fires that are already lit are skipped, so receiving the same ids again has no effect.
    if (!fire || fire->lit || std::find(ids.begin(), ids.end(), fire->camp_id) == ids.end()) continue;
    Climber* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (int slot = 0; slot < MAX; ++slot) {
      Climber* c = climber_at(slot);
      if (!c) continue;
      const float d = glm::distance(c->global_position(), fire->global_position());
      if (d < best) {
        best = d;
        nearest = c;
      }
    }
    if (nearest) {
      // The nearest climber is credited with the arrival, which stands in for the touch that
      // happened on the host. With no climber about, the fire is simply lit.
      fire->on_climber_arrived(*nearest);
    } else {
      fire->set_lit(true);
    }
  }
}

// --- settings ------------------------------------------------------------------------------------------

void CoopSession::set_rope(bool on) {
  rope_mode = on;
  save_prefs();
  // Looks at the team's own mode, which is that of the running climb, and not at game_mode, which
  // may already be set for the next one. A client stores the wish but leaves the rope to the host.
  if (Team* t = team.get(); t && kind != Kind::CLIENT) t->set_rope_mode(on && t->mode != Team::RACE_MODE, Team::ROPE_LENGTH);
  if (kind == Kind::HOST)
    if (CoopNet* n = net.get()) n->broadcast_roster();
  changed.emit();
}

void CoopSession::set_game_mode(std::string_view mode) {
  // As in load_prefs(), an unknown mode turns into co-op.
  game_mode = std::string(mode == Team::RACE_MODE ? Team::RACE_MODE : Team::COOP_MODE);
  save_prefs();
  if (kind == Kind::HOST)
    if (CoopNet* n = net.get()) n->broadcast_roster();
  changed.emit();
}

void CoopSession::set_start_camp(std::string_view camp_id) {
  start_camp = std::string(camp_id);
  if (kind == Kind::HOST)
    if (CoopNet* n = net.get()) n->broadcast_roster();
  changed.emit();
}

// --- local play ----------------------------------------------------------------------------------------

int CoopSession::pad_slot(int device) const {
  for (int slot = 0; slot < MAX; ++slot) {
    const eng::Dictionary& e = roster[static_cast<std::size_t>(slot)];
    // The kind is tested too, because entries of other kinds have no device. The default of -1
    // keeps a pad entry without a number from matching device 0.
    if (e.value(K_KIND).as_string() == KIND_PAD && e.value(K_DEVICE).as_int(-1) == device) return slot;
  }
  return -1;
}

int CoopSession::pad_preset(int slot) const {
  if (!in_range(slot)) return 0;
  // A slot with no preset holds -1 and reads as 0 here.
  return std::max(_pad_preset[static_cast<std::size_t>(slot)], 0);
}

int CoopSession::local_join(int device) {
  if (!is_local()) return -1;
  // Joining twice with the same pad returns the slot it already has, so a repeated button press
  // does not take a second one.
  if (const int known = pad_slot(device); known >= 0) return known;
  const int slot = free_slot();
  if (slot < 0) return -1;
  // Gives neighbouring pads different outfits: slot 1 gets preset 0 and slot 2 preset 1, wrapping
  // at PAD_PRESETS. Adding PAD_PRESETS keeps the result from going negative for slot 0.
  const int preset = (slot - 1 + PAD_PRESETS) % PAD_PRESETS;
  _pad_preset[static_cast<std::size_t>(slot)] = preset;
  set_slot(slot, eng::Dictionary{{std::string(K_NAME), std::string(PAD_NAMES[static_cast<std::size_t>(slot)])},
                                 {std::string(K_OUTFIT), pad_outfit(preset)},
                                 {std::string(K_KIND), std::string(KIND_PAD)},
                                 {std::string(K_DEVICE), device}});
  // The roster entry has to exist by now, since spawn_member() takes the name, outfit and device
  // from it.
  if (in_game) _spawn_local_late(slot);
  return slot;
}

void CoopSession::local_leave(int device) {
  const int slot = pad_slot(device);
  // Covers both the pad that never joined, -1, and slot 0, which is the keyboard player's and
  // cannot be left this way.
  if (slot < 1) return;
  _pad_preset[static_cast<std::size_t>(slot)] = -1;
  remove_slot(slot);
}

void CoopSession::local_cycle_outfit(int device) {
  const int slot = pad_slot(device);
  if (slot < 1) return;
  // After the last preset the cycle returns to 0.
  const int next = (pad_preset(slot) + 1) % PAD_PRESETS;
  _pad_preset[static_cast<std::size_t>(slot)] = next;
  set_outfit(slot, pad_outfit(next));
}

PlayerRoot* CoopSession::_spawn_local_late(int slot) {
  if (!in_range(slot)) return nullptr;
  const Climber* keyboard = local_climber();
  // Uses where the keyboard player is right now, unlike spawn_late(), which goes by the camp
  // position.
  Campfire* fire = nearest_lit_fire(tree(), keyboard ? keyboard->global_position() : GameFlow::BASE_SPAWN);
  const Spot spot = spawn_spot(fire, slot);
  PlayerRoot* p = spawn_member(slot, KIND_PAD, spot.position, spot.yaw);
  if (Climber* c = p ? p->climber.get() : nullptr)
    c->warp_to(spot.position, spot.yaw, fire ? fire->title : std::string(GameFlow::BASE_TITLE));
  Team* t = ensure_team();
  t->set_rope_mode(rope_mode && !_is_race(), Team::ROPE_LENGTH);
  t->show_tags(true);
  // Last, because the view is laid out from the climbers present at this moment.
  _rebuild_split();
  return p;
}

void CoopSession::_tell_hud_split(bool on) {
  if (!is_inside_tree()) return;
  tree()->broadcast<ISplitHud>(HUD_GROUP, [on](ISplitHud& hud) { hud.set_split(on); });
}

void CoopSession::_rebuild_split() {
  // Remembered before the old view goes, so the HUD is told to leave split mode only if it was in
  // it.
  const bool had = split.get() != nullptr;
  if (auto* old = dynamic_cast<SplitScreen*>(split.get())) old->teardown();
  split.reset();
  std::vector<Climber*> shown;
  std::vector<OrbitCamera*> their_rigs;
  if (is_local() && in_game)
    for (int slot = 0; slot < MAX; ++slot) {
      const PlayerRoot* p = player_at(slot);
      Climber* c = p ? p->climber.get() : nullptr;
      if (!c) continue;
      shown.push_back(c);
      // Pushed even when null, so that both lists keep the same length and one index means one
      // player in each.
      their_rigs.push_back(p->camera_rig.get());
    }
  // One climber needs no split: the old view is already gone, and the ordinary single view takes
  // over.
  if (shown.size() < 2) {
    if (had) _tell_hud_split(false);
    return;
  }
  eng::Node* parent = main.get() ? main.get() : this;
  auto* view = parent->make_child<SplitScreen>();
  view->setup(shown, their_rigs);
  split = eng::Handle<eng::Node>(view);
  _tell_hud_split(true);
}

eng::InputMap* CoopSession::_input_map() const {
  if (!is_inside_tree()) return nullptr;
  auto* input = tree()->service<eng::Input>();
  // Null outside the tree or without an input service; callers check for it.
  return input ? &input->map() : nullptr;
}

void CoopSession::_strip_joy() {
  // A second call must not overwrite the backup: the events have already been taken, so the new
  // list would lack them and the originals would be lost.
  if (!_joy_backup.empty()) return;
  if (eng::InputMap* map = _input_map()) _joy_backup = map->take_gamepad_events();
}

void CoopSession::_restore_joy() {
  // Both end() and _exit_tree() come here, so a call with nothing stored has to do nothing.
  if (_joy_backup.empty()) return;
  if (eng::InputMap* map = _input_map()) map->restore_events(_joy_backup);
  _joy_backup.clear();
}

void CoopSession::_say(const std::string& text, float seconds) {
  if (!is_inside_tree()) return;
  tree()->broadcast<IHud>(HUD_GROUP, [&](IHud& hud) { hud.show_event(text, seconds); });
}

}  // namespace tez
