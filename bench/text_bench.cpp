// Text costs: laying out a HUD line at a size animated every frame, a wrapped paragraph,
// and drawing a glyph's signed-distance cell the first time it is used.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/utf8.h"
#include "engine/text/font_service.h"

namespace {

eng::FontService& fonts() {
  static std::unique_ptr<eng::FontService> s = eng::FontService::create_default();
  return *s;
}

void BM_LayoutAnimatedLine(benchmark::State& state) {
  eng::FontService& f = fonts();
  const std::string text = "Высота 162 м · «ТЕЗ-0» — На старт…";
  eng::TextStyle style;
  float size = 13.0f;
  for (auto _ : state) {
    style.size = size;
    size = size > 150.0f ? 13.0f : size + 0.7f;
    benchmark::DoNotOptimize(f.layout(text, style));
  }
}
BENCHMARK(BM_LayoutAnimatedLine);

void BM_LayoutWrappedParagraph(benchmark::State& state) {
  eng::FontService& f = fonts();
  const std::string text =
      "До 4 альпинистов: держите друг друга за руки и рюкзаки, ловите сорвавшихся, связывайтесь одной "
      "верёвкой. Костры погаснут, таймер начнётся заново.\nНаходки, гардероб и рекорды останутся.";
  eng::TextStyle style;
  style.size = 18.0f;
  style.wrap_width = 560.0f;
  for (auto _ : state) benchmark::DoNotOptimize(f.layout(text, style));
}
BENCHMARK(BM_LayoutWrappedParagraph);

// A fresh service each round so every glyph is drawn anew (one per iteration's character).
void BM_DrawGlyphs(benchmark::State& state) {
  std::string cyrillic;
  for (char32_t cp = 0x410; cp < 0x450; ++cp) eng::Utf8::append(cyrillic, cp);
  for (auto _ : state) {
    state.PauseTiming();
    auto s = eng::FontService::create_default();
    state.ResumeTiming();
    s->prepare(cyrillic);
    benchmark::DoNotOptimize(s->atlas().version());
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DrawGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
