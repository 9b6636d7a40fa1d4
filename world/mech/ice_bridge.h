// A footbridge of ice slabs. Each slab is a moving floor of its own that climbers stand on.
// A slab stood on even for one tick starts to crack and shatters a fraction of a second later
// whether or not the climber stays (sooner under a crowd, later in easy mode, sooner in hard
// mode): it falls away as two loose halves and grows back after a few seconds. The slabs are
// icy ground.
//
// The bridge's own frame (this node): it starts at the origin and runs along -x, the walking
// surface at y = 0, its width along z. Slab i (tag i) has its top centre at
// (-(i + 0.5) slab_length, 0, 0). The crack marks and icicles come from a generator seeded by
// the bridge's world position, so every peer draws the same ones.
//
// Network state: [phase₀, timer₀, phase₁, timer₁, ...], two values per slab; a client
// reconciles each slab's phase with the host's (see net_apply).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/pcg32.h"
#include "world/mech/mech_body.h"
#include "world/mech/mechanism.h"

namespace tez {

class IceBridge : public Mechanism {
 public:
  // Values travel over the network.
  enum Phase : int { IDLE = 0, CRACKING = 1, BROKEN = 2, REGROW = 3 };
  static constexpr int PHASE_COUNT = 4;

  static constexpr eng::Color C_ICE{0.74f, 0.9f, 1.0f, 1.0f};
  static constexpr eng::Color C_ICE_DEEP{0.5f, 0.76f, 0.95f, 1.0f};
  static constexpr eng::Color C_CRACK{0.2f, 0.36f, 0.6f, 1.0f};
  static constexpr int MARKS = 4;
  static constexpr int ICICLES = 2;
  // Crack rates of a slab begun by an assisted (easy) or a hard-mode climber; 1 otherwise.
  static constexpr float ASSIST_RATE = 0.6f;
  static constexpr float HARD_RATE = 1.25f;
  // Seconds a regrowing slab takes from 5 % to full size; the smallest regrowth scale.
  static constexpr float REGROW_TIME = 0.5f;
  static constexpr float REGROW_MIN_SCALE = 0.05f;
  // Most slabs a bridge is built with.
  static constexpr int MAX_SLABS = 64;

  explicit IceBridge(std::string name = "IceBridge");
  ~IceBridge() override;

  // --- configuration (set before entering the scene) ------------------------------------
  int slabs = 6;
  // Pitch of the slabs along the bridge, width of the bridge, slab thickness (m).
  float slab_length = 1.3f;
  float slab_width = 1.25f;
  float thickness = 0.24f;
  // Gap between neighbours (m): a slab is slab_length - gap long.
  float gap = 0.03f;
  // Cracking time before a slab shatters (s), at crack rate 1 with one climber.
  float break_time = 0.85f;
  // Seconds a shattered slab stays away.
  float regrow_time = 5.5f;

  // The bridge's length (m): slabs · slab_length.
  float length() const;
  // Centre of slab i's top face, in the bridge's frame.
  eng::Vector3 slab_top(int i) const;
  // The seed of the marks' generator for a bridge at that world position: the whole part of
  // |x|·53 + |z|·29 + y·11, through a signed 64-bit integer (a negative sum wraps; a
  // non-finite or out-of-range sum gives 0).
  static std::uint64_t seed_for(const eng::Vector3& world_position);

  // --- per-slab state (none or defaults for a slab number out of range) ------------------
  int slab_count() const { return static_cast<int>(_slabs.size()); }
  Phase phase(int i) const;
  // Time in the phase (s; scaled by crack rate and crowd while cracking).
  float timer(int i) const;
  // The crack rate of the running cycle (1, ASSIST_RATE or HARD_RATE).
  float crack_rate(int i) const;
  // Crack marks shown (0..4).
  int marks_shown(int i) const;
  MechBody* body(int i) const;
  // The slab's mesh (jittered while cracking) and the node scaled while it regrows.
  eng::MeshInstance3D* mesh(int i) const;
  eng::Node3D* visual(int i) const;
  // Crack mark j (0..3) of slab i, in built order.
  eng::MeshInstance3D* mark(int i, int j) const;
  // Icicle j (0..1) under slab i.
  eng::MeshInstance3D* icicle(int i, int j) const;
  // Whether the cracking message is up (cleared after a tick with no slab cracking).
  bool message_shown() const { return _said; }

  // Shatters slab i now, with all its effects (also what a host's broken slab does here).
  void shatter(int i);

  // INetState: two values per slab. Arrays shorter than 2·slabs or with non-finite values are
  // ignored. Per slab, host phase p against ours: p BROKEN/REGROW while ours is IDLE/CRACKING:
  // shatter here; else p CRACKING while IDLE: crack at rate 1 (no sound, no message); else p
  // IDLE while CRACKING: cracking cancelled; then when p equals our phase, take the host's
  // timer.
  std::string_view net_type() const override { return "ice_bridge"; }
  std::vector<float> net_state() const override;
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  struct Slab {
    Phase phase = IDLE;
    float timer = 0.0f;
    float rate = 1.0f;
    int marks_shown = 0;
    eng::Handle<MechBody> body;
    eng::Handle<eng::Node3D> visual;
    eng::Handle<eng::MeshInstance3D> mesh;
    std::array<eng::Handle<eng::MeshInstance3D>, MARKS> marks;
    std::array<eng::Handle<eng::MeshInstance3D>, ICICLES> icicles;
  };

  const Slab* _slab(int i) const;
  void _build_slab(int i, eng::Pcg32& rng);
  void _begin_cracking(int i);
  void _crack(int i, float dt);
  void _show_marks(Slab& s, int count);
  void _clear_cracks(Slab& s);
  void _start_regrow(Slab& s);
  eng::Vector3 _slab_size() const;

  std::vector<Slab> _slabs;
  bool _said = false;
};

}  // namespace tez
