// A climber's physical feedback through the shared effects node: dust where a hand grips,
// where the feet push off a jump and where a hard landing hits, camera shakes for dynos, wall
// kicks, knocks, slips, rope catches and landings, and footprints in the snow. Also the dust
// colour of a height and wetness that other parts of the game use for their own dust.
#pragma once

#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node.h"

namespace tez {

class Climber;

class ClimberJuice : public eng::Node {
 public:
  // Snow line of the dust colours and the lowest height of footprints (m).
  static constexpr float SNOW_Y = 100.0f;
  // Ice line of the dust colours (m).
  static constexpr float ICE_Y = 147.0f;
  // The first height-zone bound of the route (m): mine-belt dust above it.
  static constexpr float MINE_Y = 41.0f;
  // Horizontal ground distance between footprints (m).
  static constexpr float STEP = 0.42f;
  // A ground move longer than this in one tick is a teleport (m).
  static constexpr float TELEPORT_STEP = 3.0f;
  static constexpr eng::Color C_DUST_FOOT{0.86f, 0.74f, 0.6f};
  static constexpr eng::Color C_DUST_MINE{0.7f, 0.64f, 0.6f};
  static constexpr eng::Color C_SNOW{0.96f, 0.98f, 1.0f};
  static constexpr eng::Color C_ICE{0.8f, 0.92f, 1.0f};
  // Spray from wet holds.
  static constexpr eng::Color C_WATER{0.6f, 0.85f, 1.0f};

  explicit ClimberJuice(std::string name = "Juice");

  // The climber served; set before the node enters the scene. None: inert.
  eng::Handle<Climber> climber;

  // Dust of a height (m) and wetness (0..1); comparisons are strict.
  static eng::Color dust_color(float height, float wetness = 0.0f);

  // One physics tick's work (the node's fixed-rate update runs it).
  void tick();

  // --- inspection -----------------------------------------------------------------------------
  // Side of the last footprint (+1 right, -1 left); starts +1 and flips before each print.
  float next_side() const { return _side; }
  float step_distance() const { return _step_acc; }
  bool rope_connected() const { return _rope_connected; }

 protected:
  void _ready() override;
  void _physics_process(double dt) override;

 private:
  void _connect_climber(Climber& c);
  void _on_gripped(int side, const eng::Vector3& point);
  void _on_jumped(int kind);
  void _on_caught(float fall);
  void _footprints(const Climber& c);

  bool _was_grounded = true;
  float _prev_vy = 0.0f;
  float _step_acc = 0.0f;
  float _side = 1.0f;
  std::optional<eng::Vector3> _last_foot;
  bool _rope_connected = false;
  eng::Pcg32 _rng{99};
};

}  // namespace tez
