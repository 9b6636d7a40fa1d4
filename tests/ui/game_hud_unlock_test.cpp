// The overlay's unlock banner as the game reaches it: through the group "hud" (as loot caches
// and rewards call it), held back by menu mode and the summit view with its time frozen, and
// taking the PC help panel's place while it shows.
#include <gtest/gtest.h>

#include "tests/ui/hud_fixture.h"
#include "ui/icon_studio.h"
#include "world/i_unlock_banner.h"

namespace tez::test {
namespace {

class GameHudUnlockTest : public HudFixture {
 public:
  void SetUp() override {
    IconStudio::reset_cache_for_tests();
    HudFixture::SetUp();
  }
  void TearDown() override {
    HudFixture::TearDown();
    IconStudio::reset_cache_for_tests();
  }
};

TEST_F(GameHudUnlockTest, BannerComesThroughTheGroupAndWaitsBehindMenusAndTheSummit) {
  build();
  ASSERT_TRUE(hud->help_panel()->is_visible());
  scene.tree.broadcast<IUnlockBanner>("hud", [](IUnlockBanner& b) { b.show_unlock("pack_turtle", "Тайник"); });
  ASSERT_NE(IconStudio::studio(), nullptr) << "the overlay makes a studio when the menus made none";
  EXPECT_EQ(IconStudio::studio()->parent(), hud);
  UnlockBanner* banner = hud->unlock_banner();
  frames(30);
  EXPECT_EQ(banner->current_item(), "pack_turtle");
  EXPECT_TRUE(banner->is_visible());
  EXPECT_FALSE(hud->help_panel()->is_visible()) << "the banner closes the PC help";

  hud->set_menu_mode(true);
  EXPECT_FALSE(banner->is_visible());
  const double at = banner->banner_time();
  frames(120);
  EXPECT_DOUBLE_EQ(banner->banner_time(), at);
  hud->set_menu_mode(false);
  EXPECT_TRUE(banner->is_visible());

  hud->finale_begin();
  frames(60);
  EXPECT_FALSE(banner->is_visible());
  EXPECT_DOUBLE_EQ(banner->banner_time(), at);
  hud->finale_end();
  frames(int((GameHUD::UNLOCK_TIME - at) * 60.0) + 2);
  EXPECT_FALSE(banner->is_current());
  EXPECT_FALSE(banner->is_visible());
}

}  // namespace
}  // namespace tez::test
