// The team overlay on a real in-game overlay: the emote wheel's choice and its pointer, the race
// countdown, burst and timer as the team's phases pass, the height bar's dot places, the finale
// with its cards and buttons, and the signal buttons in touch mode.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "coop/coop_session.h"
#include "coop/emotes.h"
#include "coop/team.h"
#include "coop/team_stats.h"
#include "core/sfx.h"
#include "engine/audio/audio_player.h"
#include "game/i_game_flow.h"
#include "game/i_race_restart.h"
#include "player/i_emote_wheel.h"
#include "player/input/local_input_source.h"
#include "tests/ui/hud_fixture.h"
#include "ui/team_hud.h"

namespace tez::test {
namespace {

// Drives the overlay by its public calls, by the team's fields and by raw input events, then reads
// back labels, visibility, mouse mode and sounds. Tests that need a scene begin with team_of,
// which builds the overlay and a team. The race clock and phases are written by the test, and a
// frame must pass before the overlay shows a change to them. The geometry tests instead call
// static functions of the overlay with tables of cases placed on both sides of each limit. The
// open wheel and the pending signal are static state, so they are cleared around each test.
constexpr std::array<const char*, 4> NAMES{"Аня", "Борис", "Вера", "Глеб"};

// A game flow that counts the race restarts asked of it.
class RestartRecorder : public eng::Node, public IRaceRestart {
 public:
  // Joins the game flow's group though it implements just the restart interface, so a lookup by
  // that group can reach it.
  RestartRecorder() : eng::Node("RestartRecorder") { add_to_group(IGameFlow::GROUP); }
  void restart_race() override { ++restarts; }
  int restarts = 0;
};

class TeamHudTest : public HudFixture {
 public:
  void SetUp() override {
    HudFixture::SetUp();
    TeamHud::wheel_open = false;
    LocalInputSource::pending_emote = 0;
  }
  void TearDown() override {
    TeamHud::wheel_open = false;
    LocalInputSource::pending_emote = 0;
    HudFixture::TearDown();
  }

  // The overlay over a team of n: the player's climber in slot 0 at height y, the others above.
  void team_of(int n, float y = 2.0f) {
    build(eng::Vector3(0.0f, y, 0.0f));
    team = scene.root()->make_child<Team>();
    climber->player_name = NAMES[0];
    team->add_member(climber, 0);
    for (int i = 1; i < n; ++i) {
      // Each mate stands 10 m above the one before: with y = 2 they are at 12, 22 and 32 m. The
      // player is therefore last by height unless a test moves the climber.
      Climber* c = spawn(eng::Vector3(2.0f * float(i), y + 10.0f * float(i), 0.0f), false);
      c->player_name = NAMES[std::size_t(i)];
      team->add_member(c, i);
    }
    frames();
  }
  TeamHud* team_hud() const { return dynamic_cast<TeamHud*>(hud->team_hud.get()); }

  // Interface sounds of that name started so far (each one a new player under the root, freed
  // once it has played; call it every frame).
  int sounds(std::string_view name) {
    Heard& h = heard[std::string(name)];
    // Handles of freed players are dropped first. With raw pointers, a new player at a freed one's
    // address would pass for one already heard.
    std::erase_if(h.live, [](const eng::Handle<eng::AudioPlayer>& p) { return !p.get(); });
    for (const auto& child : scene.tree.root()->children()) {
      auto* p = dynamic_cast<eng::AudioPlayer*>(child.get());
      // A sound is known by its stream being the very object that Sfx returns for the name.
      // Players without a stream are skipped first, so that a null stream cannot match a name that
      // has none either.
      if (!p || !p->stream() || p->stream() != Sfx::stream(name)) continue;
      // A player stays under the root for many frames but is counted at first sight only, so
      // calling this every frame does not inflate the count.
      if (std::none_of(h.live.begin(), h.live.end(), [p](const auto& l) { return l.get() == p; })) {
        h.live.emplace_back(p);
        ++h.count;
      }
    }
    return h.count;
  }

