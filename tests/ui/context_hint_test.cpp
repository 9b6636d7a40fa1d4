// The overlay's context hint, one climber situation per row, on PC and in touch mode. The
// main table builds one situation up from the last case to the first, each row adding its own
// condition to everything below it, so each case is shown to win over every later one; a
// second table covers the branches inside the cases.
#include <gtest/gtest.h>

#include <functional>

#include "coop/team.h"
#include "engine/physics/static_body.h"
#include "engine/scene/node3d.h"
#include "player/i_interactable.h"
#include "tests/ui/hud_fixture.h"
#include "world/belay_ring.h"
#include "world/campfire.h"
#include "world/hold.h"

namespace tez::test {
namespace {

// Something to use within reach, with its own hint.
class Usable : public eng::Node3D, public IInteractable {
 public:
  Usable() : eng::Node3D("Usable") { add_to_group("interactables"); }
  // The table puts this at (0.5, 1, 0) with the climber spawned at (0, 1, 0): 0.5 m apart, well
  // inside these 2 m.
  float interact_radius() const override { return 2.0f; }
  bool can_interact(const Climber&) const override { return true; }
  eng::Vector3 get_interact_point() const override { return global_position(); }
  // Names the action alone. The overlay puts the control in front of it, "E — " on PC and
  // "«Карабин» — " in touch mode, which is what the table row compares.
  std::string get_interact_hint() const override { return "смотреть в бинокль"; }
  std::string interact(Climber&) override { return "binoculars"; }
};

// Puts a climber into a situation by writing its fields directly, then asks the overlay for the
// hint. hints() runs no frame in between, so the values a row sets are the ones the hint is chosen
// from.
class ContextHintTest : public HudFixture {
 public:
  void SetUp() override {
    HudFixture::SetUp();
    build(eng::Vector3(0.0f, 1.0f, 0.0f));
    rock = scene.root()->make_child<eng::Node3D>("Rock");
    rock->set_position(eng::Vector3(0.0f, 2.0f, -0.5f));
  }
  // Attaches the hand at once, with no reach before it. The body may be any node, not just a Hold,
  // so a bare node with a "hint" meta is enough to stand for a hold that has something to say.
  void grip(int side, eng::Node3D* body) {
    HandGrip& h = climber->hands[std::size_t(side)];
    h.attach(body, body->global_position(), eng::Vector3(0, 0, 1), 0.6f);
  }
  // A team of the climber and a mate 40 m away who lit "Лагерь «Скальный»" by it, that long ago.
  void share_camp(double ms_ago) {
    auto* team = scene.root()->make_child<Team>();
    // The team reads the test's own clock, so a camp offer ages by adding to now_ms and no test
    // has to wait.
    team->clock_msec = [this] { return std::uint64_t(now_ms); };
    Climber* mate = spawn(eng::Vector3(40.0f, 1.0f, 0.0f), false);
    // Both join before the fire is lit, and the mate is the one who lights it: the offer under
    // test is to travel to a camp lit by somebody else.
    team->add_member(climber, 0);
    team->add_member(mate, 1);
    auto* fire = scene.root()->make_child<Campfire>("Campfire_t4");
    fire->camp_id = "t4";
    // The expected hint reads "к костру «Скальный»": just the quoted part of this title is shown,
    // without the word before it.
    fire->title = "Лагерь «Скальный»";
    fire->set_position(eng::Vector3(40.0f, 0.0f, 2.0f));
    team->on_camp_lit(*fire, *mate);
    // Moved on after the lighting, so the offer is exactly ms_ago old when the hint is read. At
    // 24000 it still stands; at 25000 it has lapsed.
    now_ms += ms_ago;
  }
  // The hint on PC and in touch mode.
  std::pair<std::string, std::string> hints() {
    // Touch mode is shared state outside this object, so each reading sets it first and the last
    // call leaves it off. Checks that follow, such as the one on the overlay's label, rely on
    // finding PC wording.
    TouchMode::set_enabled(false, nullptr, false);
    std::string pc = hud->hint_for(climber);
    TouchMode::set_enabled(true, nullptr, false);
    std::string touch = hud->hint_for(climber);
    TouchMode::set_enabled(false, nullptr, false);
    return {pc, touch};
  }

