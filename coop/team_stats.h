// The climbing team's per-player statistics and the finale's award cards: the keys every
// record holds, the award table with its minimums and weights, the titles of those who earn
// none, the race winner's title, and the texts of amounts, counts and times.
#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "coop/team_summary.h"

namespace tez {

class Team;

class TeamStats {
 public:
  TeamStats() = delete;

  // One climber's statistics: key to amount. A key a record lacks counts as 0.
  using Record = std::map<std::string, double, std::less<>>;

  static constexpr int SLOTS = 4;
  // The keys of a blank record besides "summit_t", in table order.
  static constexpr std::array<std::string_view, 16> KEYS{
      "catches", "anchor", "camps_first", "beams", "rocks",   "falls", "pings", "helps",
      "waves",   "lifts",  "rides",       "caches", "dusts", "icicles", "feet", "max_y"};
  // The summit time (s): -1 until the climber arrives.
  static constexpr std::string_view SUMMIT_T = "summit_t";

  // An award: the key it is given for, its title, its description ("%s" takes the amount
  // text), the least amount that earns it and its weight against the others.
  struct Award {
    std::string_view key;
    std::string_view title;
    std::string_view desc;
    double minimum;
    double weight;
  };
  static constexpr std::array<Award, 15> TITLES{{
      {"anchor", "Главный якорь команды", "держал друзей на себе %s", 3.0, 1.0},
      {"catches", "Спаситель", "поймал друзей %s", 1.0, 1.3},
      {"camps_first", "Первопроходец", "первым пришёл в лагерь %s", 1.0, 1.1},
      {"lifts", "Живой противовес", "висел на гире, чтобы друзья взлетели, %s", 1.0, 1.2},
      {"caches", "Кладоискатель", "открыл командных тайников: %s", 1.0, 1.15},
      {"beams", "Любитель гнилых балок", "сломал гнилых балок: %s", 1.0, 1.0},
      {"rocks", "Гроза шатких камней", "выковырял камней из стены: %s", 1.0, 0.9},
      {"dusts", "Магнезиевый маг", "облаков магнезии на друзей: %s", 1.0, 0.9},
      {"pings", "Штурман", "отметил уступов для команды: %s", 2.0, 0.85},
      {"rides", "Пассажир первого класса", "прокатился на противовесном лифте %s", 1.0, 0.8},
      {"icicles", "Сосулькоборец", "сбил сосулек под соперниками: %s", 1.0, 1.1},
      {"feet", "Цепкий", "хватал друзей за ноги %s", 2.0, 0.8},
      {"helps", "Громкий голос", "кричал «Держи меня!» %s", 2.0, 0.7},
      {"waves", "Душа компании", "помахал команде %s", 2.0, 0.6},
      {"falls", "Неваляшка", "сорвался %s — и снова в строю", 2.0, 0.75},
  }};

  // A title with its description.
  struct Title {
    std::string title;
    std::string desc;
    bool operator==(const Title&) const = default;
  };
  struct TitleText {
    std::string_view title;
    std::string_view desc;
  };
  // For climbers without an award, in turn; "%s" takes the whole metres of "max_y".
  static constexpr std::array<TitleText, 4> FALLBACKS{{
      {"Надёжное плечо", "всегда был рядом с командой"},
      {"Тихий герой", "лез без лишнего шума"},
      {"Любитель видов", "любовался горами с высоты %s м"},
      {"Турист", "шёл в своём темпе — и это главное"},
  }};
  static constexpr TitleText WINNER{"Король горы", "раньше всех у Обсерватории"};

  // Every key at 0 and "summit_t" at -1.
  static Record blank();
  // The record's amount under key, 0 when it lacks the key.
  static double value(const Record& record, std::string_view key);
  // The amount as the award texts read it: "12 с" for "anchor", "3 раза" for counts of
  // times, the whole number for anything else.
  static std::string amount(std::string_view key, double value);
  // The Russian plural form of n: one (1, 21, 101), few (2..4, 22) or many (0, 5, 11..14).
  static std::string plural(long long n, std::string_view one, std::string_view few, std::string_view many);
  // One title for each listed slot (records indexed by slot), each award to one climber at
  // most; the winner, when listed, is the king of the mountain. Unlisted slots stay empty.
  static std::array<Title, SLOTS> titles(std::span<const Record, SLOTS> records, std::span<const int> slots,
                                         int winner = -1);
  // "m:ss.s", rounded to tenths first; "—" for a negative time.
  static std::string fmt_time(double seconds);
  // The finale's summary of the team's live members.
  static TeamSummary build_summary(const Team& team);
};

}  // namespace tez