  Team* team = nullptr;
  // The players now alive and the running total for one sound name. The total does not fall when
  // players are freed, so a test can compare it before and after an action.
  struct Heard {
    std::vector<eng::Handle<eng::AudioPlayer>> live;
    int count = 0;
  };
  std::map<std::string, Heard> heard;
};

TEST_F(TeamHudTest, TheOverlayMakesItLastAndItServesTheGroups) {
  team_of(2);
  TeamHud* th = team_hud();
  ASSERT_NE(th, nullptr);
  EXPECT_EQ(th->name(), "TeamHud");
  EXPECT_EQ(hud->children().back().get(), th) << "drawn above everything else of the overlay";
  EXPECT_EQ(th->hud.get(), hud);
  // The overlay covers the whole screen, so if it took the mouse itself it would block the
  // controls beneath it even with nothing showing.
  EXPECT_EQ(th->mouse_filter, eng::Control::MouseFilter::IGNORE);
  EXPECT_EQ(th->global_rect().size, eng::Vector2(W, H));
  const auto team_huds = scene.tree.members<ITeamHud>(ITeamHud::GROUP);
  // Exactly one member of each group: a second overlay left in the tree would fail here.
  ASSERT_EQ(team_huds.size(), 1u);
  EXPECT_EQ(team_huds[0], th);
  const auto wheels = scene.tree.members<IEmoteWheel>(IEmoteWheel::GROUP);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0], th);
}

TEST_F(TeamHudTest, TheWheelPicksBySectorAndLength) {
  struct Case {
    float degrees;  // from straight up, clockwise
    float length;
    int choice;
  };
  // The values sit in pairs around each limit. Up to 50° either side of up is a ping, up to 139°
  // the side signals, and from 140° on the lower sector cancels. At 33 px the smart signal wins in
  // any direction, at 34 px the sector decides.
  const Case cases[] = {
      {0.0f, 60.0f, Emotes::PING},     {50.0f, 60.0f, Emotes::PING},   {-50.0f, 60.0f, Emotes::PING},
      {51.0f, 60.0f, Emotes::HELP},    {-51.0f, 60.0f, Emotes::WAVE},  {139.0f, 60.0f, Emotes::HELP},
      {-139.0f, 60.0f, Emotes::WAVE},  {140.0f, 60.0f, Emotes::NONE},  {-140.0f, 60.0f, Emotes::NONE},
      {180.0f, 60.0f, Emotes::NONE},   {180.0f, 33.0f, Emotes::SMART}, {90.0f, 33.0f, Emotes::SMART},
      {90.0f, 34.0f, Emotes::HELP},    {0.0f, 34.0f, Emotes::PING},    {0.0f, 0.0f, Emotes::SMART},
  };
  for (const Case& c : cases) {
    const float a = c.degrees * float(M_PI) / 180.0f;
    // Screen y points down, hence the minus sign: 0° at 60 px gives (0, -60), straight up, and 90°
    // gives (60, 0), to the right.
    const eng::Vector2 v(c.length * std::sin(a), -c.length * std::cos(a));
    EXPECT_EQ(TeamHud::choice_for(v), c.choice) << c.degrees << "° at " << c.length << " px";
  }
}

