// Who climbs together and how: the kind of co-op in force (none, one screen, network host or
// client; the dedicated server is a host without a player of its own), the four places of the
// roster, the player's co-op preferences ("coop.cfg"), and what opens, starts, feeds and ends
// a co-op climb: the extra climbers spawned side by side at a camp, warps of the whole group,
// what a client adopts from its host, and the tear-down that leaves solo play as it was.
//
// The game flow makes one session and drives it; the session makes the network layer, the
// climbing team and the extra players. It is the active session while it is in the scene tree,
// keeps running while the game is paused and listens to save changes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coop/coop_net.h"
#include "core/i_save_listener.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/input/input_map.h"
#include "engine/scene/node.h"

namespace tez {

class Campfire;
class Climber;
class PlayerRoot;
class Team;

class CoopSession : public eng::Node, public ISaveListener {
 public:
  enum class Kind { SOLO, LOCAL, HOST, CLIENT };

  // Places of the roster.
  static constexpr int MAX = 4;
  // The name of a place whose player typed none.
  static constexpr std::array<std::string_view, MAX> PAD_NAMES{"Игрок 1", "Игрок 2", "Игрок 3", "Игрок 4"};
  // Code points a shown name keeps.
  static constexpr std::size_t NAME_LENGTH = 16;
  static constexpr std::string_view PREFS_FILE = "coop.cfg";
  static constexpr std::string_view PREFS_SECTION = "coop";
  // Players at a camp stand this far apart, side by side across its facing (m).
  static constexpr float SPACING = 0.9f;
  // Seconds the toast of a late joiner shows.
  static constexpr float JOIN_TOAST_SECONDS = 3.0f;

  // What a gamepad player wears: six presets over the six outfit slots, worn whether or not
  // the items are unlocked in the save.
  struct PadOutfit {
    std::string_view hat, jacket, pack, gloves, chalk, rope;
  };
  static constexpr int PAD_PRESETS = 6;
  static constexpr std::array<PadOutfit, PAD_PRESETS> PAD_OUTFITS{{
      {"hat_frog", "jacket_mint", "pack_turtle", "gloves_puffy", "chalk_std", "rope_gold"},
      {"hat_ushanka", "jacket_berry", "pack_barrel", "gloves_mitts", "chalk_big", "rope_std"},
      {"hat_miner", "jacket_sky", "pack_box", "gloves_sticky", "chalk_std", "rope_std"},
      {"hat_top", "jacket_violet", "pack_hiker", "gloves_mitts", "chalk_std", "rope_gold"},
      {"hat_panama", "jacket_night", "pack_rocket", "gloves_puffy", "chalk_big", "rope_std"},
      {"hat_viking", "jacket_gold", "pack_turtle", "gloves_sticky", "chalk_std", "rope_gold"},
  }};
  // A preset as an outfit record (slot -> item id); the first one for an index out of range.
  static eng::Dictionary pad_outfit(int preset);

  // Roster entries: "name", "outfit" (slot -> item id), "kind" ("kbd", "pad", "host" or
  // "net"), and on this machine only "device" (a gamepad) and "peer" (a network peer id).
  // An empty record is a free place.
  static constexpr std::string_view KIND_KBD = "kbd";
  static constexpr std::string_view KIND_PAD = "pad";
  static constexpr std::string_view KIND_HOST = "host";
  static constexpr std::string_view KIND_NET = "net";

  // Where a player of a place stands at a camp, and its facing.
  struct Spot {
    eng::Vector3 position{0.0f};
    float yaw = 0.0f;
  };

  explicit CoopSession(std::string name = "Coop");
  ~CoopSession() override;

  // --- class-wide ----------------------------------------------------------------------------
  // The live session, or none once it has left the scene.
  static CoopSession* get_active();
  // A live session of kind CLIENT; of kind HOST or CLIENT.
  static bool is_client();
  static bool is_net();
  // A typed or received name made fit to show: control characters become spaces, white space
  // is trimmed, "|" becomes "/", 16 code points of valid UTF-8 are kept; empty gives the
  // place's default name (slot clamped to 0..3).
  static std::string clean_name(std::string_view name, int slot);
  // All six slots of the catalog's default outfit, each replaced by the given item only when
  // the catalog knows it in that very slot.
  static eng::Dictionary clean_outfit(const eng::Dictionary& outfit);
  // "kbd", "pad", "host" or "net"; anything else reads "net".
  static std::string clean_kind(const eng::Variant& kind);

