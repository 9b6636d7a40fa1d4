// The game's spine ("Game"): decides at start whether this is the game itself, loads the save,
// builds the menu scene by the base campfire (a seated hero, the lobby's seats and dolls, the
// menu camera with its three shots), and switches between the title menu, play and the pause
// menu. It starts new climbs, continues and travels between lit camps, counts the run time
// and autosaves, rewards summits and full collections, celebrates the summit, and saves when
// the game is closed, paused, loses focus or quits. It keeps running while the game is paused.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/i_save_listener.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node.h"
#include "coop/coop_net.h"
#include "game/i_coop_flow.h"
#include "game/i_game_flow.h"
#include "game/i_race_restart.h"
#include "game/i_team_finale.h"
#include "player/input/climb_input_frame.h"
#include "ui/i_coop_menu_flow.h"
#include "ui/i_menu_flow.h"

namespace eng {
class AudioPlayer;
class Camera3D;
class Node3D;
}  // namespace eng

namespace tez {

class Campfire;
class Climber;
class CoopNet;
class CoopSession;
class HeroDoll;
class LevelBuilder;
class MainMenu;
class PlayerRoot;

class GameFlow : public eng::Node,
                 public IGameFlow,
                 public IMenuFlow,
                 public ICoopMenuFlow,
                 public ICoopFlow,
                 public ISaveListener,
                 public ITeamFinale,
                 public IRaceRestart {
 public:
  enum class Mode { MENU, PLAY, PAUSED };

  // Where a climber stands at the base camp, facing the mountain (yaw 0); also the spawn
  // wherever no base campfire exists.
  static constexpr eng::Vector3 BASE_SPAWN{0.0f, 0.7f, 20.0f};
  static constexpr std::string_view BASE_TITLE = "Базовый лагерь";
  // Where the menu scene pretends the base campfire stands when there is none.
  static constexpr eng::Vector3 NO_FIRE{5.5f, 0.0f, 17.0f};
  // Seconds the summit celebration lasts.
  static constexpr double SUMMIT_SHOW = 14.0;
  // The three menu shots (camp, mountain, summit), their lengths and the closing flash.
  static constexpr std::array<double, 3> SHOT_TIMES = {11.0, 24.0, 10.0};
  static constexpr double SHOT_FLASH = 0.45;
  static constexpr float MENU_FOV = 50.0f;
  static constexpr float MENU_NEAR = 0.05f;
  static constexpr float MENU_FAR = 2500.0f;
  // Seconds of play between autosaves.
  static constexpr double AUTOSAVE_EVERY = 30.0;
  // Music volumes (dB) and how fast it moves toward them (dB per second).
  static constexpr float MUSIC_MENU = -11.0f;
  static constexpr float MUSIC_PAUSE = -16.0f;
  static constexpr float MUSIC_SILENT = -80.0f;
  static constexpr float MUSIC_FALL = 25.0f;
  static constexpr float MUSIC_RISE = 12.0f;
  // The seed of the celebration's effects.
  static constexpr std::uint64_t FX_SEED = 777;
  // The camera's pitch after a warp (degrees).
  static constexpr float WARP_PITCH_DEG = -12.0f;
  static constexpr std::string_view SUMMIT_PREFIX = "Вершина";
  static constexpr std::string_view SUMMIT_REASON = "Награда за вершину";
  static constexpr std::string_view CAMPS_REASON = "Все 6 костров разожжены!";
  static constexpr std::string_view FINDS_REASON = "Все 16 тайников найдены!";
  static constexpr std::string_view RACE_TOAST = "В гонке к кострам не переносятся — только своими руками!";
  // Seconds the co-op start toasts and a late gamepad's welcome show.
  static constexpr float COOP_TOAST_SECONDS = 3.5f;
  static constexpr float PAD_JOIN_SECONDS = 2.5f;

  // --- the dedicated server ------------------------------------------------------------------------
  // The room's name in its beacon.
  static constexpr std::string_view SERVER_ROOM = "ТЕЗ-0 · Онлайн";
  // Seconds an empty room waits after a group's finale before the world is reset.
  static constexpr double SERVER_IDLE_RESET = 15.0;
  // Where the server's room is opened and announced, for tests and unusual hosts: the first game
  // port, the beacon's port, where the beacon goes and the address bound.
  static constexpr const char* ENV_PORT = "TEZ_COOP_PORT";
  static constexpr const char* ENV_DISCOVERY_PORT = "TEZ_COOP_DISCOVERY_PORT";
  static constexpr const char* ENV_BEACON_IP = "TEZ_COOP_BEACON_IP";
  static constexpr const char* ENV_BIND_IP = "TEZ_COOP_BIND_IP";
  // This process runs as the dedicated server (known before the flow enters the tree: its
  // progress then lives in memory only) and the address its room code is made from.
  static inline bool server_mode = false;
  static inline std::string server_ip_hint;

  // One frame of a menu shot: the camera's position, what it looks at, and the framing shift
  // (how many half-widths right of the centre the subject sits).
  struct Shot {
    eng::Vector3 position{0.0f};
    eng::Vector3 look{0.0f};
    float k = 0.0f;
  };

  explicit GameFlow(std::string name = "Game");
  ~GameFlow() override;

  // The live game flow, or nullptr.
  static GameFlow* get_active();
  // A live game flow in a real run: the pause menu and camp travel exist.
  static bool menu_is_available();

  // --- modes ------------------------------------------------------------------------------------
  void open_main_menu() override;
  // Refused outside a real run, outside play, without a menu or during the summit view.
  void open_pause_menu(std::string_view screen = "main") override;
  void resume() override;
  void start_new() override;
  void continue_last() override;
  void travel_to(std::string_view camp_id) override;
  void quit_game() override;
  void celebrate();
  void on_summit();

  // --- the co-op finale -------------------------------------------------------------------------
  // Fireworks start this far out from the summit centre, and rise this high (m).
  static constexpr float FINALE_RING = 6.0f;
  static constexpr float FINALE_RISE_MIN = 12.0f;
  static constexpr float FINALE_RISE_MAX = 18.0f;
  // ITeamFinale: the celebration, six fireworks round the summit, then the team overlay's cards.
  void team_finale(const TeamSummary& summary) override;
  // IRaceRestart
  void restart_race() override;

  // --- camps --------------------------------------------------------------------------------------
  std::vector<Campfire*> fires() const override;
  Campfire* find_fire(std::string_view camp_id) const override;

  // IGameFlow
  bool menu_available() const override { return real_run; }
  void open_camps_menu(std::string_view camp_id) override;
  // ISaveListener: collection rewards and the hard-run flag.
  void on_save_changed(std::string_view what) override;

  // --- co-op from the menu ---------------------------------------------------------------------
  CoopNet::Error coop_host() override;
  CoopNet::Error coop_join(std::string_view text) override;
  CoopNet::Error coop_join_room(std::string_view ip, int port) override;
  void coop_local() override;
  void coop_leave_lobby() override;
  void coop_start() override;
  // ICoopFlow: the host's start reached this client.
  void coop_client_started() override;
  // The lobby's staging: its camera circling the base fire and one seated doll per place.
  void set_lobby_view(bool on);
  bool lobby_view() const { return _lobby_view; }
  // The lobby camera t seconds after the staging began, for the fire at fire.
  static Shot lobby_shot(double t, const eng::Vector3& fire);

  // What a paused player's climber is fed in a networked game: the last frame's grips, look,
  // tuck and difficulty flags, no motion, pull, presses or emote, at that tick.
  static ClimbInputFrame hold_frame(const ClimbInputFrame& last, std::int64_t tick);

  // --- the menu camera -----------------------------------------------------------------------------
  // Shot index (0..2) at t seconds, for the fire at fire and the seat at seat.
  static Shot menu_shot(int index, double t, const eng::Vector3& fire, const eng::Vector3& seat);
  // The look point moved so the subject sits k half-widths right of the centre.
  static eng::Vector3 framed_look(const eng::Vector3& position, const eng::Vector3& look, float k, float fov_deg,
                                  float aspect);
  // The menu scene's campfire position and the seat beside it.
  eng::Vector3 menu_fire() const;
  static eng::Vector3 seat_for(const eng::Vector3& fire);

  // --- state (read by tests and the overlay) ------------------------------------------------------
  Mode mode = Mode::PLAY;
  bool real_run = false;
  bool celebrating = false;
  bool summit_reached = false;
  int shot = 0;
  double shot_time = 0.0;
  bool shot_flash = false;
  double celebration_time = 0.0;
  double firework_countdown = 0.0;
  double autosave_time = 0.0;
  float music_target = MUSIC_SILENT;
  double lobby_time = 0.0;
  // Seconds the server's room has been empty since its group's finale; -1 while off.
  double server_idle = -1.0;
  bool is_set_up() const { return _set_up; }

  LevelBuilder* world() const;
  PlayerRoot* player() const;
  Climber* climber() const;
  MainMenu* menu() const;
  // The co-op session, made at set-up in a real run.
  CoopSession* coop() const;
  HeroDoll* doll() const;
  eng::Camera3D* menu_camera() const;
  eng::AudioPlayer* music() const;
  std::vector<HeroDoll*> lobby_dolls() const;
  const std::array<eng::Vector3, 4>& lobby_seats() const { return _lobby_seats; }

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _exit_tree() override;
  void _process(double dt) override;
  void _physics_process(double dt) override;
  bool _unhandled_input(const eng::InputEvent& event) override;

 private:
  void _setup();
  // The dedicated server: its start, each frame, the reset between groups, the room reopened.
  void _start_server();
  void _step_server(double dt);
  void _reset_server_run();
  void _server_net_ended(const std::string& reason);
  // Opens the room, hooks it and starts the game; false (the error line written, the process
  // quitting with 1) when no port could be had.
  bool _open_server_room(bool again);
  void _apply_server_settings(CoopNet& net) const;
  void _retire_primary();
  void _quit_with(int code);
  // A new climb on the save and the campfires: nothing lit but the base camp.
  void _new_climb_on_save();
  void _connect_system();
  void _build_menu_scene();
  // The lobby's seated dolls follow the roster on every change of the co-op session.
  void _refresh_lobby_dolls();
  void _place_menu_camera(double dt);
  // The network layer's end, status and room events, hooked once per layer object.
  void _hook_net();
  void _on_net_ended(const std::string& reason);
  // After a begin of the session: on OK the layer hooked and the lobby staged; err unchanged.
  CoopNet::Error _entered(CoopNet::Error err);
  // A free gamepad's A during a local climb joins it (the event goes on).
  bool _pad_join(const eng::InputEvent& event);
  // A networked co-op game: the session is a host or a client.
  bool _networked() const;
  void _leave_menu();
  void _lock_interface(bool on);
  void _through_fade(std::function<void()> action);
  void _warp(const eng::Vector3& position, float yaw, const std::string& title);
  void _on_checkpoint(const std::string& title);
  void _announce(const std::string& item_id, std::string_view reason);
  void _toast(const std::string& text, float seconds);
  void _pause_key();
  void _save_now();
  void _step_celebration(double dt);
  void _step_music(double dt);
  eng::Vector3 _summit_centre() const;

  bool _set_up = false;
  eng::Handle<LevelBuilder> _world;
  eng::Handle<PlayerRoot> _player;
  eng::Handle<Climber> _climber;
  eng::Handle<eng::Node> _hud;
  eng::Handle<MainMenu> _menu;
  eng::Handle<CoopSession> _coop;
  eng::Handle<CoopNet> _hooked_net;
  bool _server_failed = false;
  eng::Handle<eng::Node3D> _menu_scene;
  eng::Handle<HeroDoll> _doll;
  eng::Handle<eng::Camera3D> _menu_cam;
  eng::Handle<eng::AudioPlayer> _music;
  std::array<eng::Handle<HeroDoll>, 4> _lobby_dolls;
  std::array<eng::Vector3, 4> _lobby_seats{};
  eng::Pcg32 _rng{FX_SEED};
  bool _lobby_view = false;
};

}  // namespace tez
