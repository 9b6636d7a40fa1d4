// Headless pictures of the item icons, the unlock banner and the wardrobe at 1280 x 720 with
// the engine's fonts and GL renderer: a sheet of all the catalogue's icons, the banner mid
// pop-in and settled, and the wardrobe on every slot with locked, new, bonus and worn cards and
// the doll on its stand. They land in /tmp (wardrobe_*.png, icons_sheet.png, banner_*.png) for
// the developer to look at; the checks look for what must be there, not for exact pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/gear_catalog.h"
#include "engine/ui/ui_layer.h"
#include "tests/support/image_count.h"
#include "tests/ui/menu_picture_fixture.h"
#include "ui/icon_studio.h"
#include "ui/unlock_banner.h"
#include "ui/wardrobe_panel.h"

namespace tez::test {
namespace {

eng::Rect2 rect_of(const eng::Control* c) { return c->global_rect(); }
bool golden(const eng::Color& c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.5f && c.r - c.b > 0.35f; }
bool green(const eng::Color& c) { return c.g > 0.65f && c.r < 0.5f && c.b < 0.55f; }
bool orange(const eng::Color& c) { return c.r > 0.85f && c.g > 0.3f && c.g < 0.7f && c.b < 0.3f; }
bool opaque(const eng::Color& c) { return c.a > 0.5f; }
bool not_backdrop(const eng::Color& c) { return c.r + c.g + c.b > 0.45f; }

class WardrobeRenderTest : public MenuPictureFixture {
 public:
  void SetUp() override {
    IconStudio::reset_cache_for_tests();
    MenuPictureFixture::SetUp();
  }
  void TearDown() override {
    MenuPictureFixture::TearDown();
    IconStudio::reset_cache_for_tests();
  }
  // Frames until the studio has drawn everything it was asked for.
  void drain_icons() {
    for (int i = 0; i < 400; ++i) {
      IconStudio* s = IconStudio::studio();
      if (!s || (s->queue().empty() && !s->is_busy())) break;
      frames();
    }
  }
};

TEST_F(WardrobeRenderTest, EveryItemHasAnIcon) {
  frames();
  ASSERT_NE(IconStudio::studio(), nullptr);
  for (const GearItem& item : GearCatalog::ITEMS) IconStudio::icon(item.id);
  drain_icons();
  constexpr int COLS = 11;
  const int n = int(GearCatalog::ITEMS.size());
  const int S = IconStudio::SIZE;
  eng::Image sheet(COLS * S, ((n + COLS - 1) / COLS) * S, eng::Color(0.16f, 0.18f, 0.24f, 1.0f));
  int i = 0;
  for (const GearItem& item : GearCatalog::ITEMS) {
    auto tex = IconStudio::icon(item.id);
    ASSERT_NE(tex, nullptr) << item.id;
    const eng::Image& img = tex->image();
    ASSERT_EQ(img.width(), S);
    ASSERT_EQ(img.height(), S);
    // The model fills the middle of the picture; the corners stay see-through.
    EXPECT_GT(count_in(img, eng::Rect2(eng::Vector2(S * 0.3f), eng::Vector2(S * 0.4f)), opaque), S * S / 50) << item.id;
    EXPECT_LT(count_in(img, eng::Rect2(eng::Vector2(0.0f), eng::Vector2(12.0f)), opaque), 10) << item.id;
    const int ox = (i % COLS) * S;
    const int oy = (i / COLS) * S;
    for (int y = 0; y < S; ++y) {
      for (int x = 0; x < S; ++x) {
        const eng::Color c = img.pixel(x, y);
        const eng::Color bg = sheet.pixel(ox + x, oy + y);
        sheet.set_pixel(ox + x, oy + y, bg.lerp(c.with_alpha(1.0f), c.a));
      }
    }
    ++i;
  }
  sheet.save_png("/tmp/icons_sheet.png");
}

TEST_F(WardrobeRenderTest, BannerPopsInWithItsIcon) {
  auto* layer = tree.root()->make_child<eng::UiLayer>("Overlay", 10);
  auto* banner = layer->make_child<UnlockBanner>();
  open(false);  // lets the menu's first fade clear, then hides it
  menu->close();
  frames();
  IconStudio::icon("hat_viking");
  drain_icons();
  banner->show_unlock("hat_viking", "Награда за вершину");
  banner->advance(0.12, false);
  const eng::Image mid = shot("banner_pop_in.png");
  const eng::Rect2 small = banner->global_rect();
  for (int k = 0; k < 60; ++k) banner->advance(1.0 / 60.0, false);
  const eng::Image settled = shot("banner_settled.png");
  const eng::Rect2 full = banner->global_rect();
  EXPECT_LT(small.size.x, full.size.x * 0.97f) << "still growing at 0.12 s";
  EXPECT_EQ(banner->head()->text, "НОВАЯ ВЕЩЬ · НАГРАДА ЗА ВЕРШИНУ");
  // The gold frame on the left edge and the icon inside it.
  EXPECT_GT(count_in(settled, eng::Rect2(full.position, eng::Vector2(8.0f, full.size.y)), golden), int(full.size.y));
  const eng::Rect2 icon = banner->icon_rect()->global_rect();
  EXPECT_GT(count_in(settled, icon, [](const eng::Color& c) { return c.r + c.g + c.b > 1.2f; }), 400);
  EXPECT_LT(count_in(mid, eng::Rect2(full.position, eng::Vector2(8.0f, full.size.y)), golden),
            count_in(settled, eng::Rect2(full.position, eng::Vector2(8.0f, full.size.y)), golden));
}

TEST_F(WardrobeRenderTest, WardrobeOnEverySlot) {
  SaveGame::unlock("hat_frog");      // new
  SaveGame::unlock("hat_crown");
  SaveGame::mark_seen("hat_crown");  // open, seen
  SaveGame::unlock("rope_gold");     // new, bonus
  SaveGame::unlock("jacket_sky");
  SaveGame::equip("jacket_sky");     // worn
  open(false);
  click(menu->button("wardrobe"));
  WardrobePanel* panel = menu->wardrobe();
  ASSERT_NE(panel, nullptr);
  for (std::string_view slot : GearCatalog::SLOTS) {
    panel->set_slot(slot);
    drain_icons();
    frames(0.3);
    const eng::Image img = shot("wardrobe_" + std::string(slot) + ".png");
    // The doll stands in the preview: more than the dark backdrop there.
    EXPECT_GT(count_in(img, rect_of(panel->preview()), not_backdrop), 4000) << slot;
    const eng::Rect2 scroll = panel->get_node_as<eng::Control>("Margins/Columns/Left/Scroll")->global_rect();
    for (ItemCard* card : panel->cards()) {
      const eng::Rect2 r = rect_of(card);
      if (r.end().y > scroll.end().y) continue;  // scrolled out of sight
      const eng::Rect2 top(r.position, eng::Vector2(r.size.x, 40.0f));
      if (card->is_worn())
        EXPECT_GT(count_in(img, eng::Rect2(r.position + eng::Vector2(3, 40), eng::Vector2(6, 100)), green), 250)
            << card->item_id << ": frame";
      if (!card->is_open())
        EXPECT_GT(count_in(img, eng::Rect2(r.position + eng::Vector2(r.size.x * 0.5f - 21, 70), eng::Vector2(42, 60)),
                        golden),
                  500)
            << card->item_id << ": padlock";
      EXPECT_EQ(count_in(img, top, orange) > 150, card->shows_new_tag()) << card->item_id << ": new tag";
      if (card->shows_bonus_tag() && !card->shows_new_tag())
        EXPECT_GT(count_in(img, top, [](const eng::Color& c) { return c.g > 0.5f && c.r < 0.35f && c.b < 0.4f; }), 300)
            << card->item_id << ": bonus tag";
    }
  }
}

}  // namespace
}  // namespace tez::test