  // --- fields ------------------------------------------------------------------------------------
  Kind kind = Kind::SOLO;
  // The main scene: parent of the team, the extra players and the split view.
  eng::Handle<eng::Node> main;
  // This machine's own player (on the dedicated server a hidden one that takes no part).
  eng::Handle<PlayerRoot> primary;
  // The game flow, or none.
  eng::Handle<eng::Node> flow;
  eng::Handle<Team> team;
  // Made on first use and kept.
  eng::Handle<CoopNet> net;
  std::array<eng::Dictionary, MAX> roster;
  // The player of each place while spawned (the own place holds the primary during a climb).
  std::array<eng::Handle<PlayerRoot>, MAX> players;
  // 0 in local play and on a host, the host's choice on a client, -1 on the dedicated server.
  int local_slot = 0;
  bool server_mode = false;
  // The dedicated server's room name in its beacon.
  std::string room_label;
  // Climbers are tied into one team rope.
  bool rope_mode = false;
  std::string start_camp{"base"};
  // "coop" or "race".
  std::string game_mode{"coop"};
  // A co-op climb runs on this machine.
  bool in_game = false;
  // The split view while local play shows one.
  eng::Handle<eng::Node> split;
  // As typed; cleaned where it is used.
  std::string player_name;
  // The last room code or address joined by.
  std::string last_code;

  // Opening and ending, roster, outfit and settings changes.
  eng::Signal<> changed;
  // A co-op climb has begun on this machine.
  eng::Signal<> started;

  // --- queries -----------------------------------------------------------------------------------
  bool is_active() const { return kind != Kind::SOLO; }
  bool is_local() const { return kind == Kind::LOCAL; }
  bool is_filled(int slot) const;
  int count() const;
  // The lowest free place, or -1.
  int free_slot() const;
  // The entry's name; "Игрок N" (slot + 1) for a place out of range, free or unnamed.
  std::string roster_name(int slot) const;
  std::string my_name() const;
  // The live climber or player of a place; none out of range, unspawned or gone.
  Climber* climber_at(int slot) const;
  PlayerRoot* player_at(int slot) const;
  Climber* local_climber() const;
  // The first place whose climber is that node, else -1.
  int slot_of_node(const eng::Node* node) const;
  // What of a place travels to the peers: {} when free, else "name", "outfit" and "kind".
  eng::Dictionary public_entry(int slot) const;
  eng::Array public_roster() const;
  // The game description a host sends with the game start and to late joiners.
  eng::Dictionary game_info() const;
  Campfire* find_fire(std::string_view camp_id) const;
  // The place's spot at a campfire, or round the base spawn without one.
  static Spot spawn_spot(const Campfire* fire, int slot);

  // --- set-up ------------------------------------------------------------------------------------
  // Before the session enters the scene tree.
  void setup(eng::Node* main_scene, PlayerRoot* primary_player, eng::Node* game_flow);

  // --- opening and ending ------------------------------------------------------------------------
  // Each first ends what ran before. The network ones answer the layer's error, OK when open.
  void begin_local();
  CoopNet::Error begin_host();
  CoopNet::Error begin_server(std::string_view label = "");
  CoopNet::Error begin_client(std::string_view text);
  CoopNet::Error begin_client_address(std::string_view ip, int port);
  // Tears everything down: the own climber plays solo again, wearing its saved outfit.
  // The rope, mode, start camp, typed name and last code stay.
  void end();
  void leave() { end(); }
  CoopNet* _ensure_net();

