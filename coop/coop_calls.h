// Every remote call of co-op play, declared once: its id on the wire, which way it goes, its
// channel and the types of its arguments in order. Client calls start with _c_, host calls
// with _h_; the host is authoritative, a client sends only its hello, outfit, input and warp
// requests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/transform3d.h"
#include "engine/core/variant.h"
#include "engine/net/net_call.h"

namespace tez::coop_calls {

using eng::Array;
using eng::Dictionary;
using eng::NetCall;
using eng::Vector3;
using Text = std::string;
using Tick = std::int64_t;
using Floats = std::vector<float>;

constexpr eng::NetDirection TO_HOST = eng::NetDirection::TO_HOST;
constexpr eng::NetDirection TO_CLIENTS = eng::NetDirection::TO_CLIENTS;
constexpr eng::NetChannel RELIABLE = eng::NetChannel::RELIABLE;
constexpr eng::NetChannel UNRELIABLE = eng::NetChannel::UNRELIABLE;
constexpr eng::NetChannel FRAGMENTS = eng::NetChannel::UNRELIABLE_FRAGMENTS;

// name as typed, outfit, version tag
inline constexpr NetCall<Text, Dictionary, Text> C_HELLO{1, TO_HOST, RELIABLE, "_c_hello"};
// outfit
inline constexpr NetCall<Dictionary> C_OUTFIT{2, TO_HOST, RELIABLE, "_c_outfit"};
// input dictionary
inline constexpr NetCall<Dictionary> C_INPUT{3, TO_HOST, UNRELIABLE, "_c_input"};
// camp id
inline constexpr NetCall<Text> C_WARP{4, TO_HOST, RELIABLE, "_c_warp"};
// reason
inline constexpr NetCall<Text> H_REJECT{5, TO_CLIENTS, RELIABLE, "_h_reject"};
// slot, room code, roster, rope, game description (empty when no climb runs)
inline constexpr NetCall<std::int32_t, Text, Array, bool, Dictionary> H_WELCOME{6, TO_CLIENTS, RELIABLE, "_h_welcome"};
// roster, rope, start camp, mode
inline constexpr NetCall<Array, bool, Text, Text> H_ROSTER{7, TO_CLIENTS, RELIABLE, "_h_roster"};
// slot, cleaned outfit
inline constexpr NetCall<std::int32_t, Dictionary> H_OUTFIT{8, TO_CLIENTS, RELIABLE, "_h_outfit"};
// game description
inline constexpr NetCall<Dictionary> H_START{9, TO_CLIENTS, RELIABLE, "_h_start"};
// slot, public entry, position of the new climber
inline constexpr NetCall<std::int32_t, Dictionary, Vector3> H_SPAWN{10, TO_CLIENTS, RELIABLE, "_h_spawn"};
// slot
inline constexpr NetCall<std::int32_t> H_DESPAWN{11, TO_CLIENTS, RELIABLE, "_h_despawn"};
// race phase, time, winner slot
inline constexpr NetCall<std::int32_t, float, std::int32_t> H_RACE{12, TO_CLIENTS, RELIABLE, "_h_race"};
// finale summary
inline constexpr NetCall<Dictionary> H_FINALE{13, TO_CLIENTS, RELIABLE, "_h_finale"};
// cache id, slots of those who opened it
inline constexpr NetCall<Text, std::vector<std::int32_t>> H_TEAM_CACHE{14, TO_CLIENTS, RELIABLE, "_h_team_cache"};
// slot, event name, arguments, tick
inline constexpr NetCall<std::int32_t, Text, Array, Tick> H_EVENT{15, TO_CLIENTS, RELIABLE, "_h_event"};
// slot, side, grip target, local anchor, local normal, world anchor, world normal, tick
inline constexpr NetCall<std::int32_t, std::int32_t, Array, Vector3, Vector3, Vector3, Vector3, Tick> H_GRIP{
    16, TO_CLIENTS, RELIABLE, "_h_grip"};
// effect kind, point, tick
inline constexpr NetCall<Text, Vector3, Tick> H_FX{17, TO_CLIENTS, RELIABLE, "_h_fx"};
// text, seconds on screen, tick
inline constexpr NetCall<Text, float, Tick> H_TEXT{18, TO_CLIENTS, RELIABLE, "_h_text"};
// sorted lit camp ids, by slot (always -1)
inline constexpr NetCall<std::vector<Text>, std::int32_t> H_LIT{19, TO_CLIENTS, RELIABLE, "_h_lit"};
// tick, climber snapshot per slot, team-rope triples
inline constexpr NetCall<Tick, std::map<std::int32_t, Floats>, Floats> H_SNAP{20, TO_CLIENTS, UNRELIABLE, "_h_snap"};
// tick, mechanism hash, one state per synced mechanism
inline constexpr NetCall<Tick, std::int64_t, std::vector<Floats>> H_WORLD{21, TO_CLIENTS, FRAGMENTS, "_h_world"};

}  // namespace tez::coop_calls
