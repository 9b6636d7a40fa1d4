/*
 * Turns the team's per-slot counters into the end summary: titles, a finishing order and lines of
 * text. build_summary gathers the slots of the listed climbers, has titles hand out the awards,
 * then sorts the slots and fills a card for each. Records are read through value, so a key that
 * was not recorded counts as 0.
 */
#include "coop/team_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "coop/team.h"
#include "engine/core/format.h"
#include "player/climber.h"

namespace tez {

namespace {

// Keys whose amount reads as a count of times.
constexpr std::array<std::string_view, 8> TIMES_KEYS{"catches", "lifts", "rides", "feet",
                                                     "helps",   "waves", "falls", "camps_first"};

// Cuts toward zero, so 3.9 reads 3; NaN and infinity give 0, as casting them to an integer is
// undefined.
long long whole(double v) { return std::isfinite(v) ? static_cast<long long>(v) : 0; }

long long rounded(double v) { return std::isfinite(v) ? std::llround(v) : 0; }

std::string with_amount(std::string_view desc, const std::string& amount) {
  std::string out(desc);
  if (const std::size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, amount);
  return out;
}

// Rests on the -1 that blank stores: with SUMMIT_T absent, value gives 0 and the climber would
// count as arrived.
bool arrived(const TeamStats::Record& r) { return TeamStats::value(r, TeamStats::SUMMIT_T) >= 0.0; }

}  // namespace

TeamStats::Record TeamStats::blank() {
  Record r;
  for (std::string_view key : KEYS) r.emplace(key, 0.0);
  r.emplace(SUMMIT_T, -1.0);
  return r;
}

double TeamStats::value(const Record& record, std::string_view key) {
  const auto it = record.find(key);
  return it == record.end() ? 0.0 : it->second;
}

// Russian plural forms, picked by the last two digits: 1 and 21 take one, 3 and 22 take few, while
// 0, 5 and 11 to 14 take many. The sign is ignored.
std::string TeamStats::plural(long long n, std::string_view one, std::string_view few, std::string_view many) {
  const long long a = std::llabs(n);
  const long long d = a % 10;
  const long long h = a % 100;
  if (d == 1 && h != 11) return std::string(one);
  if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return std::string(few);
  return std::string(many);
}

std::string TeamStats::amount(std::string_view key, double value) {
  // Seconds are rounded while counts are cut: 4.6 gives 5 here but 4 below.
  if (key == "anchor") return eng::fmt("%d с", rounded(value));
  const long long n = whole(value);
  if (std::find(TIMES_KEYS.begin(), TIMES_KEYS.end(), key) != TIMES_KEYS.end())
    return eng::fmt("%d %s", n, plural(n, "раз", "раза", "раз"));
  return eng::fmt("%d", n);
}

std::string TeamStats::fmt_time(double seconds) {
  // The negated test also catches NaN; the -1 of a climber who has not arrived shows as a dash
  // too.
  if (!(seconds >= 0.0) || !std::isfinite(seconds)) return "—";
  // Tenths first, so 59.96 s reads 1:00.0 and never 0:60.0.
  const long long tenths = std::llround(seconds * 10.0);
  return eng::fmt("%d:%04.1f", tenths / 600, static_cast<double>(tenths % 600) / 10.0);
}

// Three passes: the winner's title first, then awards from the best score down, then fallbacks for
// whoever is left. Slots outside 0..SLOTS-1 are ignored, so a winner of -1 gives no winner's
// title.
std::array<TeamStats::Title, TeamStats::SLOTS> TeamStats::titles(std::span<const Record, SLOTS> records,
                                                                 std::span<const int> slots, int winner) {
  std::array<Title, SLOTS> out;
  std::array<bool, SLOTS> has{};
  auto listed = [&](int slot) { return slot >= 0 && slot < SLOTS; };
  for (int slot : slots)
    if (listed(slot) && slot == winner) {
      out[static_cast<std::size_t>(slot)] = {std::string(WINNER.title), std::string(WINNER.desc)};
      has[static_cast<std::size_t>(slot)] = true;
    }

  struct Candidate {
    double score;
    int slot;
    std::size_t award;
    double v;
  };
  std::vector<Candidate> candidates;
  for (std::size_t a = 0; a < TITLES.size(); ++a) {
    const Award& award = TITLES[a];
    double total = 0.0;
    for (int slot : slots)
      if (listed(slot)) total += value(records[static_cast<std::size_t>(slot)], award.key);
    for (int slot : slots) {
      if (!listed(slot)) continue;
      const double v = value(records[static_cast<std::size_t>(slot)], award.key);
      if (v < award.minimum) continue;
      // Weighted share of the team's total, plus up to 0.2 for the raw amount. With weight 1,
      // amounts 6 and 2 score 0.75 + 0.06 = 0.81 and 0.25 + 0.02 = 0.27. The floor of 0.001 keeps
      // a zero total from dividing.
      const double score = v / std::max(total, 0.001) * award.weight + std::min(v, 20.0) * 0.01;
      candidates.push_back({score, slot, a, v});
    }
  }
  // Stable, so equal scores keep the order of TITLES, then that of slots.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.score > y.score; });
  std::array<bool, TITLES.size()> taken{};
  for (const Candidate& c : candidates) {
    const auto s = static_cast<std::size_t>(c.slot);
    // One title per climber and one climber per award; a runner-up gets the award when the leader
    // already holds a title.
    if (has[s] || taken[c.award]) continue;
    const Award& award = TITLES[c.award];
    out[s] = {std::string(award.title), with_amount(award.desc, amount(award.key, c.v))};
    has[s] = true;
    taken[c.award] = true;
  }

  std::size_t next = 0;
  for (int slot : slots) {
    if (!listed(slot) || has[static_cast<std::size_t>(slot)]) continue;
    const TitleText& f = FALLBACKS[next++ % FALLBACKS.size()];
    const double max_y = value(records[static_cast<std::size_t>(slot)], "max_y");
    out[static_cast<std::size_t>(slot)] = {std::string(f.title), with_amount(f.desc, eng::fmt("%d", whole(max_y)))};
    has[static_cast<std::size_t>(slot)] = true;
  }
  return out;
}

TeamSummary TeamStats::build_summary(const Team& team) {
  const bool race = team.mode == Team::RACE_MODE;
  TeamSummary summary;
  summary.mode = team.mode;
  summary.winner = race ? team.race_winner : -1;
  summary.time = race ? team.race_time : team.play_time;

  std::vector<int> slots;
  for (const Climber* c : team.list()) slots.push_back(team.slot_of(c));
  const std::span<const Record, SLOTS> records(team.pstats);
  // Done before the sort, so ties and fallbacks follow the team's order, not the final places.
  const std::array<Title, SLOTS> awarded = titles(records, slots, summary.winner);

  auto rec = [&](int slot) -> const Record& { return records[static_cast<std::size_t>(slot)]; };
  // Arrived climbers come first, fastest to slowest; the others follow by greatest height. Equal
  // ones keep the team's order yet still get consecutive places.
  std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
    const bool ta = arrived(rec(a));
    const bool tb = arrived(rec(b));
    if (ta && tb) return value(rec(a), SUMMIT_T) < value(rec(b), SUMMIT_T);
    if (ta != tb) return ta;
    return value(rec(a), "max_y") > value(rec(b), "max_y");
  });

  int place = 1;
  for (int slot : slots) {
    const Record& r = rec(slot);
    auto n = [&](std::string_view key) { return whole(value(r, key)); };
    TeamSummary::Card card;
    card.slot = slot;
    card.name = team.name_of(team.member(slot));
    card.place = place++;
    card.time = value(r, SUMMIT_T);
    card.title = awarded[static_cast<std::size_t>(slot)].title;
    card.desc = awarded[static_cast<std::size_t>(slot)].desc;
    card.lines.push_back(eng::fmt("Высота: %d м", n("max_y")));
    card.lines.push_back(eng::fmt("Поймал друзей: %d · срывов: %d", n("catches"), n("falls")));
    // Tested before rounding: an anchor time of 0.7 s alone does not bring up the line.
    if (value(r, "anchor") >= 1.0 || value(r, "lifts") >= 1.0)
      card.lines.push_back(eng::fmt("Держал команду: %d с · на гире: %d", rounded(value(r, "anchor")), n("lifts")));
    if (value(r, "beams") + value(r, "rocks") >= 1.0)
      card.lines.push_back(eng::fmt("Сломал балок: %d · камней: %d", n("beams"), n("rocks")));
    if (value(r, "pings") + value(r, "helps") + value(r, "waves") >= 1.0)
      card.lines.push_back(eng::fmt("Сигналов команде: %d", n("pings") + n("helps") + n("waves")));
    summary.cards.push_back(std::move(card));
  }
  return summary;
}

}  // namespace tez