TEST_F(TeamHudTest, TheWheelTakesTheMouseFromTheCamera) {
  team_of(2);
  TeamHud* th = team_hud();
  OrbitCamera* rig = player->camera_rig.get();
  // The mouse must be captured, as in play, for its motion to turn the camera at all. Without it
  // the unchanged yaw further down would prove nothing.
  input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
  const float yaw = rig->yaw;

  th->open_wheel();
  EXPECT_TRUE(TeamHud::wheel_open);
  EXPECT_EQ(TeamHud::wheel_choice, Emotes::SMART);
  // The offset (-20, 5) is about 20.6 px long, inside the centre zone. The returned true means
  // that the wheel consumed the motion.
  EXPECT_TRUE(input->feed_event(eng::InputEvent::make_mouse_motion(eng::Vector2(640, 360), eng::Vector2(-20.0f, 5.0f))));
  EXPECT_EQ(TeamHud::wheel_choice, Emotes::SMART) << "still near the centre";
  // Motions add up: -20 - 300 and 5 - 5 give (-320, 0), which is cut back to the rim on the left.
  input->feed_event(eng::InputEvent::make_mouse_motion(eng::Vector2(640, 360), eng::Vector2(-300.0f, -5.0f)));
  EXPECT_NEAR(glm::length(TeamHud::wheel_pointer), TeamHud::WHEEL_R, 1e-3f) << "the pointer stops at the rim";
  EXPECT_EQ(TeamHud::wheel_choice, Emotes::WAVE);
  frames();
  EXPECT_TRUE(th->wheel_shown());
  EXPECT_FLOAT_EQ(rig->yaw, yaw) << "the camera did not turn while the wheel was open";
  // Straight back down: cancel.
  input->feed_event(eng::InputEvent::make_mouse_motion(eng::Vector2(640, 360), eng::Vector2(300.0f, 400.0f)));
  // The move adds to the clamped pointer, so x ends below 300 against 400 down. That is within 37°
  // of straight down, inside the 40° of the cancel sector, whatever the rim's radius.
  EXPECT_EQ(th->close_wheel(), Emotes::NONE);
  EXPECT_FALSE(TeamHud::wheel_open);

  // The same kind of motion now turns the rig, which shows that it was the wheel that held the
  // camera still before.
  input->feed_event(eng::InputEvent::make_mouse_motion(eng::Vector2(640, 360), eng::Vector2(-30.0f, 0.0f)));
  EXPECT_NE(rig->yaw, yaw) << "a closed wheel leaves the mouse to the camera";
  frames();
  EXPECT_FALSE(th->wheel_shown());
  // Opened again, it starts at the centre with the smart signal.
  th->open_wheel();
  EXPECT_EQ(TeamHud::wheel_pointer, eng::Vector2(0.0f));
  EXPECT_EQ(th->close_wheel(), Emotes::SMART);
}

TEST_F(TeamHudTest, ARaceCountsDownBeepsAndStarts) {
  team_of(2);
  TeamHud* th = team_hud();
  eng::Label* count = th->count_label();
  eng::Label* timer = th->timer_label();
  EXPECT_FALSE(count->is_visible());
  EXPECT_FALSE(timer->is_visible()) << "no race, no timer";

  team->mode = std::string(Team::RACE_MODE);
  team->race_phase = Team::COUNTDOWN;
  // One field serves two phases: it holds the seconds left during the countdown and the seconds
  // run after the start. The loop below has to turn it around at the change.
  team->race_time = Team::COUNTDOWN_TIME;
  std::vector<std::string> texts;
  // Starts far above any real scale, so the first sample of the digit 2 replaces it.
  float smallest_scale = 10.0f;
  const double dt = 1.0 / 60.0;
  // 360 frames make 6 s, which must cover the whole countdown and the 1.2 s burst after it. A
  // longer COUNTDOWN_TIME would need more frames for the checks that follow.
  for (int i = 0; i < 60 * 6; ++i) {
    frames(1, dt);
    // Asked each frame because a player is freed once it has played: a beep between two calls
    // would otherwise be missed.
    sounds("race_beep");
    sounds("race_go");
    // Records a text only when it changes while visible, so about 60 frames of one digit become a
    // single entry and a hidden label's stale text is left out.
    if (count->is_visible() && (texts.empty() || texts.back() != count->text)) texts.push_back(count->text);
    if (count->text == "2") smallest_scale = std::min(smallest_scale, count->scale.x);
    if (team->race_phase == Team::COUNTDOWN) {
      EXPECT_EQ(timer->text, "Гонка " + TeamStats::fmt_time(0.0)) << "no rank while counting down";
      team->race_time -= dt;
      // Steps of 1/60 do not land on zero exactly, so the test is for zero or below, and the clock
      // restarts at a clean 0.
      if (team->race_time <= 0.0) {
        team->race_phase = Team::RUN;
        team->race_time = 0.0;
      }
    } else {
      // The clock moves on after the frame was drawn, so when the loop ends the label is one step
      // behind. The expected timer text below therefore uses race_time - dt.
      team->race_time += dt;
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"На старт…", "3", "2", "1", "ВПЕРЁД!"}));
  EXPECT_EQ(sounds("race_beep"), 3) << "one beep per digit";
  EXPECT_EQ(sounds("race_go"), 1);
  // The digit shrinks past its normal size before settling at 1, so at least one sampled frame
  // must be below it.
  EXPECT_LT(smallest_scale, 0.99f) << "the pop overshoots on its way back";
  EXPECT_FALSE(count->is_visible()) << "the burst is over after 1.2 s";
  EXPECT_FLOAT_EQ(count->scale.x, 1.0f);
  EXPECT_TRUE(timer->is_visible());
  // The player is the lower of the two.
  EXPECT_EQ(timer->text, "Гонка " + TeamStats::fmt_time(team->race_time - dt) + " · ты 2-й по высоте");

  // Behind a menu both labels hide; back from it, no second burst.
  hud->set_menu_mode(true);
  frames();
  EXPECT_FALSE(timer->is_visible());
  hud->set_menu_mode(false);
  frames();
  EXPECT_TRUE(timer->is_visible());
  EXPECT_FALSE(count->is_visible());
  // The total is cumulative, so a value still at 1 means that coming back from the menu started no
  // new sound.
  EXPECT_EQ(sounds("race_go"), 1);

  team->race_phase = Team::DONE;
  // The winner is a slot number, and slot 1 carries the second name of the list.
  team->race_winner = 1;
  team->race_time = 83.4;
  frames();
  EXPECT_EQ(timer->text, "Финиш: " + TeamStats::fmt_time(83.4) + " · победа: Борис");
  team->race_phase = Team::OFF;
  frames();
  EXPECT_FALSE(timer->is_visible());
}

