// The unlock banner's timeline and texts: announcements shown one after another in arrival
// order (repeats too), a banner held behind a menu resuming with its time left, the pop-in and
// fades, and the head and foot lines by reason, effect and touch mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/gear_catalog.h"
#include "core/touch_mode.h"
#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_service.h"
#include "ui/icon_studio.h"
#include "ui/unlock_banner.h"

namespace tez::test {
namespace {

// Checks what the unlock banner shows and when, on a clock the tests move by hand. SetUp() builds
// a small tree of fonts, interface and silent audio services with the banner on a layer, and run()
// then calls the banner's advance() in fixed steps of DT. An announcement waits in the queue until
// a step starts it, so a test calls show_unlock(), then run(), then reads the banner's state. The
// icon cache and touch mode live outside the fixture and are reset around each test.
constexpr double DT = 0.05;

class UnlockBannerTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The first test expects the banner to make the icon studio itself, so nothing may be left
    // over from a test before it.
    IconStudio::reset_cache_for_tests();
    TouchMode::reset_for_tests();
    std::string error;
    auto f = eng::FontService::create_default(&error);
    ASSERT_TRUE(f) << error;
    tree.add_service(std::move(f));
    auto* ui = tree.add_service(std::make_unique<eng::UiService>(tree));
    ui->set_view_size(eng::Vector2(1280.0f, 720.0f));
    eng::AudioServer::Options audio;
    audio.output = eng::AudioServer::Output::NONE;
    tree.add_service(std::make_unique<eng::AudioServer>(audio));
    auto* layer = tree.root()->make_child<eng::UiLayer>("Overlay", 10);
    banner = layer->make_child<UnlockBanner>();
    // A frame of zero length lets the tree process the new nodes without using up any banner time.
    tree.frame(0.0);
  }
  void TearDown() override {
    IconStudio::reset_cache_for_tests();
    // One test leaves touch mode on, which would change the foot text of the next one.
    TouchMode::reset_for_tests();
  }
  // Advances the banner for that long in steps of DT; returns the item shown at the end.
  std::string run(double seconds, bool held = false) {
    // Adding 0.5 rounds to the nearest whole step: 4.6 s gives 92 steps. Without it a quotient a
    // hair below a whole number, as differences of times can give, would lose a step.
    const int n = int(seconds / DT + 0.5);
    for (int i = 0; i < n; ++i) banner->advance(DT, held);
    return banner->current_item();
  }

  eng::SceneTree tree;
  UnlockBanner* banner = nullptr;
};

TEST_F(UnlockBannerTest, AnnouncementsShowOneAfterAnotherInArrivalOrder) {
  banner->show_unlock("hat_frog", "Награда за вершину");
  banner->show_unlock("rope_gold");
  banner->show_unlock("hat_frog");
  banner->show_unlock("no_such_item");  // ignored
  ASSERT_EQ(banner->queue().size(), 3u);
  EXPECT_NE(IconStudio::studio(), nullptr) << "the banner makes a studio when none exists";
  EXPECT_EQ(IconStudio::studio()->queue().size(), 2u) << "icons asked for at once, each once";

  // Steps are counted from here: 1, then 92, then 4 make 97 steps or 4.85 s, just past the
  // banner's 4.8 s. The step that ends a banner leaves nothing showing, and the next announcement
  // starts on the step after it.
  EXPECT_EQ(run(DT), "hat_frog");
  EXPECT_TRUE(banner->is_visible());
  EXPECT_EQ(run(4.6), "hat_frog");
  EXPECT_EQ(run(0.2), "") << "ends at 4.8 s";
  EXPECT_FALSE(banner->is_visible());
  EXPECT_EQ(run(DT), "rope_gold");
  EXPECT_EQ(banner->head()->text, "НОВАЯ ВЕЩЬ!");
  EXPECT_EQ(run(4.8), "");
  EXPECT_EQ(run(DT), "hat_frog") << "the same item twice shows twice";
  // The first frog hat came with a reason and this one without, so the plain head shows that a
  // reason belongs to its announcement and not to the item.
  EXPECT_EQ(banner->head()->text, "НОВАЯ ВЕЩЬ!");
  run(4.8);
  // Twenty more steps with nothing waiting: the banner must stay empty and not repeat its last
  // item.
  EXPECT_EQ(run(1.0), "");
  EXPECT_TRUE(banner->queue().empty());
}

