/*
 * Moves the game between title menu, play and pause, and drives what hangs on that: menu camera,
 * co-op lobby, travel between camps, summit rewards, music and the dedicated server's room. Set-up
 * is deferred and ends in one of three ways: a bare flow in PLAY, a server, or the full menu.
 * `mode` is the shared state: open_main_menu, open_pause_menu and _leave_menu change it together
 * with the tree's pause, the player's input, the camera and the HUD lock, so a new way into or out
 * of a menu should go through them. World, player, climber and menu are held by handles that may
 * be empty.
 */
#include "game/game_flow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "coop/coop_net.h"
#include "coop/coop_session.h"
#include "coop/team.h"
#include "core/difficulty.h"
#include "core/gear_catalog.h"
#include "core/juice.h"
#include "core/save_game.h"
#include "core/sfx.h"
#include "core/touch_mode.h"
#include "engine/audio/audio_player.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/input/system_notifications.h"
#include "engine/net/net_address.h"
#include "engine/platform/main_loop.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_service.h"
#include "player/climber.h"
#include "player/hero_doll.h"
#include "player/i_belay_rope.h"
#include "player/input/climb_input_frame.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "ui/i_hud.h"
#include "ui/i_hud_modes.h"
#include "ui/i_split_hud.h"
#include "ui/i_team_hud.h"
#include "ui/main_menu.h"
#include "world/campfire.h"
#include "world/i_unlock_banner.h"
#include "world/level_builder.h"
#include "world/mech/i_rope_unclip.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Vector3;

constexpr std::string_view HUD_GROUP = "hud";
constexpr float TOAST_SECONDS = 3.0f;
constexpr Vector3 UP{0.0f, 1.0f, 0.0f};
const eng::Color STUMP{0.5f, 0.34f, 0.2f, 1.0f};
const eng::Color STUMP_TOP{0.78f, 0.62f, 0.42f, 1.0f};

// The active game flow; set on entering the tree, cleared on leaving it.
GameFlow* g_active = nullptr;

float ease_shot(double u) {
  // A mix of 70% smoothstep and 30% linear, so the camera still moves at 0.3 of its mean speed at
  // both ends instead of stopping. For u = 0.25 it is 0.7 * 0.156 + 0.3 * 0.25, about 0.18.
  // Callers keep u within 0..1.
  const double e = 0.7 * (3.0 * u * u - 2.0 * u * u * u) + 0.3 * u;
  return float(e);
}

float blend(float a, float b, float e) { return a + (b - a) * e; }

// The yaw that turns a body facing -z toward `to`.
float yaw_toward(const Vector3& from, const Vector3& to) {
  // Only the horizontal direction counts. A target straight along +x gives atan2(-1, 0), a yaw of
  // -90 degrees.
  const Vector3 d = to - from;
  return std::atan2(-d.x, -d.z);
}

Vector3 along(const Vector3& a, const Vector3& b, float share) { return a + (b - a) * share; }