TEST_F(TeamHudTest, ALateJoinerSeesTheRaceRunningWithoutABurst) {
  team_of(3, 40.0f);
  team->mode = std::string(Team::RACE_MODE);
  // The overlay meets the race already running and has not seen its countdown, so it must not take
  // the first frame for a start.
  team->race_phase = Team::RUN;
  team->race_time = 12.0;
  // The mates stand at 50 and 60 m, so lifting the player from 40 to 100 m makes first place.
  climber->set_global_position(eng::Vector3(0.0f, 100.0f, 0.0f));
  frames(3);
  TeamHud* th = team_hud();
  EXPECT_FALSE(th->count_label()->is_visible());
  // Exactly zero, so no burst was ever begun, which a hidden label alone would not prove.
  EXPECT_EQ(th->burst_time(), 0.0f);
  EXPECT_EQ(sounds("race_go"), 0);
  EXPECT_EQ(th->timer_label()->text, "Гонка " + TeamStats::fmt_time(12.0) + " · ты 1-й по высоте");
  // A climber outside the team gets the time without a place.
  EXPECT_EQ(TeamHud::timer_text(*team, nullptr), "Гонка " + TeamStats::fmt_time(12.0));
}

TEST_F(TeamHudTest, HeightBarDotsSitByHeightAndCloseOnesStepAside) {
  const float s = TeamHud::size_factor(H);
  // The factor is 0.8 at 720 px and is held between 0.6 and 2.0, which the small and the large
  // screen below reach.
  EXPECT_FLOAT_EQ(s, 0.8f);
  EXPECT_FLOAT_EQ(TeamHud::size_factor(400.0f), 0.6f);
  EXPECT_FLOAT_EQ(TeamHud::size_factor(2400.0f), 2.0f);
  const float y0 = 0.62f * H;
  const float y1 = 168.0f * s;
  // With s = 0.8 the bar runs from 446.4 at height 0 to 134.4 at H_MAX. Clamped cases are written
  // as y0 or y1 directly, since this helper does not clamp.
  auto y_at = [&](float h) { return y0 + (y1 - y0) * h / TeamHud::H_MAX; };
  const float d = TeamHud::DOT_SHIFT * s;
  struct Case {
    std::vector<float> heights;  // lowest first
    std::vector<eng::Vector2> places;
  };
  // A dot too close to another steps left, the next such dot right. The fourth case shows that the
  // turn carries on along the bar: 51 goes left and 121, in a separate pair, goes right. Heights
  // off the scale stop at its ends, and in the last case 200 steps aside from 158 because its
  // place is judged after that clamping.
  const Case cases[] = {
      {{10.0f, 80.0f, 150.0f}, {{0.0f, y_at(10.0f)}, {0.0f, y_at(80.0f)}, {0.0f, y_at(150.0f)}}},
      {{50.0f, 51.0f}, {{0.0f, y_at(50.0f)}, {-d, y_at(51.0f)}}},
      {{50.0f, 51.0f, 52.0f}, {{0.0f, y_at(50.0f)}, {-d, y_at(51.0f)}, {d, y_at(52.0f)}}},
      {{50.0f, 51.0f, 120.0f, 121.0f}, {{0.0f, y_at(50.0f)}, {-d, y_at(51.0f)}, {0.0f, y_at(120.0f)}, {d, y_at(121.0f)}}},
      {{-3.0f, 170.0f}, {{0.0f, y0}, {0.0f, y1}}},
      {{158.0f, 200.0f}, {{0.0f, y_at(158.0f)}, {-d, y1}}},
  };
  for (const Case& c : cases) {
    // The x values are offsets from the bar's line, not screen positions, while y is on the
    // screen.
    const std::vector<eng::Vector2> got = TeamHud::dot_places(c.heights, y0, y1, s);
    ASSERT_EQ(got.size(), c.places.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.places[i].x, 1e-3f) << "dot " << i << " of " << c.heights.size();
      EXPECT_NEAR(got[i].y, c.places[i].y, 1e-3f) << "dot " << i << " of " << c.heights.size();
    }
  }
}

