// The coin-free binoculars on the viewing platform: using them starts the summit finale. A
// local-only interactable (only the climber played on this machine looks through them), with a
// short cooldown after each use and after each finale. Its local +x is where it looks.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/scene/node3d.h"
#include "player/i_interactable.h"

namespace tez {

class Finale;

class Binoculars : public eng::Node3D, public IInteractable {
 public:
  static constexpr float INTERACT_RADIUS = 1.7f;
  // Seconds before the binoculars can be used again, after a use or a finale.
  static constexpr float COOLDOWN = 1.5f;
  static constexpr const char* HINT = "посмотреть в бинокль на пройденный путь";
  static constexpr const char* LABEL = "БИНОКЛЬ\nсмотреть — E";
  static constexpr const char* KIND = "binoculars";
  static constexpr eng::Color C_BODY{0.98f, 0.78f, 0.22f};
  static constexpr eng::Color C_DARK{0.2f, 0.22f, 0.28f};

  explicit Binoculars(std::string name = "Binoculars");

  // The finale to start (set by the route's summit step).
  eng::Handle<Finale> finale;

  // IInteractable
  float interact_radius() const override { return INTERACT_RADIUS; }
  // Cooled down, with a linked finale that is not running.
  bool can_interact(const Climber& climber) const override;
  bool is_local_only() const override { return true; }
  // On the viewer's side, at chest height.
  eng::Vector3 get_interact_point() const override;
  std::string get_interact_hint() const override { return HINT; }
  // Starts the cooldown and the finale (at the end of this frame).
  std::string interact(Climber& climber) override;

  // At the eye point just before the objectives, looking along +x and down by 0.42 per metre.
  eng::Transform3D eye_transform() const;
  // Starts the cooldown (the finale calls this when it finishes).
  void rest() { _cooldown = COOLDOWN; }
  float cooldown() const { return _cooldown; }
  eng::Node3D* head() const { return _head.get(); }

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  void _build();

  float _cooldown = 0.0f;
  eng::Handle<eng::Node3D> _head;
};

}  // namespace tez
