// The team's emotes on every peer: ping markers, speech bubbles, sounds and gestures of the
// members' quick signals. A child of the team, named "Emotes".
//
// A ping leaves a marker at the pinged spot: a dot, a ring that widens every 1.1 s, a beam of
// light and the sender's name, all in the sender's colour and drawn over everything; it lives
// 6 s (fading over the last second) or until the same climber pings again. Every emote shows
// a bubble over its sender for 2.6 s; a call for help is larger and shakes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node.h"
#include "player/input/climb_input_frame.h"

namespace eng {
class Label3D;
class Node3D;
class Tween;
}  // namespace eng

namespace tez {

class Climber;
class Team;

class Emotes : public eng::Node {
 public:
  // The kinds, as the input frame and the wire carry them.
  static constexpr int NONE = ClimbInputFrame::EMOTE_NONE;
  static constexpr int PING = ClimbInputFrame::EMOTE_PING;
  static constexpr int WAVE = ClimbInputFrame::EMOTE_WAVE;
  static constexpr int HELP = ClimbInputFrame::EMOTE_HELP;
  static constexpr int SMART = ClimbInputFrame::EMOTE_SMART;
  // Labels of PING, WAVE and HELP (index = kind - 1) for the emote wheel and buttons.
  static constexpr std::array<std::string_view, 3> LABELS{"Метка «Сюда!»", "Помахать", "«Держи меня!»"};
  // Seconds a ping marker and a speech bubble live.
  static constexpr float PING_TIME = 6.0f;
  static constexpr float BUBBLE_TIME = 2.6f;
  // The ring widens once per this many seconds.
  static constexpr float RING_PERIOD = 1.1f;
  // A bubble's height over its climber's origin (m) and its grow time (s).
  static constexpr float BUBBLE_HEIGHT = 1.42f;
  static constexpr float BUBBLE_GROW = 0.18f;
  // Seed of the voices' pitch.
  static constexpr std::uint64_t SEED = 271828;

  explicit Emotes(std::string name = "Emotes");
  ~Emotes() override;

  // The team that made this node.
  eng::Handle<Team> team;

  // The kind's label; "Сигнал" for SMART and any kind without one.
  static std::string label_of(int kind);
  // Plays one emote of a member: PING, WAVE or HELP; any other kind does nothing.
  void on_emote(int kind, const eng::Vector3& point, Climber* climber);

  // --- inspection ----------------------------------------------------------------------------
  // The slot's ping marker, or none.
  eng::Node3D* marker(int slot) const;
  // The climber's speech bubble (made on its first emote), or none.
  eng::Label3D* bubble_of(const Climber* climber) const;

 protected:
  void _process(double dt) override;

 private:
  struct Bubble {
    eng::Handle<Climber> climber;
    eng::Handle<eng::Label3D> label;
    std::shared_ptr<eng::Tween> grow;
  };

  void _place_marker(int slot, const eng::Vector3& point, const eng::Color& color, const std::string& name);
  void _drop_marker(int slot);
  void _show_bubble(Climber& climber, std::string_view text, const eng::Color& color, bool loud = false);
  void _update_markers(float dt);
  void _update_bubbles(float dt);

  std::array<eng::Handle<eng::Node3D>, 4> _markers;
  std::vector<Bubble> _bubbles;
  eng::Pcg32 _rng;
};

}  // namespace tez
