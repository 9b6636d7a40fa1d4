// Every tuning value of one climber: body, walking, hands, feet and wall, swing and jumps,
// hand fatigue, chalk, environment, belay rope, the easy allowances, the hard factors and
// gear. A plain record; each climber owns its own (gear modifiers are written into it).
// Rates given per second are multiplied by the tick's time step; strength is on the hand's
// 0..hand_max_strength scale.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace tez {

class ClimberConfig {
 public:
  // --- body ("Тело") ---
  // kg: the body's mass
  float mass = 55.0f;
  // factor: the body's gravity factor
  float gravity_scale = 1.0f;
  // 1/s: the body's linear damping applied by the physics engine
  float linear_damp = 0.04f;
  // m: radius of the body's capsule
  float capsule_radius = 0.25f;
  // m: total height of the capsule
  float capsule_height = 1.2f;
  // m: height of both shoulders above the body centre
  float shoulder_height = 0.2f;
  // m: sideways offset of each shoulder from the centre line
  float shoulder_width = 0.19f;
  // m: a climber whose centre falls below this height respawns
  float kill_height = -30.0f;

  // --- walking ("Ходьба") ---
  // m/s: horizontal speed on the ground at full stick
  float walk_speed = 4.2f;
  // m/s²: how fast the horizontal ground velocity approaches the wanted one
  float ground_accel = 30.0f;
  // m/s²: air control
  float air_accel = 5.0f;
  // m/s: air control and air steer add speed only while the speed along the steering direction is below this
  float air_max_speed = 3.0f;
  // m/s: upward speed of a ground jump
  float jump_speed = 5.2f;
  // s: a ground jump is still allowed this long after leaving the ground
  float coyote_time = 0.12f;
  // cosine: the least upward component of a contact normal that counts as floor
  float floor_min_normal_y = 0.55f;
  // m: how far below the capsule's bottom sphere the ground probe reaches
  float ground_probe_depth = 0.08f;
  // 1/s: rate of the exponential smoothing of the facing yaw
  float turn_speed = 12.0f;

  // --- hands ("Руки") ---
  // m: the arm-rope length while not pulling
  float arm_length = 0.68f;
  // m: a fully extended reach
  float reach_length = 0.82f;
  // m: reach at the start of an extension
  float reach_start = 0.35f;
  // s: time of a full extension
  float reach_time = 0.12f;
  // m: radius of the assist sphere of the grip search
  float grab_assist_radius = 0.24f;
  // m: the arm-rope length while pulling up
  float pull_length = 0.42f;
  // m/s: how fast an arm rope shortens toward its target
  float pull_speed = 1.1f;
  // m/s: how fast an arm rope lengthens toward its target
  float lower_speed = 1.6f;
  // count (integer): relaxation passes of the arm-rope constraint per tick
  int rope_iterations = 4;
  // fraction: share of an arm rope's overstretch corrected per pass
  float rope_stiffness = 0.6f;
  // s: a hand released with cooldown cannot reach again for this long
  float regrab_delay = 0.18f;
  // s: a hand released with cooldown ignores the body it let go for this long
  float ignore_released_hold_time = 0.35f;
  // m: length of the aim ray
  float aim_distance = 60.0f;

  // --- feet and wall ("Ноги и стена") ---
  // m: length of the two forward feet rays
  float feet_reach = 0.7f;
  // cosine: a feet-ray hit counts as wall when the absolute upward component of its normal is at most this
  float wall_max_normal_y = 0.75f;
  // m/s: sideways speed on the wall at full stick
  float wall_shimmy_speed = 1.3f;
  // m/s: up-the-wall speed on the wall at full forward stick
  float wall_step_speed = 1.1f;
  // m/s²: approach rate of the wall velocity, and of the press speed
  float wall_accel = 8.0f;
  // m/s: speed into the wall held while standing on it
  float wall_press_speed = 0.4f;

  // --- swing and jumps ("Маятник и прыжки") ---
  // m/s²: stick acceleration while hanging or on the rope
  float swing_accel = 7.0f;
  // factor: the swing acceleration is multiplied by this while pushing along the current horizontal motion
  float swing_pump_bonus = 1.5f;
  // m/s: upward part of a wall kick
  float kick_up = 6.2f;
  // m/s: away-from-wall part of a wall kick
  float kick_away = 1.6f;
  // m/s: stick part of a wall kick
  float kick_steer = 2.8f;
  // m/s: base speed of a dyno
  float dyno_base = 3.6f;
  // factor: a dyno adds this times the current speed, capped at 8 m/s
  float dyno_speed_gain = 0.35f;
  // factor: upward bias added to the look direction of a dyno
  float dyno_up_bias = 0.55f;
  // m/s: rise speed of the mantle's first phase
  float mantle_rise_speed = 3.4f;
  // m/s: speed of the mantle's second phase onto the ledge
  float mantle_forward_speed = 2.6f;
  // s: a mantle ends after this long whatever happens
  float mantle_max_time = 1.4f;
  // m: how far behind the highest hand the mantle probe looks for a ledge top
  float mantle_search_inward = 0.45f;