TEST_F(TeamHudTest, TheBarShowsOnlyForATeamInPlay) {
  team_of(1);
  TeamHud* th = team_hud();
  EXPECT_FALSE(th->bar_shown()) << "a team of one has no bar";
  Climber* mate = spawn(eng::Vector3(3.0f, 5.0f, 0.0f), false);
  team->add_member(mate, 1);
  frames();
  EXPECT_TRUE(th->bar_shown());
  hud->set_menu_mode(true);
  frames();
  EXPECT_FALSE(th->bar_shown()) << "behind a menu";
  // The menu is closed before the finale opens, so the finale is the one thing left that can hide
  // the bar.
  hud->set_menu_mode(false);
  th->show_finale(TeamSummary{});
  frames();
  EXPECT_FALSE(th->bar_shown()) << "behind the finale";
}

// The texts of a card's labels, in order.
std::vector<std::string> card_texts(const eng::Node* card) {
  std::vector<std::string> out;
  // Expects a card whose first child is the column of texts. A card with no children would make
  // front() undefined, and labels nested deeper than the column are not collected.
  const eng::Node* column = card->children().front().get();
  for (const auto& child : column->children())
    if (auto* l = dynamic_cast<const eng::Label*>(child.get())) out.push_back(l->text);
  return out;
}

// Fills in the award and the two lines alike for everyone, so cards differ in slot, place, time
// and name. A negative time stands for a climber who has not reached the top.
TeamSummary::Card card(int slot, int place, double time, std::string name) {
  TeamSummary::Card c;
  c.slot = slot;
  c.place = place;
  c.time = time;
  c.name = std::move(name);
  c.title = "Спаситель";
  c.desc = "поймал друзей 2 раза";
  c.lines = {"Высота: 162 м", "Поймал друзей: 2 · срывов: 1"};
  return c;
}