TEST_F(UnlockBannerTest, HeldBannerHidesWithItsTimeFrozenAndResumes) {
  banner->show_unlock("jacket_gold");
  run(0.2, true);
  EXPECT_EQ(banner->current_item(), "") << "nothing starts behind a menu";
  run(2.0);
  ASSERT_EQ(banner->current_item(), "jacket_gold");
  // Time left is taken from the banner itself, so the checks below hold wherever the 2 s run
  // stopped.
  const double left = UnlockBanner::TIME - banner->banner_time();
  run(10.0, true);
  EXPECT_FALSE(banner->is_visible());
  EXPECT_EQ(banner->current_item(), "jacket_gold");
  EXPECT_NEAR(UnlockBanner::TIME - banner->banner_time(), left, 1e-9);
  run(DT);
  EXPECT_TRUE(banner->is_visible());
  // One step has already passed since the hold, so this run ends with about one DT left and the
  // item still up. The last two steps then cross the end with one to spare for rounding.
  EXPECT_EQ(run(left - 2 * DT), "jacket_gold");
  EXPECT_EQ(run(2 * DT), "");
}

TEST_F(UnlockBannerTest, PopsInAndFades) {
  banner->show_unlock("chalk_big");
  struct Case {
    double at;
    float scale_min, scale_max, alpha_min, alpha_max;
  };
  const Case cases[] = {
      {0.05, 0.6f, 0.8f, 0.2f, 0.3f},    // starting small and faint
      {0.25, 1.0f, 1.06f, 1.0f, 1.0f},   // overshooting a little, faded in
      {1.0, 1.0f, 1.0f, 1.0f, 1.0f},     // settled
      {4.55, 1.0f, 1.0f, 0.45f, 0.55f},  // half through the fade-out
  };
  double now = 0.0;
  for (const Case& c : cases) {
    // Times in the table count from the banner's start, so just the difference is run: 1, 4, 15
    // and 71 steps, 91 in all for 4.55 s. The rows must therefore stay in rising order.
    run(c.at - now);
    now = c.at;
    // The small slack on both sides lets rows whose minimum and maximum are both 1.0 pass despite
    // float rounding.
    EXPECT_GE(banner->scale.x + 1e-4f, c.scale_min) << c.at;
    EXPECT_LE(banner->scale.x - 1e-4f, c.scale_max) << c.at;
    EXPECT_GE(banner->modulate.a + 1e-3f, c.alpha_min) << c.at;
    EXPECT_LE(banner->modulate.a - 1e-3f, c.alpha_max) << c.at;
  }
}

TEST_F(UnlockBannerTest, HeadAndFootTexts) {
  EXPECT_EQ(UnlockBanner::head_for("Награда за вершину"), "НОВАЯ ВЕЩЬ · НАГРАДА ЗА ВЕРШИНУ");
  // The reason is put in capitals letter by letter in Cyrillic too, ё included, while the
  // quotation marks stay as they are.
  EXPECT_EQ(UnlockBanner::head_for("тайник «ёлка»"), "НОВАЯ ВЕЩЬ · ТАЙНИК «ЁЛКА»");
  EXPECT_EQ(UnlockBanner::head_for(""), "НОВАЯ ВЕЩЬ!");

  const GearItem* sticky = GearCatalog::item("gloves_sticky");
  ASSERT_NE(sticky, nullptr);
  // An empty effect would give the same short foot as the hat, and the two glove rows would no
  // longer cover the form with an effect.
  ASSERT_FALSE(sticky->effect.empty());
  struct Case {
    const char* id;
    bool touch;
    std::string foot;
  };
  const Case cases[] = {
      {"hat_frog", false, "Шапки · Esc → Гардероб и снаряжение"},
      {"hat_frog", true, "Шапки · Меню → Гардероб и снаряжение"},
      {"gloves_sticky", false, "Перчатки: " + std::string(sticky->effect) + " · Esc → Гардероб и снаряжение"},
      {"gloves_sticky", true, "Перчатки: " + std::string(sticky->effect) + " · Меню → Гардероб и снаряжение"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnlockBanner::foot_for(c.id, c.touch), c.foot) << c.id << " " << c.touch;

  // Touch mode at the moment the banner starts decides its foot.
  TouchMode::set_enabled(true, nullptr, false);
  banner->show_unlock("hat_frog");
  // The foot is filled in when the banner starts, so one step is needed before it can be read.
  run(DT);
  EXPECT_EQ(banner->foot()->text, "Шапки · Меню → Гардероб и снаряжение");
}

TEST_F(UnlockBannerTest, NameColourIsTheItemsLightened) {
  // A dark top hat is lightened much, a bright gold item a little; both stay their hue.
  const eng::Color dark = UnlockBanner::name_color_for("hat_top");
  const eng::Color bright = UnlockBanner::name_color_for("jacket_gold");
  // Expected colours come from the catalogue, so recolouring an item does not break the test, but
  // changing the amounts 0.75 or 0.35 does. One channel of each colour is compared.
  EXPECT_NEAR(dark.r, GearCatalog::color_of("hat_top").lightened(0.75f).r, 1e-5f);
  EXPECT_NEAR(bright.b, GearCatalog::color_of("jacket_gold").lightened(0.35f).b, 1e-5f);
}

}  // namespace
}  // namespace tez::test
