// Cost of one rendered frame of the touch controls at 1280 x 720, without the GL: the binding
// check, the wanted values and glows, and the 2D batch of the stick held, six buttons (hands
// gripping and reaching with their rings, lock and strength arcs, the small ones swollen with
// halos, every caption) and the reticle over a hold in front of the climber.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/touch_mode.h"
#include "engine/input/input.h"
#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layer.h"
#include "player/climber.h"
#include "player/input/default_bindings.h"
#include "player/input/local_input_source.h"
#include "player/player_root.h"
#include "player/player_scene.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"
#include "ui/touch_controls.h"

namespace {

using eng::Vector2;
using eng::Vector3;
using tez::TouchControls;
using tez::TouchInput;

struct Screen {
  tez::test::PhysicsScene scene;
  eng::Input* input = nullptr;
  tez::PlayerRoot* player = nullptr;
  TouchControls* controls = nullptr;

  Screen() {
    tez::TouchMode::set_enabled(true, nullptr, false);
    input = scene.tree.add_service(std::make_unique<eng::Input>(&scene.tree));
    input->set_map(tez::default_bindings());
    scene.tree.add_service(eng::FontService::create_default());
    auto made = tez::PlayerScene::instantiate("Player");
    made->get_node_as<tez::Climber>("Climber")->config.gravity_scale = 0.0f;
    made->get_node_as<tez::Climber>("Climber")->set_position(Vector3(0.0f, 3.0f, 0.0f));
    player = scene.root()->add_child(std::move(made));
    auto* layer = scene.root()->make_child<eng::UiLayer>("HUD", 10);
    layer->set_size(Vector2(1280.0f, 720.0f));
    controls = layer->make_child<TouchControls>();
    layer->update_layout();
    scene.tree.frame(1.0 / 60.0);

    tez::Climber* c = player->climber.get();
    TouchInput* t = player->input_source->touch.get();
    c->hands[tez::Climber::LEFT].phase = tez::HandGrip::GRIPPED;
    c->hands[tez::Climber::LEFT].strength = 40.0f;
    c->hands[tez::Climber::RIGHT].phase = tez::HandGrip::REACHING;
    t->latch[tez::Climber::LEFT] = true;
    const Vector3 point = c->global_position() + Vector3(0.5f, 1.2f, -0.6f);
    t->target.found = true;
    t->target.point = point;
    t->target.collider = tez::test::HoldWall::hold(scene.root(), point);
    t->target.in_reach = true;
    input->feed_event(eng::InputEvent::make_touch(0, true, Vector2(300.0f, 450.0f)));
    input->feed_event(eng::InputEvent::make_drag(0, Vector2(340.0f, 420.0f), Vector2(40.0f, -30.0f)));
    controls->set_glow(TouchInput::CHALK, 1.0f);
    controls->set_glow(TouchInput::CLIP, 1.0f);
  }
  ~Screen() { tez::TouchMode::reset_for_tests(); }
};

void BM_TouchControlsFrame(benchmark::State& state) {
  Screen screen;
  eng::Canvas canvas;
  // The glyphs placed once, as after the first frame of play.
  screen.controls->draw_tree(canvas);
  for (auto _ : state) {
    screen.controls->update(1.0 / 60.0);
    screen.controls->set_glow(TouchInput::CHALK, 1.0f);
    screen.controls->set_glow(TouchInput::CLIP, 1.0f);
    canvas.clear();
    screen.controls->draw_tree(canvas);
    benchmark::DoNotOptimize(canvas.vertices().data());
  }
  state.counters["vertices"] = double(canvas.vertices().size());
}
BENCHMARK(BM_TouchControlsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
