// Item icons: one icon drawn and read back (the studio's whole render, from the request to
// the picture in the cache, over a tiny main view), and one whole 1280 x 720 frame with the
// wardrobe and its turning preview shown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_service.h"
#include "ui/icon_studio.h"
#include "ui/wardrobe_panel.h"

namespace {

struct Stage {
  std::unique_ptr<eng::GlContext> context;
  eng::SceneTree tree;
  eng::Renderer* renderer = nullptr;

  // small_output: the main view is tiny, so the time is the icon's own.
  bool open(benchmark::State& state, bool small_output = false) {
    std::string error;
    context = eng::GlContext::create_headless(&error);
    if (!context) {
      state.SkipWithError(error.c_str());
      return false;
    }
    eng::Renderer::Settings s;
    s.shadow_map_size = 1024;
    if (small_output) s.width = s.height = 16;
    renderer = tree.add_service(eng::Renderer::create_gl(s, &error));
    if (!renderer) {
      state.SkipWithError(error.c_str());
      return false;
    }
    return true;
  }
};

void BM_IconRenderAndReadBack(benchmark::State& state) {
  Stage st;
  if (!st.open(state, true)) return;
  auto* studio = st.tree.root()->make_child<tez::IconStudio>("IconStudio");
  st.tree.frame(1.0 / 60.0);
  std::size_t i = 0;
  for (auto _ : state) {
    tez::IconStudio::reset_cache_for_tests();
    const std::string id(tez::GearCatalog::ITEMS[i++ % tez::GearCatalog::ITEMS.size()].id);
    studio->request(id);
    while (!tez::IconStudio::is_cached(id)) st.tree.frame(1.0 / 60.0);
  }
  state.SetLabel("request to cached picture: one render and two drawn frames");
}
BENCHMARK(BM_IconRenderAndReadBack)->Unit(benchmark::kMillisecond);

void BM_WardrobePreviewFrame(benchmark::State& state) {
  Stage st;
  if (!st.open(state)) return;
  tez::SaveGame::reset_memory();
  std::string error;
  st.tree.add_service(eng::FontService::create_default(&error));
  auto* ui = st.tree.add_service(std::make_unique<eng::UiService>(st.tree));
  ui->set_view_size(eng::Vector2(1280.0f, 720.0f));
  auto* layer = st.tree.root()->make_child<eng::UiLayer>("Menu", 20);
  layer->make_child<tez::WardrobePanel>();
  for (int i = 0; i < 5; ++i) st.tree.frame(1.0 / 60.0);
  for (auto _ : state) st.tree.frame(1.0 / 60.0);
  state.SetLabel("one whole frame with the wardrobe shown");
}
BENCHMARK(BM_WardrobePreviewFrame)->Unit(benchmark::kMillisecond);

}  // namespace