TEST_F(TeamHudTest, FinaleHeadsAndCardsFollowTheSummary) {
  team_of(2);
  TeamHud* th = team_hud();
  TeamSummary race;
  race.mode = "race";
  race.winner = 2;
  race.time = 95.0;
  // The cards are in finishing order, with slots 2, 0, 1. The head has to find the winner by slot:
  // using 2 as an index would name Борис instead of Вера.
  race.cards = {card(2, 1, 95.0, "Вера"), card(0, 2, 101.5, "Аня"), card(1, 3, -1.0, "Борис")};
  th->show_finale(race);
  EXPECT_TRUE(th->is_finale_open());
  EXPECT_EQ(th->finale_head()->text, "ПОБЕДА: Вера!");
  EXPECT_EQ(th->finale_sub()->text, "Гонка до Обсерватории · время победителя " + TeamStats::fmt_time(95.0));
  ASSERT_EQ(th->cards()->child_count(), 3u);
  EXPECT_EQ(card_texts(th->cards()->children()[0].get()),
            (std::vector<std::string>{"1 место  ·  " + TeamStats::fmt_time(95.0), "Вера", "«Спаситель»",
                                      "поймал друзей 2 раза", "Высота: 162 м", "Поймал друзей: 2 · срывов: 1"}));
  // The time is -1, so the place is followed by words and not by a formatted time.
  EXPECT_EQ(card_texts(th->cards()->children()[2].get()).front(), "3 место  ·  не добрался");

  // A winner among no cards; shown again, the old cards go.
  race.winner = 3;
  th->show_finale(race);
  // No card has slot 3, so the name falls back to a dash. The count after it stays at 3 and not 6,
  // as showing again replaces the cards.
  EXPECT_EQ(th->finale_head()->text, "ПОБЕДА: —!");
  EXPECT_EQ(th->cards()->child_count(), 3u);

  // The mode is left at its default, which reads as co-op. The number of climbers in the line
  // below the head comes from the cards.
  TeamSummary coop;
  coop.time = 1234.5;
  coop.cards = {card(1, 1, 900.0, "Борис"), card(0, 2, 950.0, "Аня"), card(3, 3, -1.0, "Глеб")};
  th->show_finale(coop);
  EXPECT_EQ(th->finale_head()->text, "ВСЯ КОМАНДА НА ВЕРШИНЕ!");
  EXPECT_EQ(th->finale_sub()->text,
            "ТЕЗ-0 покорён вместе · 3 альпиниста · в пути " + TeamStats::fmt_time(1234.5));
  // In co-op the card tells the order of arrival without a time, and a time of -1 reads as still
  // on the way.
  EXPECT_EQ(card_texts(th->cards()->children()[1].get()).front(), "на вершине 2-м");
  EXPECT_EQ(card_texts(th->cards()->children()[2].get()).front(), "ещё в пути");

  // Nothing known: co-op, no cards, no time.
  th->show_finale(TeamSummary{});
  EXPECT_EQ(th->finale_head()->text, "ВСЯ КОМАНДА НА ВЕРШИНЕ!");
  EXPECT_EQ(th->finale_sub()->text, "ТЕЗ-0 покорён вместе · 0 альпиниста · в пути " + TeamStats::fmt_time(0.0));
  EXPECT_EQ(th->cards()->child_count(), 0u);

  // Too many cards are cut to four; a name full of format marks reads as it is.
  TeamSummary big;
  big.mode = "race";
  big.winner = 0;
  // Slots repeat as 0, 1, 2, 3, 0 and so on, so slot 0 occurs three times and only its first card
  // has the odd name. The head shows that name, so the first match wins.
  for (int i = 0; i < 9; ++i) big.cards.push_back(card(i % 4, i + 1, 10.0 * i, i == 0 ? "%s%n%d" : "Игрок"));
  th->show_finale(big);
  EXPECT_EQ(th->cards()->child_count(), 4u);
  // The name must reach the text as an argument and not as part of a format string, where %s or %n
  // would be interpreted.
  EXPECT_EQ(th->finale_head()->text, "ПОБЕДА: %s%n%d!");
  EXPECT_EQ(card_texts(th->cards()->children()[0].get())[1], "%s%n%d");
}

