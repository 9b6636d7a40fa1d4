// The practice wall with its player rig driven by hand-made input frames instead of the
// keyboard: helpers find the wall's holds, hang the climber from them, move one hand at a time
// up or down the wall, walk, and let go. Everything runs in the real physics world, stepped.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "game/practice_scene.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/player_root.h"
#include "world/belay_ring.h"
#include "world/hold.h"

namespace tez::test {

class PracticeClimb {
 public:
  // Builds the practice scene in tree (which may already hold a renderer and fonts).
  explicit PracticeClimb(eng::SceneTree& t) : tree(t) {
    if (!tree.service<eng::Input>()) tree.add_service(std::make_unique<eng::Input>(&tree));
    PracticeScene::install_services(tree);
    built = PracticeScene::build(tree.root());
    built.player->use_local_input = false;
    climber = built.player->climber.get();
    rope = built.player->belay_rope.get();
    for (const auto& n : built.root->find_child("Holds")->children())
      if (auto* h = dynamic_cast<Hold*>(n.get())) holds.push_back(h->global_position());
  }

  // The wall's hold nearest to (x, y) on its face.
  eng::Vector3 hold_near(float x, float y) const {
    eng::Vector3 best(0.0f);
    float best_d = std::numeric_limits<float>::infinity();
    for (const eng::Vector3& h : holds) {
      const float d = glm::distance(eng::Vector2(h.x, h.y), eng::Vector2(x, y));
      if (d < best_d) {
        best_d = d;
        best = h;
      }
    }
    return best;
  }

  // A frame seen from a camera behind and above the climber, aiming at target.
  ClimbInputFrame frame(const eng::Vector3& target, bool left, bool right, bool pull = false) const {
    const eng::Vector3 at = climber->global_position();
    ClimbInputFrame f;
    f.look_origin = eng::Vector3(at.x, at.y + 0.8f, at.z + 3.0f);
    f.look_dir = target - f.look_origin;
    f.grab_left = left;
    f.grab_right = right;
    f.pull = pull;
    if (left || right) f.move_world = eng::Vector3(0.0f, 0.0f, -1.0f);
    return f;
  }

  void run(const ClimbInputFrame& f, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      climber->push_input(f);
      tree.tick();
    }
  }

  // Puts the climber in front of the two holds and takes the left, then the right (a left
  // hold alone for one hand). True when the hands grip.
  bool hang(const eng::Vector3& left, const eng::Vector3* right = nullptr) {
    const eng::Vector3 mid = right ? (left + *right) * 0.5f : left;
    climber->teleport(eng::Vector3(mid.x, mid.y - 0.35f, 0.4f), 0.0f);
    run(frame(left, true, false), 30);
    if (right) run(frame(*right, true, true), 30);
    _left = left;
    _right = right ? *right : left;
    _both = right != nullptr;
    return climber->get_gripped_count() == (right ? 2 : 1);
  }

  // Keeps the grip for ticks, calling each(tick) after every one.
  template <class F>
  void rest(int ticks, F&& each) {
    for (int i = 0; i < ticks; ++i) {
      run(frame(_right, true, _both), 1);
      each(i);
    }
  }

  // Lets go of one hand and takes the hold with it, the other hand holding on, pulling up.
  // True when the hand grips the new hold.
  bool move_hand(int side, const eng::Vector3& hold) {
    const bool left = side == Climber::LEFT;
    run(frame(hold, !left, left), 3);
    for (int i = 0; i < 60 && !grips(side, hold); ++i) run(frame(hold, true, true, true), 1);
    run(frame(hold, true, true, true), 20);
    (left ? _left : _right) = hold;
    _both = true;
    return grips(side, hold);
  }

  // The hand of that side holds the hold (seen on the wall's face).
  bool grips(int side, const eng::Vector3& hold) const {
    const HandGrip& h = climber->hands[side];
    return h.is_gripped() && glm::distance(eng::Vector2(h.anchor_world), eng::Vector2(hold)) < 0.25f;
  }

  // Walks to the foot of the wall below x and takes the lowest holds there with both hands.
  bool step_onto_wall(float x) {
    ClimbInputFrame walk;
    for (int i = 0; i < 240; ++i) {
      const eng::Vector3 to = eng::Vector3(x, 0.0f, 0.45f) - climber->global_position();
      if (glm::length(eng::Vector2(to.x, to.z)) < 0.15f) break;
      walk.move_world = glm::normalize(eng::Vector3(to.x, 0.0f, to.z));
      run(walk, 1);
    }
    run(ClimbInputFrame(), 20);
    const eng::Vector3 left = hold_near(x - 0.45f, 1.25f), right = hold_near(x + 0.45f, 1.25f);
    run(frame(left, true, false), 30);
    run(frame(right, true, true), 30);
    _left = left;
    _right = right;
    _both = true;
    return grips(Climber::LEFT, left) && grips(Climber::RIGHT, right);
  }

  // Lets go with both hands for ticks, calling each(tick) after every one.
  template <class F>
  void fall(int ticks, F&& each) {
    for (int i = 0; i < ticks; ++i) {
      run(frame(_right, false, false), 1);
      each(i);
    }
  }

  eng::SceneTree& tree;
  PracticeScene::Built built;
  Climber* climber = nullptr;
  BelayRope* rope = nullptr;
  std::vector<eng::Vector3> holds;

 private:
  eng::Vector3 _left{0.0f};
  eng::Vector3 _right{0.0f};
  bool _both = false;
};

}  // namespace tez::test
