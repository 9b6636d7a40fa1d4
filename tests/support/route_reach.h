// Whether a lone climber can get through each piece of a built route: the floors (tops of the
// piece's environment bodies) and grips (its holds and its mechanisms' holds at rest) become
// spots, the reach limits of a climber join them into links, and each piece must chain from
// where the climber arrives to where it leaves. Mechanisms add the spots of their other end of
// travel by one rule per kind; jump links are allowed only in the kinds that ask for a jump.
//
// Geometry only: no physics step runs. The limits come from a ClimberConfig once, and the
// climbing tests check that the real climber closes gaps at those limits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/transform3d.h"
#include "engine/scene/node3d.h"
#include "player/climber_config.h"
#include "world/hold.h"

namespace tez::test {

class RouteReach {
 public:
  // Every reach limit of a climber, in metres.
  struct Limits {
    // Height of the shoulders above the floor stood on.
    float shoulder = 0.0f;
    // Shoulder to a grip, standing.
    float stand = 0.0f;
    // Grip to grip while hanging from one hand: level across, and straight up.
    float hand = 0.0f;
    float hand_up = 0.0f;
    // Grip to a floor top: how far above the hand, in from it and below it a mantle finds the
    // top.
    float mantle_up = 0.0f;
    float mantle_in = 0.0f;
    float mantle_down = 0.0f;
    // Grip to a floor below: how far in from the hand the floor must reach to land on.
    float drop_in = 0.0f;
    // Floor to floor: a gap walked over, a rise stepped (hopped) up, a drop let down.
    float walk_gap = 0.0f;
    float walk_rise = 0.0f;
    float step_up = 0.0f;
    float safe_drop = 0.0f;
    // A ground jump: the rise of the body at the apex and the run out to it.
    float jump_up = 0.0f;
    float jump_out = 0.0f;
    // A dyno from a grip: the extra distance it carries the free hand.
    float dyno = 0.0f;
    // A free hang pumped by the stick: the hand to the body's centre, the lean of the swing's
    // fastest point ahead of the hand (rad) and the speed there.
    float hang_drop = 0.0f;
    float swing_lean = 0.0f;
    float swing_speed = 0.0f;
    // A dyno's push, what it adds of the body's own speed, and its lift on the look.
    float dyno_base = 0.0f;
    float dyno_gain = 0.0f;
    float dyno_lift = 0.0f;
    float gravity = 0.0f;
    // A belay ring clips within this of a probe 0.3 m over a shoulder; hanging, the shoulders
    // hang an arm below the hand.
    float clip = 0.0f;
    float hang_arm = 0.0f;

    static Limits of(const ClimberConfig& config);
  };

  enum class LinkKind { WALK, STEP, DROP, STAND, HAND, MANTLE, LET_GO, JUMP, DYNO, RIDE, CLIP, SWING };
  static std::string_view link_name(LinkKind kind);

  // A floor (a convex outline at one height), a grip (a hold, or a point a mechanism's hold
  // passes through) or a belay ring's clip point (clipped to, never climbed on).
  struct Spot {
    bool floor = false;
    float y = 0.0f;
    std::vector<eng::Vector3> outline;
    Hold* hold = nullptr;
    eng::Vector3 point{0.0f};
    std::string what;
    // Rides join spots of the same mechanism (-1: none).
    int ride = -1;
    bool ring = false;
    eng::Vector3 centre() const;
    // How far a floor's outline lies from a point, seen from above (0 over it).
    float gap_to(const eng::Vector3& p) const;
  };

  // A possible link and its length (the metres it asks of the limit that allows it).
  struct Link {
    LinkKind kind = LinkKind::WALK;
    float length = 0.0f;
    bool ok = false;
    // How far over its limit a refused link is (m).
    float over = 0.0f;
    eng::Vector3 from{0.0f};
    eng::Vector3 to{0.0f};
  };

  struct Result {
    std::string group;
    std::string kind;
    int tier = -1;
    int number = -1;
    bool ok = false;
    Link longest;
    std::string rule;
    // Set when the piece breaks: its nearest missed link.
    std::string failure;
    std::string line() const;
  };

  explicit RouteReach(const Limits& limits) : lim(limits) {}

  // The kinds whose plaques ask for a jump, and those of them hung from free bars that the
  // climber swings on first.
  static bool jump_allowed(std::string_view kind);
  static bool swing_allowed(std::string_view kind);
  // The kind of a group from its name: "climb", "corner", "topout", "camp", ...; empty when
  // it is not a piece of the route.
  static std::string kind_of(std::string_view group, int* tier = nullptr, int* number = nullptr);

  // The floors and grips of a group, with its mechanisms' ends of travel; the rule applied.
  std::vector<Spot> spots_of(eng::Node* group, std::string* rule) const;
  // Floors of environment bodies below a node (the mountain's tiers), tops only.
  static std::vector<Spot> floors_of(eng::Node* node);

  // The link a climber at a may take to b, with jumps allowed or not, and swings from a free
  // hang.
  Link link(const Spot& a, const Spot& b, bool jumps, bool swings = false) const;

  // Chains the group from arrival to the highest floor it leaves from (or to `leave` when
  // given); fills longest and failure. Without ramps, the group's sloped floors (a walk round
  // its climb) are left out.
  Result check(eng::Node3D* group, const Spot* arrival, const std::vector<Spot>& context, const Spot* leave = nullptr,
               bool ramps = true) const;
  // Checks that every grip of a station (bars, levers, ladders) is in reach from some floor.
  Result check_reach(eng::Node3D* group, const std::vector<Spot>& context) const;

  // Every piece under a route root in order: the main line chained from the first floor on,
  // stations checked for reach. The mountain's tiers give the ledges; the last piece leaves
  // from its floor nearest `end` when given, else from its highest.
  std::vector<Result> check_route(eng::Node3D* root, const std::vector<Spot>& ledges,
                                  const eng::Vector3* end = nullptr) const;
  static std::string report(const std::vector<Result>& results);

  Limits lim;

 private:
  // How far a free hang's swing, and a dyno from it, miss a grip at to (<= 0: taken).
  float _swing_miss(const eng::Vector3& hand, const eng::Vector3& to) const;
  float _swing_dyno_miss(const eng::Vector3& hand, const eng::Vector3& to) const;
  static void _collect(eng::Node* node, std::vector<Spot>& out, bool floors, bool grips);
};

}  // namespace tez::test