  // --- hand fatigue ("Усталость рук") ---
  // strength: full strength of a hand
  float hand_max_strength = 100.0f;
  // strength/s: drain of one hand carrying the whole load on a plain hold
  float hand_drain_full = 9.0f;
  // fraction: share of the load that planted feet carry
  float feet_support = 0.62f;
  // strength/s: extra drain while pulling up, shared among the gripping hands
  float drain_pull = 8.0f;
  // strength/s: recovery of a free hand on the ground with no hand gripping
  float recover_ground = 22.0f;
  // strength/s: recovery of a free hand otherwise
  float recover_shake = 10.0f;
  // s: a hand starts recovering this long after it stopped gripping
  float recover_delay = 0.35f;
  // strength: below this strength a loaded hand builds slip
  float slip_threshold = 22.0f;
  // 1/s: slip build rate near zero strength
  float slip_rate = 0.9f;
  // 1/s: slip decay rate of a strong, dry hand
  float slip_recover = 1.6f;
  // strength: a hand that slipped off below this strength is tired until it recovers to it
  float tired_recover = 28.0f;
  // strength: taken from every gripping hand by a wall kick
  float kick_cost = 6.0f;
  // strength: taken from every gripping hand by a dyno
  float dyno_cost = 9.0f;
  // strength: taken from every gripping hand by a mantle
  float mantle_cost = 3.0f;

  // --- chalk ("Магнезия") ---
  // s: length of chalking one hand
  float chalk_time = 0.55f;
  // s: time a full coat of chalk lasts while gripping a plain hold
  float chalk_duration = 35.0f;
  // factor: drain multiplier at full chalk
  float chalk_drain_factor = 0.62f;
  // factor: slide multiplier at full chalk
  float chalk_slide_factor = 0.22f;

  // --- environment: wind, water, ice ("Окружение: ветер, вода, лёд") ---
  // factor: share of the horizontal wind added to the wanted walking velocity (wind zone
  // that pushes on the ground)
  float wind_ground_drift = 0.07f;
  // 1/s: wind acceleration factor while airborne
  float wind_air = 0.6f;
  // 1/s: wind acceleration factor while hanging on the belay or team rope
  float wind_rope = 0.8f;
  // 1/s: wind acceleration factor while hanging by one hand
  float wind_hang_one = 2.4f;
  // 1/s: wind acceleration factor while hanging by two hands
  float wind_hang_two = 0.12f;
  // 1/s: velocity drag of a one-hand hang in wind, scaled by the wind strength
  float wind_hang_drag = 3.0f;
  // 1/s: wind acceleration factor on the wall with two hands
  float wind_wall_two = 0.03f;
  // 1/s: wind acceleration factor on the wall with one hand
  float wind_wall_one = 0.4f;
  // m/s: a wind stronger than this blows the feet of a one-handed wall climber off
  float wind_blow_feet = 6.0f;
  // 1/s: slip build rate of a wet, loaded hand
  float wet_slip_rate = 0.22f;
  // m/s: anchor slide speed of a fully wet hand
  float wet_slide = 0.06f;
  // factor: ground acceleration multiplier on ice
  float ice_accel = 0.1f;

  // --- belay ("Страховка") ---
  // m: reach of the clip probes to a ring
  float clip_radius = 1.5f;
  // m: rope length
  float rope_max_length = 45.0f;
  // m: slack kept while secure and added on clipping
  float rope_slack = 0.7f;
  // 1/s²: catch spring, acceleration per metre of stretch
  float rope_spring = 70.0f;
  // 1/s: catch damping on the stretching speed
  float rope_damping = 5.0f;
  // m/s: rope shortening while pulling up on a taut rope
  float rope_climb_speed = 0.9f;

  // --- touch mode allowances ("Сенсорный режим (поблажки)") ---
  // factor: multiplies every strength drain and jump cost
  float assist_drain_factor = 0.5f;
  // factor: multiplies the wet slide and wet slip
  float assist_wet_factor = 0.45f;
  // m/s²: air steering acceleration toward the frame's magnet_point
  float assist_air_steer = 3.2f;
  // m: air steering works only within this distance of the target
  float assist_air_range = 2.8f;
  // s: low end of the rotten beam's easy break time
  float assist_rotten_min = 3.5f;
  // s: high end of the rotten beam's easy break time
  float assist_rotten_max = 4.0f;

  // --- hardcore ("Хардкор") ---
  // factor: multiplies every strength drain and jump cost
  float hard_drain_factor = 1.4f;
  // factor: multiplies the wet slide and wet slip
  float hard_wet_factor = 1.3f;
  // factor: multiplies chalk_duration
  float hard_chalk_factor = 0.6f;
  // factor: multiplies the rotten beam's break time
  float hard_rotten_factor = 0.7f;

  // --- gear ("Снаряжение") ---
  // factor: how fast water washes chalk off a wet hand
  float wet_chalk_wash = 1.0f;
  // --- by name ----------------------------------------------------------------------------
  // One tuning value reachable by its text key (the gear step and the editing view).
  struct Field {
    std::string_view name;
    int section = 0;  // index into SECTIONS
    float ClimberConfig::*member = nullptr;
  };

  // The twelve section titles of the editing view, in order.
  static const std::array<std::string_view, 12> SECTIONS;
  // Every real-valued field in record order (rope_iterations, the one integer, is reached
  // by name too but has no entry here).
  static const std::span<const Field> FIELDS;
  // The keys that worn gear adjusts, and the two of them whose modifier replaces the value
  // (the other five multiply it).
  static const std::array<std::string_view, 7> GEAR_KEYS;
  static const std::array<std::string_view, 2> GEAR_ABSOLUTE;

  // The value of a field given as a text key; nullopt for an unknown key.
  std::optional<float> get(std::string_view key) const;
  // Writes a field given as a text key (rope_iterations takes the value rounded); false for
  // an unknown key.
  bool set(std::string_view key, float value);
  static bool is_gear_absolute(std::string_view key);
};

}  // namespace tez