  // Held by the hands in most rows. It lives as long as the test, so metas put on it stay until
  // they are removed.
  eng::Node3D* rock = nullptr;
  double now_ms = 0.0;
};

// One step of the build-up: add changes the situation left by the rows below it, and both texts
// are what must show right after that.
struct Row {
  const char* name;
  std::function<void(ContextHintTest&)> add;
  const char* pc;
  const char* touch;  // nullptr: as on PC
};

// The rows stand in order of priority, strongest first, and are applied from the bottom up. A case
// that slipped below a later one would leave that one's text showing and fail at its own row. A
// new case belongs at its place in this order, and must leave the conditions below it standing as
// far as it can.
TEST_F(ContextHintTest, EachCaseWinsOverEveryLaterOne) {
  Climber& c = *climber;
  const Row rows[] = {
      {"exhausted", [](ContextHintTest& t) { t.climber->exhausted = true; },
       "Руки забиты! Отдохни на земле, полке или повиснув на верёвке", nullptr},
      {"a ledge to climb onto", [](ContextHintTest& t) { t.climber->can_mantle = true; }, "Space — вылезти наверх",
       "«Вылезти» — забраться наверх"},
      {"something to use",
       [](ContextHintTest& t) { t.scene.root()->make_child<Usable>()->set_position(eng::Vector3(0.5f, 1.0f, 0.0f)); },
       "E — смотреть в бинокль", "«Карабин» — смотреть в бинокль"},
      {"a friend's camp", [](ContextHintTest& t) { t.share_camp(24000.0); },
       "T — перенестись к костру «Скальный» · или лезь по сброшенной верёвке", nullptr},
      {"the hold's own hint", [](ContextHintTest& t) { t.rock->set_meta("hint", eng::Variant("Держись за край"));
       }, "Держись за край", nullptr},
      {"the ground's hint",
       [](ContextHintTest& t) {
         // The hint sits on the body stood on, so grounded has to come back on after the wind row
         // cleared it. The ice flag is still set, which makes this row beat the ice hint as well.
         auto* ground = t.scene.root()->make_child<eng::StaticBody>("Ground");
         ground->set_meta("hint", eng::Variant("Тропа ведёт к скале"));
         t.climber->grounded = true;
         t.climber->ground_body = eng::Handle<eng::CollisionObject>(ground);
       },
       "Тропа ведёт к скале", nullptr},
      {"a wet gripping hand", [](ContextHintTest& t) { t.climber->hands[0].wet = 0.5f; },
       "Водопад смывает магнезию — пальцы скользят, перехватывайся быстрее!", nullptr},
      {"wind on one hand",
       [](ContextHintTest& t) {
         // The ice row left the climber grounded, and wind gives no hint on the ground. The one
         // gripping hand comes from the tired-hand row.
         t.climber->grounded = false;
         // 3 m/s along both x and z is about 4.24 m/s in all: over the 4 m/s that still counts as
         // calm, though neither part is by itself.
         t.climber->env_wind = eng::Vector3(3.0f, 0.0f, 3.0f);
       },
       "Порыв! Хватайся второй рукой — на одной сдувает, как флаг", nullptr},
      {"ice underfoot",
       [](ContextHintTest& t) {
         t.climber->grounded = true;
         t.climber->on_ice = true;
       },
       "Лёд! Скользко — разгоняйся и тормози плавно", nullptr},
      {"a ring in reach",
       [](ContextHintTest& t) {
         auto* ring = t.scene.root()->make_child<BelayRing>();
         // Shifts the ring back by its clip point so that this point, not the ring's origin, falls
         // right on the harness.
         ring->set_global_position(t.rope->get_harness() - BelayRing::CLIP_POINT);
       },
       "E — пристегнуться к кольцу (мини-чекпоинт)", "«Карабин» — пристегнуться к кольцу (мини-чекпоинт)"},
      {"on the rope", [](ContextHintTest& t) { t.climber->state = Climber::ROPE; },
       "Shift — подняться по верёвке · хватай зацепы · R — к кольцу",
       "Джойстик вверх — подняться по верёвке · «К чекпоинту» — к кольцу"},
      {"a tired hand and a dry free one",
       [](ContextHintTest& t) {
         // This grip on the rock carries the rows above: the wet hand, the wind on one hand and
         // the hold's own hint all need hand 0 to be holding it.
         t.grip(0, t.rock);
         t.climber->hands[0].strength = 30.0f;
         t.climber->hands[0].chalk = 1.0f;
         t.climber->hands[1].chalk = 0.0f;
       },
       "C — хлопнуть свободной рукой по магнезии", "«Магнезия» — натереть свободную руку"},
      {"hanging", [](ContextHintTest& t) { t.climber->state = Climber::HANGING; },
       "Ноги висят — руки устают быстрее! WASD — раскачка · Space — динамо",
       "Ноги висят! Джойстик — раскачка, вверх — подтянуться · «Рывок» — динамо"},
      {"a hold in reach",
       [](ContextHintTest& t) {
         // Mantling has no hint of its own, so the text can come only from the hold in reach.
         t.climber->state = Climber::MANTLING;
         t.climber->aim_hold_in_reach = true;
       },
       "ЛКМ / ПКМ — схватиться", "Тапни «Левая / Правая рука» — схватиться"},
  };
  // The quiet starting point: the empty hint checked next shows that whatever appears later was
  // brought by a row.
  c.state = Climber::MANTLING;
  EXPECT_EQ(hints().first, "") << "nothing to suggest";
  // Reverse order is what stacks the conditions; going forward, the first row would hide all the
  // others.
  for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
    SCOPED_TRACE(it->name);
    it->add(*this);
    const auto [pc, touch] = hints();
    EXPECT_EQ(pc, it->pc);
    EXPECT_EQ(touch, it->touch ? it->touch : it->pc);
  }
  // The overlay's own line shows the same hint, and no climber has none.
  frames();
  // By now every row has been applied, so the label must carry the text of the top one, in PC
  // wording.
  EXPECT_EQ(hud->hint_label()->text, rows[0].pc);
  EXPECT_EQ(hud->hint_for(nullptr), "");
}

// Here each case starts from a fresh climber instead of building on the last, and just the PC text
// is compared.
TEST_F(ContextHintTest, BranchesInsideTheCases) {
  struct Case {
    const char* name;
    std::function<void(ContextHintTest&)> set;
    const char* pc;
  };
  // Declared outside the table because several cases store their node here through a captured
  // reference.
  eng::Node3D* other = nullptr;
  const Case cases[] = {
      {"the tuck warning before the hold's hint",
       [](ContextHintTest& t) {
         t.grip(0, t.rock);
         t.rock->set_meta("tuck_hint", eng::Variant(true));
         t.rock->set_meta("hint", eng::Variant("Держись за край"));
       },
       "Ctrl / Q — поджать ноги: впереди препятствия!"},
      {"legs tucked: the hold's hint",
       [](ContextHintTest& t) {
         t.grip(0, t.rock);
         t.rock->set_meta("tuck_hint", eng::Variant(true));
         t.rock->set_meta("hint", eng::Variant("Держись за край"));
         t.climber->legs_tucked = true;
       },
       "Держись за край"},
      {"the right hand's hint when the left has none",
       [&other](ContextHintTest& t) {
         other = t.scene.root()->make_child<eng::Node3D>("Beam");
         other->set_meta("hint", eng::Variant("Балка гнилая"));
         t.grip(0, t.rock);
         t.grip(1, other);
       },
       "Балка гнилая"},
      {"a hint on a hold no longer in the scene",
       [&other](ContextHintTest& t) {
         other = t.scene.root()->make_child<eng::Node3D>("Beam");
         other->set_meta("hint", eng::Variant("Балка гнилая"));
         t.grip(0, other);
         // The hand still has its grip on the beam, but a hold taken out of the scene must not
         // speak; the hint for the wall state shows instead.
         t.scene.root()->remove_child(other);
         t.climber->state = Climber::WALL;
       },
       "W/S — переставить ноги · A/D — вбок · Space — толчок ногами"},
      {"an old camp offer",
       [](ContextHintTest& t) {
         t.share_camp(25000.0);
         t.climber->state = Climber::AIRBORNE;
       },
       "Держи ЛКМ/ПКМ, чтобы поймать уступ в полёте"},
      {"wind on a jump",
       [](ContextHintTest& t) {
         t.climber->state = Climber::AIRBORNE;
         t.climber->env_wind = eng::Vector3(0.0f, 0.0f, 4.5f);
       },
       "Ветер сносит прыжок — прыгай в затишье"},
      {"wind on two hands goes on",
       [](ContextHintTest& t) {
         t.grip(0, t.rock);
         t.grip(1, t.rock);
         // Full chalk on both hands keeps the chalk hints out, so the wall text proves that 8 m/s
         // is ignored when both hands hold.
         t.climber->hands[0].chalk = t.climber->hands[1].chalk = 1.0f;
         t.climber->state = Climber::WALL;
         t.climber->env_wind = eng::Vector3(0.0f, 0.0f, 8.0f);
       },
       "W/S — переставить ноги · A/D — вбок · Space — толчок ногами"},
      {"wind of 4 m/s is calm",
       [](ContextHintTest& t) {
         t.grip(0, t.rock);
         t.climber->hands[0].chalk = 1.0f;
         t.climber->state = Climber::HANGING;
         // Exactly 4 m/s with one hand on: the limit itself does not count as wind, while 4.24 m/s
         // in the main table does.
         t.climber->env_wind = eng::Vector3(0.0f, 0.0f, 4.0f);
       },
       "Ноги висят — руки устают быстрее! WASD — раскачка · Space — динамо"},
      {"wind on the ground is nothing",
       [](ContextHintTest& t) {
         t.climber->grounded = true;
         t.climber->state = Climber::GROUNDED;
         t.climber->env_wind = eng::Vector3(0.0f, 0.0f, 9.0f);
       },
       ""},
      {"a slippery hold and little chalk",
       [](ContextHintTest& t) {
         t.grip(0, t.rock);
         t.grip(1, t.rock);
         // The sloper is under one hand and the lower chalk on the other. Both hands grip, so
         // there is no free one to offer chalk to.
         t.climber->hands[0].surface = int(Hold::Surface::SLOPER);
         t.climber->hands[1].chalk = 0.2f;
         t.climber->hands[0].chalk = 0.8f;
       },
       "Мокро и скользко! Перехватывайся быстрее или натри руки (C)"},
      {"one tired hand, the free one chalking",
       [](ContextHintTest& t) {
         t.grip(0, t.rock);
         // 39 is tired, while the last case shows that 40 is not. The running chalk timer on the
         // other hand turns the advice from chalking to resting.
         t.climber->hands[0].strength = 39.0f;
         t.climber->hands[0].chalk = 1.0f;
         t.climber->hands[1].chalk_timer = 0.3f;
       },
       "Повисни на одной руке на крепком уступе — вторая отдохнёт"},
      {"a reaching hand is not free",
       [](ContextHintTest& t) {
         t.grip(0, t.rock);
         t.climber->hands[0].surface = int(Hold::Surface::SLIPPERY);
         t.climber->hands[0].chalk = 1.0f;
         // A hand on its way to a hold cannot be chalked, and full chalk on the gripping one keeps
         // the slippery warning away, so the wall text is left.
         t.climber->hands[1].phase = HandGrip::REACHING;
         t.climber->state = Climber::WALL;
       },
       "W/S — переставить ноги · A/D — вбок · Space — толчок ногами"},
      {"a strong hand on a good hold", [](ContextHintTest& t) {
         t.grip(0, t.rock);
         t.climber->hands[0].strength = 40.0f;
         t.climber->hands[0].chalk = 0.3f;
         t.climber->state = Climber::AIRBORNE;
       },
       "Держи ЛКМ/ПКМ, чтобы поймать уступ в полёте"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh climber each time.
    scene.root()->remove_child(player);
    // The old-camp case leaves a mate behind besides the player. Climbers are found by their
    // group, and it is the parent that hangs under the root, so the parent is what gets removed.
    for (eng::Node* n : scene.tree.nodes_in_group("climbers")) scene.root()->remove_child(n->parent());
    if (Team* t = Team::get_active()) scene.root()->remove_child(t);
    // The rock outlives the cases, and a hint left on it would win over the text the next case
    // expects.
    rock->remove_meta("hint");
    rock->remove_meta("tuck_hint");
    spawn(eng::Vector3(0.0f, 1.0f, 0.0f));
    // Set before the case runs, so a case that leaves the state alone starts from one that
    // suggests nothing.
    climber->state = Climber::MANTLING;
    k.set(*this);
    EXPECT_EQ(hints().first, k.pc);
  }
}

}  // namespace
}  // namespace tez::test