  // --- running a climb ---------------------------------------------------------------------------
  Team* ensure_team();
  // The player of a place: "pad" (a gamepad player here), "remote" (a client's climber the host
  // simulates) or "puppet" (a climber a client poses from the host); with a position its
  // climber stands there facing yaw. None for a place out of range.
  PlayerRoot* spawn_member(int slot, std::string_view mode, std::optional<eng::Vector3> at = std::nullopt,
                           float yaw = 0.0f);
  // Frees the place's player (never the primary).
  void despawn(int slot);
  // On a host or in local play: the team, the extra players at the start camp, the rope, tags,
  // the warp there, a race's countdown and the clients told.
  void start_game();
  // The dedicated server between groups: every player and the team gone, the roster empty.
  void reset_run_for_next_group();
  // Every climber that is no puppet to its spot at the campfire (the base spawn without one).
  void warp_all(const Campfire* fire);
  // A client's warp request: refused in a race, for a place without climber, an unknown or an
  // unlit camp.
  void warp_slot_to_camp(int slot, std::string_view camp_id);
  // On a host: a client who joins a running climb, at the lit camp nearest the others.
  PlayerRoot* spawn_late(int slot);

  // --- roster ------------------------------------------------------------------------------------
  void set_slot(int slot, const eng::Dictionary& entry);
  void remove_slot(int slot);
  void set_outfit(int slot, const eng::Dictionary& outfit);

  // --- what a client adopts from its host ----------------------------------------------------------
  // False, adopting nothing, for a place outside 0..3: the layer then drops the connection.
  bool client_welcome(int slot, const eng::Array& roster, bool rope);
  void client_roster(const eng::Array& roster, bool rope, std::string_view camp, std::string_view mode = "coop");
  void client_start(const eng::Dictionary& info);
  // False, changing nothing, for a place outside 0..3 or a point that is not finite.
  bool client_spawn(int slot, const eng::Dictionary& entry, const eng::Vector3& at);
  void client_lit(const std::vector<std::string>& ids, int by_slot = -1);

  // --- settings ----------------------------------------------------------------------------------
  void set_rope(bool on);
  void set_game_mode(std::string_view mode);
  // Not checked: the start falls back to the base camp.
  void set_start_camp(std::string_view camp_id);
  // Written only while the save is persistent.
  void save_prefs() const;
  // Read once when the session is ready.
  void load_prefs();

  // --- local play: the keyboard player in place 0, a gamepad in each further place ----------
  // The gamepad's place: its place already, else the lowest free one, dressed in the preset
  // (place - 1) mod 6 and spawned at once during a climb; -1 outside local play or when full.
  int local_join(int device);
  // The place of the gamepad's entry, or -1.
  int pad_slot(int device) const;
  // The gamepad's player leaves (never the keyboard player's place 0).
  void local_leave(int device);
  // The gamepad's player puts on the next preset.
  void local_cycle_outfit(int device);
  // The preset a gamepad's place wears (0 when none was chosen).
  int pad_preset(int slot) const;
  // The split view made again from the players present, in place order (local climbs only).
  void _rebuild_split();
  // The gamepad events taken out of the shared input actions, and put back (once each).
  void _strip_joy();
  void _restore_joy();
  // What the strip took out, per action; empty when nothing is taken out.
  const eng::InputMap::Backup& joy_backup() const { return _joy_backup; }
  // A gamepad player who joins a running climb, at the lit camp nearest the keyboard player.
  PlayerRoot* _spawn_local_late(int slot);

  // ISaveListener: a change of the own outfit reaches the roster and the peers.
  void on_save_changed(std::string_view what) override;

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _exit_tree() override;

 private:
  bool _is_race() const;
  // This machine's own entry: the cleaned typed name and the equipped outfit.
  eng::Dictionary _own_entry(std::string_view own_kind) const;
  // The roster entry a peer's record stands for, cleaned.
  static eng::Dictionary _clean_entry(const eng::Dictionary& entry, int slot);
  void _say(const std::string& text, float seconds);
  void _hook(Climber* climber);
  Campfire* _start_fire();
  eng::InputMap* _input_map() const;
  void _tell_hud_split(bool on);

  eng::InputMap::Backup _joy_backup;
  // The preset index each gamepad place wears; -1 for none chosen.
  std::array<int, MAX> _pad_preset{-1, -1, -1, -1};
};

}  // namespace tez