TEST_F(TeamHudTest, NewRaceShowsForTheHostAndLocalPlayOnly) {
  team_of(2);
  TeamHud* th = team_hud();
  TeamSummary race;
  race.mode = "race";
  TeamSummary coop;
  struct Case {
    bool session;
    CoopSession::Kind kind;
    bool race;
    bool shown;
  };
  // The button needs three things at once: a session, a kind of LOCAL or HOST, and a race. Each
  // row that hides it breaks just one of these conditions, apart from the first, which has no
  // session and so ignores its kind.
  const Case cases[] = {
      {false, CoopSession::Kind::SOLO, true, false}, {true, CoopSession::Kind::SOLO, true, false},
      {true, CoopSession::Kind::LOCAL, true, true},  {true, CoopSession::Kind::HOST, true, true},
      {true, CoopSession::Kind::CLIENT, true, false}, {true, CoopSession::Kind::HOST, false, false},
  };
  for (const Case& c : cases) {
    CoopSession* session = c.session ? scene.root()->make_child<CoopSession>() : nullptr;
    if (session) session->kind = c.kind;
    th->show_finale(c.race ? race : coop);
    EXPECT_EQ(th->restart_button()->is_visible(), c.shown) << int(c.kind) << " race " << c.race;
    EXPECT_TRUE(th->close_button()->is_visible());
    EXPECT_EQ(th->close_button()->text, "Продолжить (E)");
    th->hide_finale();
    if (session) {
      session->kind = CoopSession::Kind::SOLO;
      // The session leaves the tree before the next pass, so each case sees no session but its
      // own.
      scene.root()->remove_child(session);
    }
  }
  // Touch mode has no key to hint at, so the same button loses its (E).
  set_touch(true);
  th->show_finale(coop);
  EXPECT_EQ(th->close_button()->text, "Продолжить");
}

TEST_F(TeamHudTest, TheFinaleFadesInTakesThePointerAndClosesByItsKeys) {
  team_of(2);
  TeamHud* th = team_hud();
  // Starts from the captured mouse of normal play, so that both the release on showing and the
  // capture on closing can be seen as changes.
  input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
  th->show_finale(TeamSummary{});
  EXPECT_EQ(input->mouse_mode(), eng::Input::MouseMode::VISIBLE) << "the pointer is freed for the buttons";
  EXPECT_FLOAT_EQ(th->finale()->modulate.a, 0.0f);
  // 10 frames are 1/6 s, half of the 1/3 s fade. The 20 that follow run past its end, which checks
  // that the alpha stops at 1.
  frames(10);
  EXPECT_NEAR(th->finale()->modulate.a, 0.5f, 0.02f) << "a third of a second to full";
  frames(20);
  EXPECT_FLOAT_EQ(th->finale()->modulate.a, 1.0f);
  hud->set_menu_mode(true);
  frames();
  // The menu makes the finale transparent without closing it, so it can come back when the menu
  // goes.
  EXPECT_FLOAT_EQ(th->finale()->modulate.a, 0.0f) << "it waits behind the menu";
  hud->set_menu_mode(false);

  // Clicks anywhere land on the finale: the top bar's mode button behind it does nothing.
  eng::Button* mode = hud->button("mode");
  // A bare spot near the lower left corner that counts as interface just because the finale covers
  // the screen. The last line of the test asks about the same spot after closing and gets false.
  EXPECT_TRUE(hud->is_over_ui(eng::Vector2(5.0f, 700.0f)));
  click(mode);
  EXPECT_FALSE(TouchMode::enabled()) << "the click behind the finale was blocked";
  EXPECT_EQ(hud->toast_time(), 0.0f);

  struct Case {
    eng::Key key;
    const char* what;
  };
  // Each key stands for another action that may close the finale. It has to be shown anew in each
  // pass, since the key before has closed it.
  for (const Case& c : {Case{eng::Key::E, "clip_rope"}, Case{eng::Key::SPACE, "jump"}, Case{eng::Key::RETURN, "ui_accept"}}) {
    th->show_finale(TeamSummary{});
    input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);
    // The press must be consumed, or the key that closes the finale would also clip the rope or
    // jump in the game.
    EXPECT_TRUE(input->feed_event(eng::InputEvent::make_key(c.key, true))) << c.what << " is consumed";
    input->feed_event(eng::InputEvent::make_key(c.key, false));
    EXPECT_FALSE(th->is_finale_open()) << c.what;
    EXPECT_EQ(input->mouse_mode(), eng::Input::MouseMode::CAPTURED) << "the camera has the mouse again";
  }
  EXPECT_FALSE(input->feed_event(eng::InputEvent::make_key(eng::Key::E, true))) << "closed, E goes to the game";
  input->feed_event(eng::InputEvent::make_key(eng::Key::E, false));
  EXPECT_FALSE(hud->is_over_ui(eng::Vector2(5.0f, 700.0f)));
}

