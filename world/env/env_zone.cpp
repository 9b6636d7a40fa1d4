/*
 * Keeps the zones now in the tree in one static list and merges those that contain a point into
 * one set of conditions. Zones join and leave the list as they enter and exit the tree. The base
 * answers zero for wind, push and wetness, so a derived zone overrides only what it changes.
 */
#include "world/env/env_zone.h"

#include <algorithm>
#include <cmath>

namespace tez {

namespace {

std::vector<EnvZone*>& registry() {
  // Created on first use, so it does not depend on the order in which source files set up their
  // statics.
  static std::vector<EnvZone*> zones;
  return zones;
}

}  // namespace

EnvZone::EnvZone(std::string name) : eng::Node3D(std::move(name)) {}

const std::vector<EnvZone*>& EnvZone::all() { return registry(); }

void EnvZone::_enter_tree() {
  // The zone may come back under another transform, so the cached inverse is dropped.
  _inverse_valid = false;
  registry().push_back(this);
}

void EnvZone::_exit_tree() { std::erase(registry(), this); }

eng::Vector3 EnvZone::local_of(const eng::Vector3& world_point) const {
  if (!_inverse_valid) {
    _inverse = global_transform().inverse();
    _inverse_valid = true;
  }
  return _inverse.xform(world_point);
}

bool EnvZone::contains(const eng::Vector3& world_point) const {
  const eng::Vector3 p = local_of(world_point);
  return std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z;
}

eng::Vector3 EnvZone::wind_at(const eng::Vector3&) const { return eng::Vector3(0.0f); }
eng::Vector3 EnvZone::push_at(const eng::Vector3&) const { return eng::Vector3(0.0f); }
float EnvZone::wet_at(const eng::Vector3&) const { return 0.0f; }

EnvSample EnvZone::sample(const eng::Vector3& point) {
  EnvSample s;
  for (const EnvZone* zone : registry()) {
    if (!zone->contains(point)) continue;
    if (zone->is_shelter()) {
      s.shelter = true;
      continue;
    }
    const eng::Vector3 w = zone->wind_at(point);
    // Compares the squared length: a wind of 0.01 m/s or less is ignored and does not set ground.
    if (glm::dot(w, w) > 0.0001f) {
      s.wind += w;
      if (zone->ground_push) s.ground = true;
    }
    s.push += zone->push_at(point);
    s.wet = std::max(s.wet, zone->wet_at(point));
  }
  // Done after the loop because a shelter may come later in the list than the wind zones it
  // shields from. Push and wetness are kept.
  if (s.shelter) {
    s.wind = eng::Vector3(0.0f);
    s.ground = false;
  }
  return s;
}

float EnvZone::wet_point(const eng::Vector3& point) {
  float wet = 0.0f;
  for (const EnvZone* zone : registry())
    if (zone->contains(point)) wet = std::max(wet, zone->wet_at(point));
  return wet;
}

}  // namespace tez
