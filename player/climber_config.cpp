/*
 * Lets the tuning record be read and written by text key, so that callers holding a key and a
 * number need not know the struct member behind it. A constant table ties key names to pointers to
 * float members, and both get and set scan it, applying the matching pointer to their own record.
 * One integer setting lies outside the table and is handled by name before the scan. The table and
 * the lists of section titles and gear keys are shared constants, so climbers with different
 * tuning differ only in their own records.
 */
#include "player/climber_config.h"

#include <algorithm>
#include <cmath>

namespace tez {

namespace {

// Each row gives the key, an index into SECTIONS and the member. A float member without a row is
// unknown to get and set. The scans stop at the first match, so a second row with the same key
// would never be reached. The index is a bare position: wet_chalk_wash has 11, the last of the
// twelve titles, and inserting a title earlier would shift the rows after it to the wrong heading.
constexpr ClimberConfig::Field kFields[] = {
    {"mass", 0, &ClimberConfig::mass},
    {"gravity_scale", 0, &ClimberConfig::gravity_scale},
    {"linear_damp", 0, &ClimberConfig::linear_damp},
    {"capsule_radius", 0, &ClimberConfig::capsule_radius},
    {"capsule_height", 0, &ClimberConfig::capsule_height},
    {"shoulder_height", 0, &ClimberConfig::shoulder_height},
    {"shoulder_width", 0, &ClimberConfig::shoulder_width},
    {"kill_height", 0, &ClimberConfig::kill_height},
    {"walk_speed", 1, &ClimberConfig::walk_speed},
    {"ground_accel", 1, &ClimberConfig::ground_accel},
    {"air_accel", 1, &ClimberConfig::air_accel},
    {"air_max_speed", 1, &ClimberConfig::air_max_speed},
    {"jump_speed", 1, &ClimberConfig::jump_speed},
    {"coyote_time", 1, &ClimberConfig::coyote_time},
    {"floor_min_normal_y", 1, &ClimberConfig::floor_min_normal_y},
    {"ground_probe_depth", 1, &ClimberConfig::ground_probe_depth},
    {"turn_speed", 1, &ClimberConfig::turn_speed},
    {"arm_length", 2, &ClimberConfig::arm_length},
    {"reach_length", 2, &ClimberConfig::reach_length},
    {"reach_start", 2, &ClimberConfig::reach_start},
    {"reach_time", 2, &ClimberConfig::reach_time},
    {"grab_assist_radius", 2, &ClimberConfig::grab_assist_radius},
    {"pull_length", 2, &ClimberConfig::pull_length},
    {"pull_speed", 2, &ClimberConfig::pull_speed},
    {"lower_speed", 2, &ClimberConfig::lower_speed},
    {"rope_stiffness", 2, &ClimberConfig::rope_stiffness},
    {"regrab_delay", 2, &ClimberConfig::regrab_delay},
    {"ignore_released_hold_time", 2, &ClimberConfig::ignore_released_hold_time},
    {"aim_distance", 2, &ClimberConfig::aim_distance},
    {"feet_reach", 3, &ClimberConfig::feet_reach},
    {"wall_max_normal_y", 3, &ClimberConfig::wall_max_normal_y},
    {"wall_shimmy_speed", 3, &ClimberConfig::wall_shimmy_speed},
    {"wall_step_speed", 3, &ClimberConfig::wall_step_speed},
    {"wall_accel", 3, &ClimberConfig::wall_accel},
    {"wall_press_speed", 3, &ClimberConfig::wall_press_speed},
    {"swing_accel", 4, &ClimberConfig::swing_accel},
    {"swing_pump_bonus", 4, &ClimberConfig::swing_pump_bonus},
    {"kick_up", 4, &ClimberConfig::kick_up},
    {"kick_away", 4, &ClimberConfig::kick_away},
    {"kick_steer", 4, &ClimberConfig::kick_steer},
    {"dyno_base", 4, &ClimberConfig::dyno_base},
    {"dyno_speed_gain", 4, &ClimberConfig::dyno_speed_gain},
    {"dyno_up_bias", 4, &ClimberConfig::dyno_up_bias},
    {"mantle_rise_speed", 4, &ClimberConfig::mantle_rise_speed},
    {"mantle_forward_speed", 4, &ClimberConfig::mantle_forward_speed},
    {"mantle_max_time", 4, &ClimberConfig::mantle_max_time},
    {"mantle_search_inward", 4, &ClimberConfig::mantle_search_inward},
    {"hand_max_strength", 5, &ClimberConfig::hand_max_strength},
    {"hand_drain_full", 5, &ClimberConfig::hand_drain_full},
    {"feet_support", 5, &ClimberConfig::feet_support},
    {"drain_pull", 5, &ClimberConfig::drain_pull},
    {"recover_ground", 5, &ClimberConfig::recover_ground},
    {"recover_shake", 5, &ClimberConfig::recover_shake},
    {"recover_delay", 5, &ClimberConfig::recover_delay},
    {"slip_threshold", 5, &ClimberConfig::slip_threshold},
    {"slip_rate", 5, &ClimberConfig::slip_rate},
    {"slip_recover", 5, &ClimberConfig::slip_recover},
    {"tired_recover", 5, &ClimberConfig::tired_recover},
    {"kick_cost", 5, &ClimberConfig::kick_cost},
    {"dyno_cost", 5, &ClimberConfig::dyno_cost},
    {"mantle_cost", 5, &ClimberConfig::mantle_cost},
    {"chalk_time", 6, &ClimberConfig::chalk_time},
    {"chalk_duration", 6, &ClimberConfig::chalk_duration},
    {"chalk_drain_factor", 6, &ClimberConfig::chalk_drain_factor},
    {"chalk_slide_factor", 6, &ClimberConfig::chalk_slide_factor},
    {"wind_ground_drift", 7, &ClimberConfig::wind_ground_drift},
    {"wind_air", 7, &ClimberConfig::wind_air},
    {"wind_rope", 7, &ClimberConfig::wind_rope},
    {"wind_hang_one", 7, &ClimberConfig::wind_hang_one},
    {"wind_hang_two", 7, &ClimberConfig::wind_hang_two},
    {"wind_hang_drag", 7, &ClimberConfig::wind_hang_drag},
    {"wind_wall_two", 7, &ClimberConfig::wind_wall_two},
    {"wind_wall_one", 7, &ClimberConfig::wind_wall_one},
    {"wind_blow_feet", 7, &ClimberConfig::wind_blow_feet},
    {"wet_slip_rate", 7, &ClimberConfig::wet_slip_rate},
    {"wet_slide", 7, &ClimberConfig::wet_slide},
    {"ice_accel", 7, &ClimberConfig::ice_accel},
    {"clip_radius", 8, &ClimberConfig::clip_radius},
    {"rope_max_length", 8, &ClimberConfig::rope_max_length},
    {"rope_slack", 8, &ClimberConfig::rope_slack},
    {"rope_spring", 8, &ClimberConfig::rope_spring},
    {"rope_damping", 8, &ClimberConfig::rope_damping},
    {"rope_climb_speed", 8, &ClimberConfig::rope_climb_speed},
    {"assist_drain_factor", 9, &ClimberConfig::assist_drain_factor},
    {"assist_wet_factor", 9, &ClimberConfig::assist_wet_factor},
    {"assist_air_steer", 9, &ClimberConfig::assist_air_steer},
    {"assist_air_range", 9, &ClimberConfig::assist_air_range},
    {"assist_rotten_min", 9, &ClimberConfig::assist_rotten_min},
    {"assist_rotten_max", 9, &ClimberConfig::assist_rotten_max},
    {"hard_drain_factor", 10, &ClimberConfig::hard_drain_factor},
    {"hard_wet_factor", 10, &ClimberConfig::hard_wet_factor},
    {"hard_chalk_factor", 10, &ClimberConfig::hard_chalk_factor},
    {"hard_rotten_factor", 10, &ClimberConfig::hard_rotten_factor},
    {"wet_chalk_wash", 11, &ClimberConfig::wet_chalk_wash},};

// Kept out of kFields because its value is stored as an integer, while the table's pointers
// address floats. Code that walks FIELDS therefore doesn't meet this key and has to ask for it by
// name.
constexpr std::string_view kRopeIterations = "rope_iterations";

}  // namespace

// The order must match the section numbers in kFields: "Тело" is 0 and holds mass, "Ходьба" is 1
// and holds walk_speed.
const std::array<std::string_view, 12> ClimberConfig::SECTIONS = {
    "Тело",
    "Ходьба",
    "Руки",
    "Ноги и стена",
    "Маятник и прыжки",
    "Усталость рук",
    "Магнезия",
    "Окружение: ветер, вода, лёд",
    "Страховка",
    "Сенсорный режим (поблажки)",
    "Хардкор",
    "Снаряжение",};

// A view that owns nothing; it stays valid because kFields has static storage.
const std::span<const ClimberConfig::Field> ClimberConfig::FIELDS{kFields};

// The climber stores its base values by position in this list, so the order ties a saved number to
// its key. Each name here also has a row in kFields, which is what lets get and set resolve it.
const std::array<std::string_view, 7> ClimberConfig::GEAR_KEYS = {
    "rope_max_length", "clip_radius", "wet_slip_rate", "wet_slide", "wet_chalk_wash", "chalk_duration", "chalk_time"};

// A subset of GEAR_KEYS; the other five gear keys are not absolute.
const std::array<std::string_view, 2> ClimberConfig::GEAR_ABSOLUTE = {"rope_max_length", "clip_radius"};

// An unknown key gives an empty result rather than 0, so it can't be confused with a setting whose
// value is 0. Names must match exactly, including case.
std::optional<float> ClimberConfig::get(std::string_view key) const {
  if (key == kRopeIterations) return static_cast<float>(rope_iterations);
  for (const Field& f : kFields) {
    if (f.name == key) return this->*(f.member);
  }
  return std::nullopt;
}

// Returns true only when a value was stored; on false the record is unchanged. Table values are
// written as given, without clamping, so range limits are up to the caller.
bool ClimberConfig::set(std::string_view key, float value) {
  if (key == kRopeIterations) {
    // This must come before the clamp: NaN passes through std::clamp unchanged, and rounding it to
    // an integer has no defined result. Infinities are refused too instead of becoming 0 or 1000.
    if (!std::isfinite(value)) return false;
    // Clamping first keeps the rounded number well inside int. For example, 7.6 becomes 8, 2.5
    // becomes 3 because lround rounds halves away from zero, -3 becomes 0 and 5000 becomes 1000.
    rope_iterations = static_cast<int>(std::lround(std::clamp(value, 0.0f, 1000.0f)));
    return true;
  }
  for (const Field& f : kFields) {
    if (f.name == key) {
      this->*(f.member) = value;
      return true;
    }
  }
  return false;
}

// Compares text, not addresses, so a key built at run time matches as well. An unknown key gives
// false, just like a known key that isn't in the list, so this can't be used to check that a key
// exists.
bool ClimberConfig::is_gear_absolute(std::string_view key) {
  return std::find(GEAR_ABSOLUTE.begin(), GEAR_ABSOLUTE.end(), key) != GEAR_ABSOLUTE.end();
}

}  // namespace tez
