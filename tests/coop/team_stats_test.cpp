// The team's statistics and award cards: plural forms, amounts, times, who earns which title,
// and the finale's cards in finishing order with their lines.
#include "coop/team_stats.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/coop/team_fixture.h"

namespace tez {
namespace {

using Record = TeamStats::Record;

TEST(TeamStatsTest, PluralFormsOfTimes) {
  const struct {
    long long n;
    const char* want;
  } cases[] = {{0, "раз"},  {1, "раз1"}, {2, "раза"}, {5, "раз"},   {11, "раз"},
               {12, "раз"}, {21, "раз1"}, {22, "раза"}, {101, "раз1"}, {112, "раз"}};
  for (const auto& c : cases) EXPECT_EQ(TeamStats::plural(c.n, "раз1", "раза", "раз"), c.want) << c.n;
}

TEST(TeamStatsTest, AmountsReadAsSecondsTimesOrNumbers) {
  const struct {
    const char* key;
    double value;
    const char* want;
  } cases[] = {
      {"anchor", 12.6, "13 с"},    {"catches", 3.0, "3 раза"}, {"falls", 21.0, "21 раз"},
      {"camps_first", 1.0, "1 раз"}, {"feet", 2.9, "2 раза"},   {"pings", 25.7, "25"},
      {"caches", 1.0, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(TeamStats::amount(c.key, c.value), c.want) << c.key;
}

TEST(TeamStatsTest, TimesRoundToTenthsBeforeTheMinutesAreTaken) {
  const struct {
    double seconds;
    const char* want;
  } cases[] = {{-1.0, "—"}, {0.0, "0:00.0"}, {7.5, "0:07.5"}, {59.96, "1:00.0"}, {125.0, "2:05.0"}, {3599.99, "60:00.0"}};
  for (const auto& c : cases) EXPECT_EQ(TeamStats::fmt_time(c.seconds), c.want) << c.seconds;
}

TEST(TeamStatsTest, ABlankRecordHoldsEveryKeyAndNoSummitTime) {
  const Record r = TeamStats::blank();
  EXPECT_EQ(r.size(), TeamStats::KEYS.size() + 1);
  for (std::string_view key : TeamStats::KEYS) EXPECT_EQ(TeamStats::value(r, key), 0.0) << key;
  EXPECT_EQ(TeamStats::value(r, "summit_t"), -1.0);
  EXPECT_EQ(TeamStats::value(r, "unknown"), 0.0);
}

std::array<Record, 4> records() {
  std::array<Record, 4> r;
  r.fill(TeamStats::blank());
  return r;
}

TEST(TeamStatsTest, TitlesGoByScoreOneAwardPerClimberAndFallbacksInTurn) {
  using T = TeamStats::Title;
  {
    // Three catches and nothing else that counts: the saviour; the other climber is the
    // first fallback.
    auto r = records();
    r[0]["catches"] = 3.0;
    r[1]["falls"] = 1.0;
    const std::vector<int> slots{0, 1};
    const auto t = TeamStats::titles(r, slots);
    EXPECT_EQ(t[0], (T{"Спаситель", "поймал друзей 3 раза"}));
    EXPECT_EQ(t[1], (T{"Надёжное плечо", "всегда был рядом с командой"}));
    EXPECT_EQ(t[2], T{}) << "an unlisted slot gets nothing";
  }
  {
    // 25 pings of a team total of 25 score 0.85 + 0.2 = 1.05: above an anchor of 4 s alone
    // (1.0 + 0.04) and below one of 6 s (1.0 + 0.06).
    for (const double anchor : {4.0, 6.0}) {
      auto r = records();
      r[2]["pings"] = 25.0;
      r[2]["anchor"] = anchor;
      const std::vector<int> slots{2};
      const auto t = TeamStats::titles(r, slots);
      EXPECT_EQ(t[2].title, anchor < 5.0 ? "Штурман" : "Главный якорь команды") << anchor;
    }
  }
  {
    // One award to one climber: the larger share takes it, the other falls back.
    auto r = records();
    r[0]["beams"] = 1.0;
    r[1]["beams"] = 3.0;
    const std::vector<int> slots{0, 1};
    const auto t = TeamStats::titles(r, slots);
    EXPECT_EQ(t[1], (T{"Любитель гнилых балок", "сломал гнилых балок: 3"}));
    EXPECT_EQ(t[0].title, "Надёжное плечо");
  }
  {
    // Below the minimum earns nothing; fallbacks follow the slot order, the third with the
    // whole metres of the climber's height.
    auto r = records();
    r[3]["pings"] = 1.0;
    r[2]["max_y"] = 87.9;
    const std::vector<int> slots{0, 1, 2, 3};
    const auto t = TeamStats::titles(r, slots);
    EXPECT_EQ(t[0].title, "Надёжное плечо");
    EXPECT_EQ(t[1], (T{"Тихий герой", "лез без лишнего шума"}));
    EXPECT_EQ(t[2], (T{"Любитель видов", "любовался горами с высоты 87 м"}));
    EXPECT_EQ(t[3], (T{"Турист", "шёл в своём темпе — и это главное"}));
  }
  {
    // The winner is the king whatever it did; its award goes to the next best.
    auto r = records();
    r[1]["catches"] = 5.0;
    r[0]["catches"] = 1.0;
    const std::vector<int> slots{0, 1};
    const auto t = TeamStats::titles(r, slots, 1);
    EXPECT_EQ(t[1], (T{"Король горы", "раньше всех у Обсерватории"}));
    EXPECT_EQ(t[0], (T{"Спаситель", "поймал друзей 1 раз"}));
  }
}

TEST(TeamStatsTest, CardsComeInOrderOfArrivalThenHeightWithTheirLines) {
  test::TeamScene s;
  const std::array<const char*, 4> names{"Аня", "Борис", "Вера", "Глеб"};
  for (int i = 0; i < 4; ++i) {
    Climber* c = s.climber(eng::Vector3(2.0f * i, 5.0f, 0.0f));
    c->player_name = names[static_cast<std::size_t>(i)];
    s.team->add_member(c, i);
  }
  Team& team = *s.team;
  team.play_time = 300.0;
  auto& p = team.pstats;
  p[0]["max_y"] = 40.0;
  p[1]["max_y"] = 90.5;
  p[1]["summit_t"] = 250.0;
  p[2]["max_y"] = 70.0;
  p[3]["max_y"] = 120.0;
  p[3]["summit_t"] = 200.0;
  p[0]["anchor"] = 4.6;
  p[0]["lifts"] = 0.0;
  p[0]["catches"] = 2.0;
  p[0]["falls"] = 3.0;
  p[2]["beams"] = 1.0;
  p[2]["pings"] = 2.0;
  p[2]["waves"] = 1.0;
  p[2]["helps"] = 1.0;

  const TeamSummary sum = TeamStats::build_summary(team);
  EXPECT_EQ(sum.mode, "coop");
  EXPECT_EQ(sum.winner, -1);
  EXPECT_DOUBLE_EQ(sum.time, 300.0);
  ASSERT_EQ(sum.cards.size(), 4u);
  const std::vector<int> order{sum.cards[0].slot, sum.cards[1].slot, sum.cards[2].slot, sum.cards[3].slot};
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0})) << "the arrived by time, then the others by height";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sum.cards[static_cast<std::size_t>(i)].place, i + 1);
  EXPECT_EQ(sum.cards[0].name, "Глеб");
  EXPECT_DOUBLE_EQ(sum.cards[0].time, 200.0);
  EXPECT_DOUBLE_EQ(sum.cards[3].time, -1.0);

  EXPECT_EQ(sum.cards[0].lines, (std::vector<std::string>{"Высота: 120 м", "Поймал друзей: 0 · срывов: 0"}));
  EXPECT_EQ(sum.cards[2].lines, (std::vector<std::string>{"Высота: 70 м", "Поймал друзей: 0 · срывов: 0",
                                                          "Сломал балок: 1 · камней: 0", "Сигналов команде: 4"}));
  EXPECT_EQ(sum.cards[3].lines, (std::vector<std::string>{"Высота: 40 м", "Поймал друзей: 2 · срывов: 3",
                                                          "Держал команду: 5 с · на гире: 0"}));
  // Catches outscore the anchor for Аня; the fallbacks go in slot order, not card order.
  EXPECT_EQ(sum.cards[3].title, "Спаситель");
  EXPECT_EQ(sum.cards[3].desc, "поймал друзей 2 раза");
  EXPECT_EQ(sum.cards[2].title, "Любитель гнилых балок");
  EXPECT_EQ(sum.cards[1].title, "Надёжное плечо");
  EXPECT_EQ(sum.cards[0].title, "Тихий герой");
}

}  // namespace
}  // namespace tez