// The server's lines: start, reset and network on the standard output, failures on the error
// output; each reaches a pipe or a log file at once.
void say_out(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
void say_err(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// An environment setting, or nothing when unset or empty.
const char* env_text(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

bool env_port(const char* name, int* out) {
  const char* v = env_text(name);
  if (!v) return false;
  const std::string_view text(v);
  int n = 0;
  const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be a number from 1 to 65535. "80a", " 80" and "70000" all return false and
  // leave *out as it was, so the caller's setting stands.
  if (ec != std::errc() || at != text.data() + text.size() || n < 1 || n > 65535) return false;
  *out = n;
  return true;
}

}  // namespace

GameFlow::GameFlow(std::string name) : eng::Node(std::move(name)) {}

GameFlow::~GameFlow() {
  // Compared with this because another flow may have entered the tree and taken the place before
  // this one is destroyed.
  if (g_active == this) g_active = nullptr;
}

GameFlow* GameFlow::get_active() { return g_active; }

bool GameFlow::menu_is_available() { return g_active && g_active->real_run; }

LevelBuilder* GameFlow::world() const { return _world.get(); }
PlayerRoot* GameFlow::player() const { return _player.get(); }
Climber* GameFlow::climber() const { return _climber.get(); }
MainMenu* GameFlow::menu() const { return _menu.get(); }
CoopSession* GameFlow::coop() const { return _coop.get(); }
HeroDoll* GameFlow::doll() const { return _doll.get(); }
eng::Camera3D* GameFlow::menu_camera() const { return _menu_cam.get(); }
eng::AudioPlayer* GameFlow::music() const { return _music.get(); }

std::vector<HeroDoll*> GameFlow::lobby_dolls() const {
  std::vector<HeroDoll*> out;
  // Empty handles are skipped, so a position in the result is not a slot number.
  for (const auto& h : _lobby_dolls)
    if (HeroDoll* d = h.get()) out.push_back(d);
  return out;
}

// --- entering the tree and set-up ---------------------------------------------------------------

void GameFlow::_enter_tree() {
  g_active = this;
  set_name("Game");
  // The flow has to run while the tree is paused, since the pause key, the music fade and the way
  // back to play all depend on it.
  set_process_mode(ProcessMode::ALWAYS);
  add_to_group(IGameFlow::GROUP);
  add_to_group(SaveGame::LISTENERS);
  // True only when the parent is the tree's current scene. A flow placed anywhere else gets no
  // menu, session, music or pause key, and its save is not loaded from disk here.
  real_run = parent() && parent() == tree()->current_scene();
  // The save is loaded before any sibling is ready, so the world is built showing it. The
  // server's progress lives in memory only: it must not wipe the climb of whoever runs it.
  if (real_run && server_mode) {
    SaveGame::persist = false;
    SaveGame::ensure();
  } else if (real_run) {
    SaveGame::persist = true;
    SaveGame::load_from_disk();
  } else {
    SaveGame::ensure();
  }
}

void GameFlow::_ready() {
  _rng.seed(FX_SEED);
  set_process(true);
  set_physics_process(true);
  set_process_unhandled_input(true);
  _connect_system();
  // Finding the siblings and adding children waits until the current call chain is over. Until
  // then _set_up is false, and _process, _physics_process and _unhandled_input return at once.
  tree()->call_deferred([this] { _setup(); }, this);
}

void GameFlow::_exit_tree() {
  if (g_active == this) g_active = nullptr;
  // The flag is static and would otherwise outlast this flow.
  OrbitCamera::pause_opens_menu = false;
}

void GameFlow::_connect_system() {
  eng::SceneTree* t = tree();
  if (auto* system = t->service<eng::SystemNotifications>()) {
    system->close_requested.connect(this, [this] { _save_now(); });
    system->back_pressed.connect(this, [this] {
      if (real_run) _pause_key();
    });
    // Going to the background and losing focus both save. Only a mobile device in play also gets
    // the pause menu, so on a desktop the climb runs on when the player switches windows.
    auto away = [this] {
      _save_now();
      if (real_run && mode == Mode::PLAY && TouchMode::is_mobile_device()) open_pause_menu();
    };
    system->app_paused.connect(this, away);
    system->focus_lost.connect(this, away);
  }
  if (auto* loop = t->service<eng::MainLoop>()) loop->about_to_quit.connect(this, [this] { _save_now(); });
}

void GameFlow::_setup() {
  // A child that is missing or of another type leaves its handle empty, which the rest of the
  // class checks for. The checkpoint connection is made before the branches below, so a flow that
  // is not a real run counts summits too.
  eng::Node* scene = parent();
  if (scene) {
    _world = eng::Handle<LevelBuilder>(dynamic_cast<LevelBuilder*>(scene->find_child("World")));
    _player = eng::Handle<PlayerRoot>(dynamic_cast<PlayerRoot*>(scene->find_child("Player")));
    _hud = eng::Handle<eng::Node>(scene->find_child("HUD"));
  }
  if (PlayerRoot* p = _player.get()) {
    Climber* c = p->climber.get() ? p->climber.get() : p->get_node_as<Climber>("Climber");
    _climber = eng::Handle<Climber>(c);
    if (c) c->checkpoint_reached.connect(this, [this](std::string title) { _on_checkpoint(title); });
  }
  _set_up = true;
  if (!real_run) {
    mode = Mode::PLAY;
    return;
  }
  // The dedicated server takes over from here; it has no menu, scene or music.
  if (server_mode) {
    _start_server();
    return;
  }
  OrbitCamera::pause_opens_menu = true;
  auto session = std::make_unique<CoopSession>();
  session->setup(scene, _player.get(), this);
  _coop = eng::Handle<CoopSession>(add_child(std::move(session)));
  _coop->changed.connect(this, [this] { _refresh_lobby_dolls(); });
  // One order below the interface's own, so a new pad's A press is seen even when a control would
  // consume it.
  if (auto* input = tree()->service<eng::Input>())
    input->add_consumer([this](const eng::InputEvent& e) { return _pad_join(e); }, eng::Input::INTERFACE_ORDER - 1,
                        this);
  _build_menu_scene();
  auto* menu = make_child<MainMenu>("MainMenu");
  menu->flow = eng::Handle<eng::Node>(this);
  _menu = eng::Handle<MainMenu>(menu);
  if (std::shared_ptr<const eng::AudioStream> theme = Sfx::looped_stream("menu_theme")) {
    auto* music = make_child<eng::AudioPlayer>("Music");
    music->set_stream(std::move(theme));
    // The theme starts silent. open_main_menu sets the target volume and _step_music raises it
    // from here, which makes the fade-in.
    music->set_volume_db(MUSIC_SILENT);
    music->play();
    _music = eng::Handle<eng::AudioPlayer>(music);
  }
  open_main_menu();
}

// --- the menu scene -------------------------------------------------------------------------------

eng::Vector3 GameFlow::menu_fire() const {
  const Campfire* base = find_fire(Campfire::BASE_ID);
  return base ? base->global_position() : NO_FIRE;
}

// Both the doll and the first menu shot take the seat from here, so moving it keeps the figure and
// the camera's framing together.
eng::Vector3 GameFlow::seat_for(const Vector3& fire) { return fire + Vector3(-1.05f, 0.0f, 1.05f); }

void GameFlow::_build_menu_scene() {
  const Vector3 f = menu_fire();
  const Vector3 s = seat_for(f);
  auto* scene = make_child<eng::Node3D>("MenuScene");
  _menu_scene = eng::Handle<eng::Node3D>(scene);
  // A stump for show: meshes only, nothing to stand on or grab.
  WorldKit::add_mesh(scene, WorldKit::cylinder(0.24f, 0.32f, 10), WorldKit::xf(s + Vector3(0.0f, 0.16f, 0.0f)), STUMP,
                     0.02f);
  // The disc spans heights 0.315 to 0.335 and the stump ends at 0.32, so the two overlap a little
  // and their faces do not coincide.
  WorldKit::add_mesh(scene, WorldKit::cylinder(0.2f, 0.02f, 10), WorldKit::xf(s + Vector3(0.0f, 0.325f, 0.0f)),
                     STUMP_TOP);

  auto* hero = scene->make_child<HeroDoll>("HeroDoll");
  hero->pose = "sit";
  const Vector3 sit = s - Vector3(0.0f, 0.1f, 0.0f);
  hero->set_transform(eng::Transform3D(eng::Basis(UP, yaw_toward(sit, f)), sit));
  _doll = eng::Handle<HeroDoll>(hero);

  // The lobby's extra log, without collision.
  const Vector3 log_a(5.5f, 0.2f, 15.35f);
  const Vector3 log_b(7.0f, 0.2f, 15.95f);
  if (eng::StaticBody* log = WorldKit::beam(scene, log_a, log_b, 0.2f, LevelBuilder::C_WOOD_DARK, false)) {
    log->set_collision_layer(0);
    log->set_collision_mask(0);
  }
  const Vector3 drop(0.0f, 0.225f, 0.0f);
  // Slot 0 gets the same seat as the hero doll, on the stump. Slot 1 sits 62% along its line,
  // slots 2 and 3 at 12% and 88% of the extra log: slot 2 comes to x = 5.5 + 1.5 * 0.12 = 5.68.
  // Only slot 0 follows the fire; the other seats are fixed coordinates and have to be moved by
  // hand with it.
  _lobby_seats = {s - Vector3(0.0f, 0.1f, 0.0f), along(Vector3(3.9f, 0.2f, 18.0f), Vector3(4.3f, 0.2f, 15.8f), 0.62f) - drop,
                  along(log_a, log_b, 0.12f) - drop, along(log_a, log_b, 0.88f) - drop};
  for (int slot = 0; slot < 4; ++slot) {
    auto doll = std::make_unique<HeroDoll>(eng::fmt("LobbyDoll%d", slot));
    doll->pose = "sit";
    // These dolls wear what the roster says, put on in _refresh_lobby_dolls, not the outfit of the
    // local save.
    doll->follow_save = false;
    const Vector3 at = _lobby_seats[std::size_t(slot)];
    doll->set_transform(eng::Transform3D(eng::Basis(UP, yaw_toward(at, f)), at));
    doll->set_visible(false);
    _lobby_dolls[std::size_t(slot)] = eng::Handle<HeroDoll>(scene->add_child(std::move(doll)));
  }

  auto* cam = scene->make_child<eng::Camera3D>("MenuCamera");
  cam->fov = MENU_FOV;
  cam->near = MENU_NEAR;
  cam->far = MENU_FAR;
  _menu_cam = eng::Handle<eng::Camera3D>(cam);
}

// --- the lobby's staging ------------------------------------------------------------------------------

void GameFlow::set_lobby_view(bool on) {
  _lobby_view = on;
  lobby_time = 0.0;
  // The hero doll and lobby slot 0 share a seat, so they must not show together. The mode test
  // keeps the hero hidden when the lobby closes outside the title menu.
  if (HeroDoll* d = _doll.get()) d->set_visible(!on && mode == Mode::MENU);
  _refresh_lobby_dolls();
}

void GameFlow::_refresh_lobby_dolls() {
  const CoopSession* session = _coop.get();
  for (int slot = 0; slot < CoopSession::MAX; ++slot) {
    HeroDoll* doll = _lobby_dolls[std::size_t(slot)].get();
    if (!doll) continue;
    const bool filled = session && session->is_filled(slot);
    const bool show = _lobby_view && filled;
    // Worked out before set_visible changes the answer. The doll waves once when its player
    // arrives, not at every later change of the roster.
    const bool appears = show && !doll->is_visible();
    doll->set_visible(show);
    if (appears) doll->wave();
    // An empty seat needs no outfit. A filled one is dressed even while the lobby is hidden, so it
    // is ready when the view opens.
    if (!filled) continue;
    const eng::Variant* outfit = session->roster[std::size_t(slot)].get("outfit");
    // A roster entry without an outfit, or with one that is not a dictionary, is treated as an
    // empty outfit before cleaning.
    const eng::Dictionary wanted =
        CoopSession::clean_outfit(outfit && outfit->is_dictionary() ? outfit->dictionary_ref() : eng::Dictionary{});
    // This runs at each session change, so a doll is dressed again only when its outfit differs.
    if (!(wanted == doll->outfit())) doll->apply_outfit(wanted);
  }
  if (MainMenu* m = _menu.get()) m->refresh_coop();
}

GameFlow::Shot GameFlow::lobby_shot(double t, const Vector3& fire) {
  const Vector3 c = fire + Vector3(0.3f, 0.45f, 0.15f);
  // The camera sways 0.1 radian to each side of 0.62, one full swing taking 2 * pi / 0.12, about
  // 52 seconds. At t = 0 it stands about 3.0 along x and 4.2 along z from the centre.
  const float a = 0.62f + 0.1f * float(std::sin(0.12 * t));
  Shot out;
  out.position = c + Vector3(5.2f * std::sin(a), 1.9f, 5.2f * std::cos(a));
  out.look = c;
  out.k = 0.36f;
  return out;
}

// --- co-op from the menu ---------------------------------------------------------------------------------

bool GameFlow::_networked() const {
  const CoopSession* s = _coop.get();
  // Local split-screen is left out on purpose of this test, so pausing there really stops the
  // tree.
  return s && (s->kind == CoopSession::Kind::HOST || s->kind == CoopSession::Kind::CLIENT);
}

void GameFlow::_hook_net() {
  CoopSession* s = _coop.get();
  CoopNet* n = s ? s->net.get() : nullptr;
  // The same net may serve several rooms in a row. Connecting to it twice would run _on_net_ended
  // twice for one ending, so the last hooked net is remembered and only a different one is
  // connected.
  if (!n || _hooked_net.refers_to(n)) return;
  _hooked_net = eng::Handle<CoopNet>(n);
  n->ended.connect(this, [this](std::string reason) { _on_net_ended(reason); });
  n->status_changed.connect(this, [this](std::string) {
    if (MainMenu* m = _menu.get()) m->refresh_coop();
  });
  n->rooms_changed.connect(this, [this] {
    if (MainMenu* m = _menu.get()) m->refresh_coop();
  });
}

CoopNet::Error GameFlow::_entered(CoopNet::Error err) {
  // On an error neither the signals nor the lobby view are touched, and the code goes back to the
  // caller unchanged.
  if (err == CoopNet::Error::OK) {
    _hook_net();
    set_lobby_view(true);
  }
  return err;
}

CoopNet::Error GameFlow::coop_host() {
  CoopSession* s = _coop.get();
  return _entered(s ? s->begin_host() : CoopNet::Error::UNAVAILABLE);
}

CoopNet::Error GameFlow::coop_join(std::string_view text) {
  CoopSession* s = _coop.get();
  return _entered(s ? s->begin_client(text) : CoopNet::Error::UNAVAILABLE);
}

CoopNet::Error GameFlow::coop_join_room(std::string_view ip, int port) {
  CoopSession* s = _coop.get();
  return _entered(s ? s->begin_client_address(ip, port) : CoopNet::Error::UNAVAILABLE);
}

void GameFlow::coop_local() {
  CoopSession* s = _coop.get();
  if (!s) return;
  s->begin_local();
  set_lobby_view(true);
}

void GameFlow::coop_leave_lobby() {
  if (CoopSession* s = _coop.get()) s->end();
  set_lobby_view(false);
}

void GameFlow::coop_start() {
  _through_fade([this] {
    CoopSession* s = _coop.get();
    // Checked inside the fade, not before it, because the session may have ended or already
    // started by the time the action runs.
    if (!s || !s->is_active() || s->in_game) return;
    // A climb already under way keeps the hard flag it began with. Only a fresh one takes the
    // current difficulty.
    if (!SaveGame::climbing) {
      SaveGame::climbing = true;
      SaveGame::run_hard = Difficulty::is_hard();
    }
    SaveGame::last_camp = s->start_camp;
    SaveGame::save();
    summit_reached = false;
    set_lobby_view(false);
    s->start_game();
    // Sent after start_game, and only for local play; a networked player has the whole screen.
    if (s->is_local()) tree()->broadcast<ISplitHud>(HUD_GROUP, [](ISplitHud& hud) { hud.set_split(true); });
    _leave_menu();
    const int players = s->count();
    const std::string text =
        s->game_mode == "race"
            ? eng::fmt("Гонка до Обсерватории! Участников: %d", players)
            : eng::fmt("Восхождение командой! %d альпиниста%s", players, s->rope_mode ? " · общая связка" : "");
    _toast(text, COOP_TOAST_SECONDS);
  });
}

void GameFlow::coop_client_started() {
  if (!_menu) return;
  _through_fade([this] {
    CoopSession* s = _coop.get();
    // The host may have gone during the fade, in which case the client stays in the menu. Roster
    // slot 0 supplies the host's name for the message.
    if (!s || !s->in_game) return;
    set_lobby_view(false);
    _leave_menu();
    const std::string host = s->roster_name(0);
    _toast(s->game_mode == "race" ? eng::fmt("Гонка до Обсерватории против %s и компании!", host)
                                  : eng::fmt("Ты в команде %s! Лезем вместе", host),
           COOP_TOAST_SECONDS);
  });
}

bool GameFlow::_pad_join(const eng::InputEvent& event) {
  // Every path of this consumer returns false: it watches the button and leaves it for the
  // interface and the game, even when the press has just seated a player.
  if (event.kind != eng::InputEvent::Kind::PAD_BUTTON || !event.pressed || event.pad_button != eng::PadButton::A)
    return false;
  CoopSession* s = _coop.get();
  if (!s || !s->is_local() || !s->in_game || mode != Mode::PLAY) return false;
  // A pad that already has a slot is passed over, so its player's ordinary A presses do not take
  // further seats.
  if (s->pad_slot(event.device) >= 0 || s->free_slot() < 0) return false;
  const int slot = s->local_join(event.device);
  if (slot >= 0 && _hud) _toast(eng::fmt("%s присоединился!", s->roster_name(slot)), PAD_JOIN_SECONDS);
  return false;
}

void GameFlow::_on_net_ended(const std::string& reason) {
  if (server_mode) {
    _server_net_ended(reason);
    return;
  }
  CoopSession* s = _coop.get();
  // Read before end() is called, since afterwards the session no longer tells whether a game was
  // running.
  const bool was_running = s && s->in_game;
  if (s) s->end();
  tree()->broadcast<ISplitHud>(HUD_GROUP, [](ISplitHud& hud) { hud.set_split(false); });
  if (was_running || mode != Mode::MENU) open_main_menu();
  set_lobby_view(false);
  if (MainMenu* m = _menu.get()) {
    // This must follow open_main_menu, which opens the "main" screen. The co-op screen then
    // replaces it, so the player sees the reason there.
    m->show_screen("coop");
    m->set_coop_status(reason);
  }
}

// --- the menu camera -------------------------------------------------------------------------------

GameFlow::Shot GameFlow::menu_shot(int index, double t, const Vector3& fire, const Vector3& seat) {
  // Wraps any index, negative ones included: -1 % 3 is -1 in C++, adding 3 gives 2, the last shot.
  const int i = ((index % 3) + 3) % 3;
  const double d = SHOT_TIMES[std::size_t(i)];
  // Time past the shot's length holds the final frame, which matters while the flash is still
  // covering the change to the next shot.
  const float e = ease_shot(std::clamp(t / d, 0.0, 1.0));
  const Vector3 m = LevelBuilder::MOUNTAIN_CENTER;
  Shot out;
  if (i == 0) {
    // First shot: a slow arc around the midpoint of fire and seat, closing in from 4.4 to 3.7
    // while rising by 0.35.
    const Vector3 c = (fire + seat) * 0.5f + Vector3(0.0f, 0.5f, 0.0f);
    const float a = blend(1.45f, 2.3f, e);
    const float r = blend(4.4f, 3.7f, e);
    out.position = c + Vector3(r * std::sin(a), 0.85f + 0.35f * e, r * std::cos(a));
    out.look = c;
    out.k = 0.4f;
  } else if (i == 1) {
    const float b = blend(0.3f, 2.2f, e);
    const float h = blend(14.0f, 178.0f, e);
    const float r = blend(122.0f, 92.0f, e);
    out.position = m + Vector3(r * std::sin(b), h, r * std::cos(b));
    // The aim rises more slowly than the camera. At height 14 it looks up to about 18, at 178 down
    // to about 159, so the rising camera starts by looking up the mountain and ends looking down
    // on it.
    out.look = m + Vector3(0.0f, 0.86f * h + 6.0f, 0.0f);
    out.k = 0.34f;
  } else {
    const Vector3 p = m + Vector3(0.0f, 162.5f, 0.0f);
    const float c = blend(1.9f, 2.9f, e);
    out.position = p + Vector3(15.0f * std::sin(c), 5.5f + 1.5f * e, 15.0f * std::cos(c));
    out.look = p + Vector3(0.0f, 2.0f, 0.0f);
    // With k at 0 framed_look returns the aim unchanged and the summit stays in the middle.
    out.k = 0.0f;
  }
  return out;
}

eng::Vector3 GameFlow::framed_look(const Vector3& position, const Vector3& look, float k, float fov_deg, float aspect) {
  // Aims to the left of the subject so that it appears right of centre, by about the share k of
  // half the picture's width, leaving the left side free. The angle is taken as vertical, hence
  // the aspect. With distance 10, 90 degrees, aspect 1.6 and k 0.5, the aim moves 10 * 1 * 1.6 *
  // 0.5 = 8 units.
  if (k <= 0.0f) return look;
  const Vector3 to = look - position;
  const float distance = glm::length(to);
  // A camera standing on its subject has no direction, and the next line would divide by zero.
  if (distance <= 0.0f) return look;
  const Vector3 forward = to / distance;
  const Vector3 side = glm::cross(forward, UP);
  // Looking straight up or down, the cross product with UP vanishes and cannot be normalized, so
  // the aim is left unshifted.
  if (glm::length(side) <= 1e-6f) return look;
  const Vector3 right = glm::normalize(side);
  const float shift = distance * std::tan(eng::deg_to_rad(fov_deg) * 0.5f) * aspect * k;
  return look - right * shift;
}

void GameFlow::_place_menu_camera(double dt) {
  eng::Camera3D* cam = _menu_cam.get();
  if (!cam) return;
  eng::Vector2 view(1280.0f, 720.0f);
  if (auto* ui = eng::UiService::of(*tree())) view = ui->view_size();
  // The lower bound keeps a view of zero height from dividing by zero.
  const float aspect = view.x / std::max(view.y, 1.0f);
  if (_lobby_view) {
    lobby_time += dt;
    const Shot s = lobby_shot(lobby_time, menu_fire());
    cam->set_global_position(s.position);
    cam->look_at(framed_look(s.position, s.look, s.k, cam->fov, aspect), UP);
    // The title shots' clock stands still while the lobby is shown, and closing the lobby alone
    // resumes the shot where it was.
    return;
  }
  const double d = SHOT_TIMES[std::size_t(shot)];
  shot_time += dt;
  // The flash starts SHOT_FLASH before the shot ends, so the cut falls under it. shot_flash stays
  // set until `next` has run; without it each of the following frames would start another flash.
  if (shot_time >= d - SHOT_FLASH && !shot_flash) {
    shot_flash = true;
    auto next = [this] {
      shot = (shot + 1) % 3;
      shot_time = 0.0;
      shot_flash = false;
    };
    if (MainMenu* m = _menu.get()) {
      m->flash_fade(SHOT_FLASH, next);
    } else {
      next();
    }
  }
  const Vector3 f = menu_fire();
  const Shot s = menu_shot(shot, shot_time, f, seat_for(f));
  const Vector3 look = framed_look(s.position, s.look, s.k, cam->fov, aspect);
  cam->set_global_position(s.position);
  cam->look_at(look, UP);
}

// --- modes ------------------------------------------------------------------------------------------

void GameFlow::open_main_menu() {
  if (CoopSession* session = _coop.get(); session && session->is_active()) {
    session->end();
    tree()->broadcast<ISplitHud>(HUD_GROUP, [](ISplitHud& hud) { hud.set_split(false); });
  }
  set_lobby_view(false);
  mode = Mode::MENU;
  // The title menu leaves the tree running, also when it is reached from a paused game. The hidden
  // climber is kept still by the empty input that _physics_process pushes.
  tree()->set_paused(false);
  shot = 0;
  shot_time = 0.0;
  shot_flash = false;
  if (PlayerRoot* p = _player.get()) {
    p->set_visible(false);
    p->use_local_input = false;
    if (OrbitCamera* rig = p->camera_rig.get()) rig->input_locked = true;
  }
  if (HeroDoll* d = _doll.get()) d->set_visible(true);
  if (eng::Camera3D* cam = _menu_cam.get()) {
    cam->make_current();
    // A step of zero seconds puts the camera in place at once, so the first picture does not come
    // from wherever it stood before.
    _place_menu_camera(0.0);
  }
  _lock_interface(true);
  music_target = MUSIC_MENU;
  if (MainMenu* m = _menu.get()) m->open(false, "main");
}

void GameFlow::open_pause_menu(std::string_view screen) {
  if (!real_run || mode != Mode::PLAY || !_menu) return;
  bool finale = false;
  // One HUD reporting a finale is enough to refuse the menu; a later one answering no cannot undo
  // it.
  tree()->broadcast<IHudModes>(HUD_GROUP, [&finale](IHudModes& hud) { finale = finale || hud.is_finale(); });
  if (finale) return;
  mode = Mode::PAUSED;
  // The host keeps simulating in a networked game: only this player's hands leave the keys.
  if (_networked()) {
    if (PlayerRoot* p = _player.get()) p->use_local_input = false;
  } else {
    tree()->set_paused(true);
  }
  _lock_interface(true);
  music_target = MUSIC_PAUSE;
  // Saved as the menu opens, because the climb may be left from there. In a networked game the
  // world goes on behind it.
  SaveGame::save();
  _menu->open(true, screen);
}

void GameFlow::open_camps_menu(std::string_view) { open_pause_menu("camps"); }

void GameFlow::resume() {
  // From the title this continues a saved climb or begins a new one, and from pause it goes back
  // to the game. While playing it does nothing.
  if (mode == Mode::MENU) {
    if (SaveGame::has_progress()) {
      continue_last();
    } else {
      start_new();
    }
  } else if (mode == Mode::PAUSED) {
    _leave_menu();
  }
}

void GameFlow::_leave_menu() {
  // Undoes what either menu has set, whichever was open, so every way into play can end here. The
  // callers warp the climber first, and the player's own camera takes over with the climber
  // already in place.
  tree()->set_paused(false);
  mode = Mode::PLAY;
  if (PlayerRoot* p = _player.get()) {
    p->set_visible(true);
    p->use_local_input = true;
    if (OrbitCamera* rig = p->camera_rig.get(); rig && rig->camera()) rig->camera()->make_current();
  }
  if (HeroDoll* d = _doll.get()) d->set_visible(false);
  _lock_interface(false);
  // _lock_interface shows the pointer but does not hide it again, so capturing it is done here,
  // after the unlock. Touch play keeps it visible.
  if (auto* input = tree()->service<eng::Input>())
    input->set_mouse_mode(TouchMode::enabled() ? eng::Input::MouseMode::VISIBLE : eng::Input::MouseMode::CAPTURED);
  music_target = MUSIC_SILENT;
  if (MainMenu* m = _menu.get()) m->close();
}

void GameFlow::_lock_interface(bool on) {
  tree()->broadcast<IHudModes>(HUD_GROUP, [on](IHudModes& hud) { hud.set_menu_mode(on); });
  if (PlayerRoot* p = _player.get())
    if (OrbitCamera* rig = p->camera_rig.get()) rig->input_locked = on;
  if (on)
    if (auto* input = tree()->service<eng::Input>()) input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);
}

void GameFlow::_through_fade(std::function<void()> action) {
  // With a menu the action is handed to its fade and may run later. Actions therefore look up the
  // session, the fires and the save again when they run, and must own any text they use. Without a
  // menu the action runs before this returns.
  if (MainMenu* m = _menu.get()) {
    m->fade_through(std::move(action));
  } else {
    action();
  }
}

// --- new climb, continue and travel ------------------------------------------------------------------

void GameFlow::start_new() {
  _through_fade([this] {
    _new_climb_on_save();
    // Without this _on_checkpoint would ignore the new climb's summit.
    summit_reached = false;
    _warp(BASE_SPAWN, 0.0f, std::string(BASE_TITLE));
    _leave_menu();
    tree()->broadcast<IHudModes>(HUD_GROUP, [](IHudModes& hud) { hud.show_title(); });
  });
}

void GameFlow::_new_climb_on_save() {
  SaveGame::begin_new_climb();
  // Set after begin_new_climb, so the fresh run carries the difficulty chosen now.
  SaveGame::run_hard = Difficulty::is_hard();
  SaveGame::save();
  // The fires in the world are brought into line with the emptied save: only the base camp burns.
  // The notice that follows also comes back to this flow through on_save_changed.
  for (eng::Node* n : tree()->nodes_in_group(Campfire::GROUP))
    if (auto* fire = dynamic_cast<Campfire*>(n)) fire->set_lit(fire->camp_id == Campfire::BASE_ID);
  SaveGame::notify(tree(), "camps");
}

void GameFlow::continue_last() { travel_to(SaveGame::last_camp); }

void GameFlow::travel_to(std::string_view camp_id) {
  // No travel during a race, as it would carry a player past part of the route; the menu closes
  // with a message instead.
  if (Team::race_active()) {
    _leave_menu();
    _toast(std::string(RACE_TOAST), TOAST_SECONDS);
    return;
  }
  // A client asks its host, who warps it; the menu goes at once.
  if (const CoopSession* s = _coop.get(); s && s->kind == CoopSession::Kind::CLIENT) {
    if (CoopNet* n = s->net.get()) n->request_warp(camp_id);
    _leave_menu();
    return;
  }
  // The id is copied because the view's text may be gone or changed when the fade runs the action.
  // It is mutable so that the fallback below can replace it.
  _through_fade([this, id = std::string(camp_id)]() mutable {
    Campfire* fire = find_fire(id);
    // An unknown or unlit camp turns into the base camp. Should even that fire be missing, `fire`
    // stays null and BASE_SPAWN is used further down.
    if (!fire || !SaveGame::is_lit(id)) {
      id = std::string(Campfire::BASE_ID);
      fire = find_fire(id);
    }
    if (!SaveGame::climbing) {
      SaveGame::climbing = true;
      SaveGame::run_hard = Difficulty::is_hard();
    }
    // Stored after the fallback, so the save names the camp actually travelled to and not the one
    // asked for.
    SaveGame::last_camp = id;
    SaveGame::save();
    const std::string title = fire ? fire->title : std::string(BASE_TITLE);
    if (fire) {
      _warp(fire->spawn_point, fire->spawn_yaw, title);
    } else {
      _warp(BASE_SPAWN, 0.0f, title);
    }
    _leave_menu();
    _toast(eng::fmt("%s — продолжаем восхождение", title), TOAST_SECONDS);
  });
}

void GameFlow::_warp(const Vector3& position, float yaw, const std::string& title) {
  Climber* c = _climber.get();
  if (!c) return;
  // A clipped rope is let go before the jump, or it would still tie the climber to an anchor far
  // away. It has to offer both interfaces: one tells whether it is clipped, the other releases it.
  if (eng::Node* rope = c->tether.get()) {
    auto* belay = dynamic_cast<IBelayRope*>(rope);
    if (auto* unclip = dynamic_cast<IRopeUnclip*>(rope); belay && unclip && belay->is_clipped()) unclip->unclip("");
  }
  c->warp_to(position, yaw, title);
  if (PlayerRoot* p = _player.get()) {
    if (OrbitCamera* rig = p->camera_rig.get()) {
      // The camera takes the climber's new heading, otherwise it would keep looking the way it did
      // at the old place.
      rig->yaw = yaw;
      rig->pitch = eng::deg_to_rad(WARP_PITCH_DEG);
    }
  }
}

Campfire* GameFlow::find_fire(std::string_view camp_id) const {
  // The tree can't be asked for its groups before the flow enters it or after it leaves. When two
  // fires share an id, the first in the group is returned.
  if (!is_inside_tree()) return nullptr;
  for (eng::Node* n : tree()->nodes_in_group(Campfire::GROUP))
    if (auto* fire = dynamic_cast<Campfire*>(n); fire && fire->camp_id == camp_id) return fire;
  return nullptr;
}

std::vector<Campfire*> GameFlow::fires() const {
  std::vector<Campfire*> out;
  // The base camp comes first, then the catalogue's order. Camps without a fire in the world are
  // skipped, so an index here is not a camp number.
  if (Campfire* base = find_fire(Campfire::BASE_ID)) out.push_back(base);
  for (const std::string& id : GearCatalog::all_camp_ids())
    if (Campfire* fire = find_fire(id)) out.push_back(fire);
  return out;
}

// --- summits and rewards -------------------------------------------------------------------------------

void GameFlow::_on_checkpoint(const std::string& title) {
  // rfind with position 0 matches only at the start of the title. summit_reached lets one climb
  // count a single summit, however often its checkpoint fires.
  if (title.rfind(SUMMIT_PREFIX, 0) != 0 || summit_reached) return;
  summit_reached = true;
  on_summit();
}

void GameFlow::on_summit() {
  SaveGame::ensure();
  SaveGame::summits += 1;
  // Both must hold: the run is marked hard and the difficulty is hard now. on_save_changed clears
  // run_hard as soon as the difficulty drops, so switching back just before the top does not earn
  // the hard summit.
  const bool hard_run = Difficulty::is_hard() && SaveGame::run_hard;
  if (hard_run) SaveGame::summits_hard += 1;
  // A best time of zero or less means there is no record yet, and runs of a second or less are not
  // counted. With no record, a run of 900 seconds sets 900; a later one of 950 leaves it.
  if (SaveGame::climbing && SaveGame::run_time > 1.0 &&
      (SaveGame::best_time <= 0.0 || SaveGame::run_time < SaveGame::best_time))
    SaveGame::best_time = SaveGame::run_time;
  // Newly unlocked items are gathered first and announced after the save and the "summit" notice,
  // so listeners reading the save then find it complete. An item owned already is not announced
  // again.
  std::vector<std::string> fresh;
  for (std::string_view item : {"hat_top", "jacket_gold"})
    if (SaveGame::unlock(item)) fresh.emplace_back(item);
  if (hard_run && SaveGame::unlock("hat_crown")) fresh.emplace_back("hat_crown");
  SaveGame::save();
  if (is_inside_tree()) SaveGame::notify(tree(), "summit");
  for (const std::string& item : fresh) _announce(item, SUMMIT_REASON);
  celebrate();
}

void GameFlow::on_save_changed(std::string_view what) {
  // The result of unlock gates each reward, so repeated notices do not announce it twice.
  // _announce sends an "unlock" notice, which matches no branch here and so does not start another
  // round.
  if (what == "camps") {
    if (GearCatalog::main_camps_lit(SaveGame::lit_camps) >= int(GearCatalog::CAMP_IDS.size()) &&
        SaveGame::unlock("pack_rocket")) {
      SaveGame::save();
      _announce("pack_rocket", CAMPS_REASON);
    }
  } else if (what == "found") {
    // Only the catalogue's caches count: ids an edited file adds do not make a full set.
    if (SaveGame::found_count() >= GearCatalog::total_caches() && SaveGame::unlock("hat_viking")) {
      SaveGame::save();
      _announce("hat_viking", FINDS_REASON);
    }
  } else if (what == "difficulty") {
    if (!Difficulty::is_hard()) SaveGame::run_hard = false;
  }
}

void GameFlow::_announce(const std::string& item_id, std::string_view reason) {
  if (!is_inside_tree()) return;
  SaveGame::notify(tree(), "unlock");
  tree()->broadcast<IUnlockBanner>(HUD_GROUP, [&](IUnlockBanner& hud) { hud.show_unlock(item_id, reason); });
}

void GameFlow::_toast(const std::string& text, float seconds) {
  tree()->broadcast<IHud>(HUD_GROUP, [&](IHud& hud) { hud.show_event(text, seconds); });
}

// --- the celebration ----------------------------------------------------------------------------------

void GameFlow::celebrate() {
  celebrating = true;
  celebration_time = 0.0;
  // At zero, the first firework goes up on the next celebration step instead of after a random
  // wait.
  firework_countdown = 0.0;
  Climber* c = _climber.get();
  if (!c) return;
  const Vector3 at = c->global_position();
  if (Juice* juice = Juice::of(this)) {
    for (int i = 0; i < 3; ++i) {
      const float x = _rng.randf_range(-1.5f, 1.5f);
      const float z = _rng.randf_range(-1.5f, 1.5f);
      juice->confetti(at + Vector3(x, 2.5f, z), 50, 2.2f, 3.5f);
    }
    juice->shake(0.25f, 60);
  }
  Sfx::play(this, "fanfare", at + Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, 60.0f);
}

eng::Vector3 GameFlow::_summit_centre() const {
  if (const LevelBuilder* w = _world.get(); w && w->spiral)
    if (const eng::Node3D* summit = w->spiral->summit.get()) return summit->global_position();
  // Used when the route or its summit node is not there, so the fireworks still rise near the top.
  return LevelBuilder::MOUNTAIN_CENTER + Vector3(0.0f, 162.0f, 0.0f);
}

void GameFlow::_step_celebration(double dt) {
  // This node runs while the tree is paused, so the show has to stop itself for the pause menu.
  if (!celebrating || tree()->is_paused()) return;
  celebration_time += dt;
  firework_countdown -= dt;
  Juice* juice = Juice::of(this);
  if (!juice) return;
  if (firework_countdown <= 0.0) {
    firework_countdown = _rng.randf_range(0.35f, 0.8f);
    // A random spot on a circle of radius 7 around the summit, so the launches do not repeat one
    // place.
    const float a = float(2.0 * eng::kPi) * _rng.randf();
    const float height = _rng.randf_range(11.0f, 19.0f);
    juice->firework(_summit_centre() + Vector3(7.0f * std::sin(a), 1.0f, 7.0f * std::cos(a)), height);
  }
  // True once every 2.5 seconds, on the frame that passes a multiple. With dt 0.1, going from 2.45
  // to 2.55 leaves 0.05 and fires; the next frame leaves 0.15 and does not.
  if (std::fmod(celebration_time, 2.5) < dt)
    if (Climber* c = _climber.get()) juice->confetti(c->global_position() + Vector3(0.0f, 3.0f, 0.0f), 40, 2.6f, 2.5f);
  if (celebration_time >= SUMMIT_SHOW) celebrating = false;
}

// --- the co-op finale and the race restart ----------------------------------------------------------

void GameFlow::team_finale(const TeamSummary& summary) {
  celebrate();
  if (!is_inside_tree()) return;
  if (Juice* juice = Juice::of(this)) {
    const Vector3 centre = _summit_centre();
    for (int i = 0; i < 6; ++i) {
      // Six launches 60 degrees apart make a full ring at once, the first straight along +z.
      // celebrate has already started the random ones, which go on after it.
      const float a = eng::deg_to_rad(60.0f * float(i));
      const float height = _rng.randf_range(FINALE_RISE_MIN, FINALE_RISE_MAX);
      juice->firework(centre + Vector3(FINALE_RING * std::sin(a), 1.0f, FINALE_RING * std::cos(a)), height);
    }
  }
  tree()->broadcast<ITeamHud>(ITeamHud::GROUP, [&](ITeamHud& hud) { hud.show_finale(summary); });
}

void GameFlow::restart_race() {
  CoopSession* session = _coop.get();
  // A client cannot restart the race by itself; that is left to the side that runs the session.
  if (!session || !session->in_game || session->kind == CoopSession::Kind::CLIENT) return;
  Team* team = session->team.get();
  if (!team) return;
  // The players go back to the base camp before the race starts, so no one begins it from where
  // the last one ended.
  session->warp_all(find_fire(Campfire::BASE_ID));
  team->start_race();
  tree()->broadcast<ITeamHud>(ITeamHud::GROUP, [](ITeamHud& hud) { hud.hide_finale(); });
  celebrating = false;
}

// --- per frame and per tick ------------------------------------------------------------------------------

void GameFlow::_process(double dt) {
  if (!_set_up) return;
  _step_server(dt);
  if (mode == Mode::MENU) _place_menu_camera(dt);
  _step_celebration(dt);
  // The climb's clock counts only in PLAY. In a networked game the tree runs on behind the pause
  // menu, but this player's time stands still.
  if (mode == Mode::PLAY && real_run && SaveGame::climbing) {
    SaveGame::run_time += dt;
    autosave_time += dt;
    if (autosave_time > AUTOSAVE_EVERY) {
      autosave_time = 0.0;
      SaveGame::save();
    }
  }
  _step_music(dt);
}

void GameFlow::_step_music(double dt) {
  eng::AudioPlayer* m = _music.get();
  if (!m) return;
  const float now = m->volume_db();
  const float step = float(dt) * (music_target < now ? MUSIC_FALL : MUSIC_RISE);
  // The limits stop the volume at the target whatever the frame's length. From -20 towards -12
  // with a step of 10, min(-12, -10) gives -12.
  m->set_volume_db(music_target < now ? std::max(music_target, now - step) : std::min(music_target, now + step));
}

void GameFlow::_physics_process(double) {
  if (!_set_up) return;
  Climber* c = _climber.get();
  if (!c) return;
  if (mode == Mode::MENU) {
    // The hidden climber lets go of everything and stands idle behind the title menu.
    const CoopSession* s = _coop.get();
    // Pushed at every tick, so no earlier input stays in force. A session already in game is left
    // alone, since its climbers have their own input.
    if (!s || !s->in_game) c->push_input(ClimbInputFrame{});
  } else if (mode == Mode::PAUSED && _networked()) {
    // The networked world keeps moving while this player is in the menu, so the climber still
    // needs a frame for each tick, stamped with the current number.
    c->push_input(hold_frame(c->last_input, std::int64_t(tree()->physics_frames())));
  }
}

ClimbInputFrame GameFlow::hold_frame(const ClimbInputFrame& last, std::int64_t tick) {
  // Starts from a copy of the last frame and clears movement and one-time actions; whatever is not
  // cleared keeps its last value, so a held state stays held. A new one-time field has to be
  // cleared here too, or it would repeat at every tick while the menu is open.
  ClimbInputFrame f = ClimbInputFrame::from_dict(last.to_dict());
  f.move = eng::Vector2(0.0f);
  f.move_world = Vector3(0.0f);
  f.pull = false;
  f.jump_pressed = false;
  f.respawn_pressed = false;
  f.chalk_pressed = false;
  f.clip_pressed = false;
  f.warp_pressed = false;
  f.emote = ClimbInputFrame::EMOTE_NONE;
  f.tick = tick;
  return f;
}

bool GameFlow::_unhandled_input(const eng::InputEvent& event) {
  if (!_set_up || !real_run || !_menu) return false;
  auto* input = tree()->service<eng::Input>();
  // The event arrives only after the interface has passed on it. Returning true for the pause
  // action keeps it from the handlers after this one.
  if (!input || !input->event_is_action_pressed(event, "pause")) return false;
  _pause_key();
  return true;
}

void GameFlow::_pause_key() {
  if (!_menu) return;
  // In play the key opens the pause menu. In any other mode it acts as a step back inside the open
  // menu, and the system's back button comes through here too.
  if (mode == Mode::PLAY) {
    open_pause_menu();
  } else {
    _menu->back();
  }
}

void GameFlow::_save_now() { SaveGame::save(); }

// --- the dedicated server ------------------------------------------------------------------------------

void GameFlow::_start_server() {
  OrbitCamera::pause_opens_menu = false;
  auto session = std::make_unique<CoopSession>();
  session->setup(parent(), _player.get(), this);
  _coop = eng::Handle<CoopSession>(add_child(std::move(session)));
  _coop->changed.connect(this, [this] { _refresh_lobby_dolls(); });
  // Each server run begins as a fresh climb. The warp below has to come before _open_server_room,
  // which turns the climber into a puppet held at BASE_SPAWN.
  _new_climb_on_save();
  summit_reached = false;
  if (PlayerRoot* p = _player.get()) {
    p->set_visible(false);
    p->use_local_input = false;
  }
  _warp(BASE_SPAWN, 0.0f, std::string(BASE_TITLE));
  mode = Mode::PLAY;
  _lock_interface(false);
  if (!_open_server_room(false)) return;
  CoopNet* net = _coop->net.get();
  say_out(eng::fmt("ТЕЗ-0 dedicated server: комната открыта, порт %d, код %s", net ? net->port : 0,
                   net ? net->code : std::string()));
}

bool GameFlow::_open_server_room(bool again) {
  CoopSession* session = _coop.get();
  if (!session) return false;
  // The ports and addresses must be in place before begin_server opens the room with them. `again`
  // changes only the wording of the error.
  _apply_server_settings(*session->_ensure_net());
  const CoopNet::Error err = session->begin_server(SERVER_ROOM);
  if (err != CoopNet::Error::OK) {
    say_err(again ? eng::fmt("ТЕЗ-0 сервер: не удалось переоткрыть комнату — %d", int(err))
                  : eng::fmt("ТЕЗ-0 сервер: не удалось открыть комнату (порт занят?) — %d", int(err)));
    // Quitting takes effect later, and until then this flag keeps _step_server and
    // _server_net_ended from trying to open the room again.
    _server_failed = true;
    _quit_with(1);
    return false;
  }
  _retire_primary();
  _hook_net();
  CoopNet* net = session->net.get();
  // Done after opening, because the code is built from the port in use. The hint stands for an
  // address that players can reach when the machine's own is another.
  if (net && !server_ip_hint.empty()) net->code = CoopNet::ip_to_code(server_ip_hint, net->port);
  // The server has no lobby: the game runs from the moment the room is open, and players join it
  // in progress.
  if (!session->in_game) session->start_game();
  return true;
}

void GameFlow::_apply_server_settings(CoopNet& net) const {
  int port = 0;
  // Each setting is applied on its own. One that is unset or malformed leaves the value the net
  // already had.
  if (env_port(ENV_PORT, &port)) net.settings.port = port;
  if (env_port(ENV_DISCOVERY_PORT, &port)) net.settings.discovery_port = port;
  if (const char* ip = env_text(ENV_BEACON_IP); ip && eng::NetAddress::is_dotted_ipv4(ip)) net.settings.beacon_ip = ip;
  if (const char* ip = env_text(ENV_BIND_IP); ip && eng::NetAddress::is_dotted_ipv4(ip)) net.settings.bind_ip = ip;
}

// The server's own climber stays hidden at the spawn and takes no part: no body meets it, no
// trigger hears it, it holds its place as a puppet and nothing ticks it. Ending a session frees
// the own climber's puppet state, so this follows every opening of the room.
void GameFlow::_retire_primary() {
  if (Climber* c = _climber.get()) {
    c->set_collision_layer(0);
    c->set_collision_mask(0);
    c->set_linear_velocity(Vector3(0.0f));
    c->set_angular_velocity(Vector3(0.0f));
    c->puppet = true;
    c->net_target = BASE_SPAWN;
    c->net_velocity = Vector3(0.0f);
  }
  if (PlayerRoot* p = _player.get()) p->set_process_mode(ProcessMode::DISABLED);
}

void GameFlow::_quit_with(int code) {
  if (!is_inside_tree()) return;
  if (auto* loop = tree()->service<eng::MainLoop>()) loop->quit(code);
}

void GameFlow::_step_server(double dt) {
  CoopSession* session = _coop.get();
  // -1 means the idle clock is not running. Outside a server this is the whole of the step.
  if (!server_mode || !session || _server_failed) {
    server_idle = -1.0;
    return;
  }
  // A room whose transport is gone, however it went, is opened again: only clients hear `ended`.
  if (session->kind == CoopSession::Kind::HOST) {
    const CoopNet* net = session->net.get();
    if (!net || !net->is_host() || !net->transport()) {
      _server_net_ended("комната закрылась");
      if (_server_failed) return;
    }
  }
  if (!session->in_game) {
    server_idle = -1.0;
    return;
  }
  const Team* team = session->team.get();
  const bool done = team && team->finale_done;
  // The reset needs both a finished finale and an empty room. Anyone present stops the clock, so
  // after they leave the full SERVER_IDLE_RESET is waited again.
  if (!done || session->count() > 0) {
    server_idle = -1.0;
    return;
  }
  // Started from 0 and not from -1, which would add a second to the wait.
  if (server_idle < 0.0) server_idle = 0.0;
  server_idle += dt;
  if (server_idle >= SERVER_IDLE_RESET) {
    server_idle = -1.0;
    _reset_server_run();
  }
}

void GameFlow::_reset_server_run() {
  _new_climb_on_save();
  summit_reached = false;
  celebrating = false;
  CoopSession* session = _coop.get();
  // The room stays open through this: only the run is reset, and start_game then begins the next
  // one in the same session.
  if (session && session->in_game) session->reset_run_for_next_group();
  if (session) session->start_game();
  say_out("ТЕЗ-0 сервер: бег завершён, мир сброшен — жду следующую группу");
}

void GameFlow::_server_net_ended(const std::string& reason) {
  if (_server_failed) return;
  say_out(eng::fmt("ТЕЗ-0 сервер: сеть завершилась (%s) — перезапуск комнаты", reason));
  if (CoopSession* session = _coop.get()) session->end();
  _lock_interface(false);
  // The old session is ended first, then the room opens again, which also retires the server's
  // climber anew. If that fails, the server quits instead of trying once more.
  _open_server_room(true);
}

void GameFlow::quit_game() {
  // Saved here directly, so the climb is kept even when no main loop is there to announce the
  // quit.
  SaveGame::save();
  if (is_inside_tree())
    if (auto* loop = tree()->service<eng::MainLoop>()) loop->quit(0);
}

}  // namespace tez
