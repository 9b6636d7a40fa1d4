// The game's one effects node: dust puffs, flying bits (splinters and confetti), glowing
// sparks (with fireworks built from them) and footprints, plus camera shake and handheld
// vibration. It sits once in the main scene at the world origin without rotation or scale (its
// effect transforms are world transforms); no code creates it, and callers reach it through
// `of` and skip their effects when it is absent.
//
// Each kind lives in a fixed ring of slots drawn as one instanced mesh with per-instance
// colour and fixed world-sized bounds. A spawn takes the slot under the pool's cursor whether
// or not it is still alive, so once a pool is full every new element replaces the oldest one.
// Everything moves by a few lines of physics each rendered frame (a frame counts at most
// 0.1 s); nothing collides.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/i_juice.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/render/aabb.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class Juice : public eng::Node3D, public IJuice {
 public:
  static constexpr std::string_view GROUP = "juice";
  // Slots of each pool.
  static constexpr int PUFFS = 72;
  static constexpr int BITS = 260;
  static constexpr int SPARKS = 1000;
  static constexpr int PRINTS = 180;
  // Seconds a footprint lasts; it shrinks over the last PRINT_FADE of them.
  static constexpr float PRINT_LIFE = 40.0f;
  static constexpr float PRINT_FADE = 4.0f;
  // A frame moves effects by at most this many seconds.
  static constexpr float FRAME_CAP = 0.1f;
  // Fixed culling box of every pool, the whole world: minimum corner and size (m).
  static constexpr eng::Vector3 BIG_AABB_POSITION{-400.0f, -60.0f, -500.0f};
  static constexpr eng::Vector3 BIG_AABB_SIZE{800.0f, 520.0f, 900.0f};
  // Where a free slot is parked, at this uniform scale.
  static constexpr eng::Vector3 HIDDEN_POSITION{0.0f, -500.0f, 0.0f};
  static constexpr float HIDDEN_SCALE = 0.0001f;
  static constexpr std::uint64_t SEED = 4242;
  // The flash light's range (m), its energy at a burst and its fade per second.
  static constexpr float FLASH_RANGE = 26.0f;
  static constexpr float FLASH_ENERGY = 4.0f;
  static constexpr float FLASH_FADE = 5.0f;
  static constexpr eng::Color PRINT_COLOR{0.66f, 0.74f, 0.9f, 1.0f};
  static const std::array<eng::Color, 6> CONFETTI_COLORS;

  // What every slot holds; life <= 0 is a free slot.
  struct Slot {
    float life = 0.0f;      // seconds left
    float max_life = 0.0f;  // seconds at spawn
    eng::Vector3 position{0.0f};
    eng::Vector3 velocity{0.0f};
  };
  struct Puff : Slot {
    float size = 0.0f;  // m; drawn up to about four times this across
    eng::Color color;
  };
  struct Bit : Slot {
    eng::Vector3 box{0.0f};  // m
    float gravity = 0.0f;    // m/s²
    float drag = 0.0f;       // 1/s; above 1 also flutters (confetti)
    eng::Basis orientation;
    eng::Vector3 spin_axis{0.0f, 1.0f, 0.0f};  // a fixed world direction, unit
    float spin_rate = 0.0f;                    // rad/s
  };
  struct Spark : Slot {
    float size = 0.0f;  // m, radius at full size
    float gravity = 0.0f;
    eng::Color color;
  };
  struct Print : Slot {
    eng::Transform3D transform;  // full-size world transform
  };
  // A firework rocket in flight.
  struct Rocket {
    eng::Vector3 position{0.0f};
    eng::Vector3 velocity{0.0f};
    float fuse = 0.0f;  // seconds until it bursts
    eng::Color color;
  };

  explicit Juice(std::string name = "Juice");
  ~Juice() override;

  // The effects node of ref's scene tree, or none (no node, or ref absent or outside a tree).
  static Juice* of(const eng::Node* ref);

  // count puffs; size in m, spread and rise in m/s.
  void dust(const eng::Vector3& at, int count, const eng::Color& color, float size = 0.06f, float spread = 0.5f,
            float rise = 0.35f) override;
  // count spinning chips thrown out with the power factor, plus dir (m/s).
  void splinters(const eng::Vector3& at, int count, const eng::Color& color, float power = 1.0f,
                 const eng::Vector3& dir = eng::Vector3(0.0f)) override;
  // count fluttering paper bits in the six confetti colours; spread and up in m/s.
  void confetti(const eng::Vector3& at, int count, float spread = 2.0f, float up = 5.0f);
  // count sparks; speed and up in m/s, gravity m/s² (negative rises), size m, life s.
  void sparks(const eng::Vector3& at, int count, const eng::Color& color, float speed = 2.5f, float gravity = 1.5f,
              float size = 0.05f, float life = 1.0f, float up = 0.0f);
  // One rocket that bursts height metres above from; without a colour, a random hue.
  void firework(const eng::Vector3& from, float height = 14.0f, std::optional<eng::Color> color = std::nullopt);
  // One footprint on a surface of that normal, walking along heading; side +1 right, -1 left.
  void footprint(const eng::Vector3& at, const eng::Vector3& normal, const eng::Vector3& heading, float side);
  // Trauma (0..1) to every camera rig that takes it; and buzz(buzz_ms) when buzz_ms > 0.
  void shake(float amount, int buzz_ms = 0) override;
  // Handheld vibration for ms milliseconds, only in touch mode on a mobile device.
  void buzz(int ms);

  // --- inspection (tests, debug overlays) ----------------------------------------------------
  const std::vector<Puff>& puffs() const { return _puffs; }
  const std::vector<Bit>& bits() const { return _bits; }
  const std::vector<Spark>& spark_slots() const { return _sparks; }
  const std::vector<Print>& prints() const { return _prints; }
  const std::vector<Rocket>& rockets() const { return _rockets; }
  // The next slot each pool will use.
  int puff_cursor() const { return _puff_cursor; }
  int bit_cursor() const { return _bit_cursor; }
  int spark_cursor() const { return _spark_cursor; }
  int print_cursor() const { return _print_cursor; }
  // The instanced meshes (nullptr before ready).
  const eng::MultiMesh* puff_mesh() const { return _puff_mm.get(); }
  const eng::MultiMesh* bit_mesh() const { return _bit_mm.get(); }
  const eng::MultiMesh* spark_mesh() const { return _spark_mm.get(); }
  const eng::MultiMesh* print_mesh() const { return _print_mm.get(); }
  eng::OmniLight3D* flash_light() const { return _flash.get(); }
  float flash_energy() const { return _flash_energy; }
  // Seconds of effect time so far (frame times capped).
  double effect_time() const { return _time; }
  static eng::AABB big_aabb() { return {BIG_AABB_POSITION, BIG_AABB_SIZE}; }
  static eng::Transform3D hidden_transform();

 protected:
  void _ready() override;
  void _exit_tree() override;
  void _process(double dt) override;

 private:
  static int _take(int& cursor, int slots);
  void _spark(const eng::Vector3& at, const eng::Vector3& velocity, float size, float life, float gravity,
              const eng::Color& color);
  void _bit(const eng::Vector3& at, const eng::Vector3& velocity, const eng::Vector3& box, float life, float gravity,
            float drag, const eng::Color& color);
  void _burst(const Rocket& rocket);
  eng::Vector3 _random_direction(float y_lo, float y_hi);
  void _update(float dt);

  eng::Pcg32 _rng;
  std::vector<Puff> _puffs;
  std::vector<Bit> _bits;
  std::vector<Spark> _sparks;
  std::vector<Print> _prints;
  std::vector<Rocket> _rockets;
  int _puff_cursor = 0;
  int _bit_cursor = 0;
  int _spark_cursor = 0;
  int _print_cursor = 0;
  std::shared_ptr<eng::MultiMesh> _puff_mm;
  std::shared_ptr<eng::MultiMesh> _bit_mm;
  std::shared_ptr<eng::MultiMesh> _spark_mm;
  std::shared_ptr<eng::MultiMesh> _print_mm;
  eng::Handle<eng::OmniLight3D> _flash;
  float _flash_energy = 0.0f;
  double _time = 0.0;
};

}  // namespace tez