TEST_F(TeamHudTest, NewRaceAsksTheGameFlowOrJustCloses) {
  team_of(2);
  TeamHud* th = team_hud();
  CoopSession* session = scene.root()->make_child<CoopSession>();
  // A local session is needed for the restart button to show, otherwise there would be nothing to
  // click.
  session->kind = CoopSession::Kind::LOCAL;
  TeamSummary race;
  race.mode = "race";

  th->show_finale(race);
  // A frame has to lay out the finale before the click, which aims at the button's rectangle.
  frames();
  click(th->restart_button());
  EXPECT_FALSE(th->is_finale_open()) << "with no game flow the button only closes";

  // Added only now, so the first half has run without a game flow and the second half shows the
  // difference made by this node.
  auto* flow = scene.root()->make_child<RestartRecorder>();
  th->show_finale(race);
  frames();
  click(th->restart_button());
  EXPECT_EQ(flow->restarts, 1);
  // Asking for a restart does not close the finale. The recorder does nothing but count, so the
  // finale stays open until the close button is clicked.
  EXPECT_TRUE(th->is_finale_open()) << "the game flow closes it when the race restarts";
  click(th->close_button());
  EXPECT_FALSE(th->is_finale_open());
  EXPECT_EQ(flow->restarts, 1);
  session->kind = CoopSession::Kind::SOLO;
}

TEST_F(TeamHudTest, SignalButtonsSendEmotesInTouchMode) {
  team_of(2);
  TeamHud* th = team_hud();
  EXPECT_FALSE(th->signal_button()->is_visible()) << "on PC the wheel is the way";
  set_touch(true);
  frames();
  eng::Button* signal = th->signal_button();
  ASSERT_TRUE(signal->is_visible());
  EXPECT_EQ(signal->text, "Сигнал");
  const eng::Rect2 r = signal->global_rect();
  EXPECT_EQ(r.position, eng::Vector2(18.0f, 150.0f));
  // The touch area reaches beyond the button: a point 5 px out on both axes, (13, 145), still
  // counts, while 7 px out, (11, 143), does not.
  EXPECT_TRUE(hud->is_over_ui(r.position - eng::Vector2(5.0f)));
  EXPECT_FALSE(hud->is_over_ui(r.position - eng::Vector2(7.0f)));
  EXPECT_FALSE(th->emote_row()->is_visible());

  tap(signal);
  ASSERT_TRUE(th->emote_row()->is_visible());
  // The row has just become visible, and its buttons need a frame to get their places before they
  // can be measured or tapped.
  frames();  // laid out
  eng::Button* wave = th->emote_button(Emotes::WAVE);
  EXPECT_EQ(wave->text, "Помахать");
  EXPECT_EQ(th->emote_button(Emotes::PING)->text, "Метка «Сюда!»");
  // The row opens to the right of the signal button, which starts at x = 18, so the two do not
  // overlap.
  EXPECT_GE(th->emote_button(Emotes::PING)->global_rect().position.x, 160.0f);
  EXPECT_TRUE(hud->is_over_ui(wave->global_rect().center()));
  tap(wave);
  // The tap leaves the signal in the static field of the local input source and folds the row in
  // the same step.
  EXPECT_EQ(LocalInputSource::pending_emote, Emotes::WAVE);
  EXPECT_FALSE(th->emote_row()->is_visible());
  // The first tap unfolds the row again after the choice folded it, and the second one folds it.
  tap(signal);
  tap(signal);
  EXPECT_FALSE(th->emote_row()->is_visible()) << "a second tap folds the row";

  // The finale and the menu take the button away, and the row with it.
  tap(signal);
  // The row is unfolded when the finale opens, so the check below shows that it is put away
  // together with its button.
  th->show_finale(TeamSummary{});
  frames();
  EXPECT_FALSE(signal->is_visible());
  EXPECT_FALSE(th->emote_row()->is_visible());
}

}  // namespace
}  // namespace tez::test
