/*
 * Keeps the scene's mechanisms in two parallel arrays ordered by key. build() takes a snapshot of
 * the group, and states() and apply() then pass bare state vectors by index, so an index must mean
 * the same mechanism on both peers, which is what the hash over the keys lets them compare. Nodes
 * may leave the tree after the snapshot, so both go through _alive() before touching one.
 */
#include "coop/mech_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "coop/drop_rope.h"
#include "engine/core/stable_hash.h"
#include "engine/scene/scene_tree.h"
#include "world/mech/i_net_state.h"

namespace tez {

// Rounding to the grid hides small float differences between peers: 1.30 becomes 5.2 and then 5,
// as does 1.25.
std::string MechList::key(std::string_view type, const eng::Vector3& home) {
  const auto grid = [](float v) { return static_cast<long long>(std::llround(static_cast<double>(v) * 4.0)); };
  char tail[96];
  std::snprintf(tail, sizeof tail, "|%lld|%lld|%lld", grid(home.x), grid(home.y), grid(home.z));
  return std::string(type) + tail;
}

void MechList::build(const eng::SceneTree& tree) {
  clear();
  std::vector<std::pair<std::string, Entry>> found;
  for (eng::Node* node : tree.nodes_in_group(GROUP)) {
    if (!node->is_inside_tree() || dynamic_cast<DropRope*>(node)) continue;
    auto* state = dynamic_cast<INetState*>(node);
    if (!state || state->net_state().empty()) continue;
    found.emplace_back(key(state->net_type(), state->net_home()), Entry{eng::Handle<eng::Node>(node), state});
  }
  // The group's order may differ between peers, so the keys decide; entries with equal keys stay
  // in group order.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string joined;
  for (auto& [k, entry] : found) {
    if (!joined.empty()) joined += ',';
    joined += k;
    _keys.push_back(k);
    _entries.push_back(entry);
  }
  _hash = _entries.empty() ? 0 : static_cast<std::int64_t>(eng::stable_hash32(joined));
}

void MechList::clear() {
  _entries.clear();
  _keys.clear();
  _hash = 0;
}

INetState* MechList::_alive(const Entry& entry) const {
  eng::Node* node = entry.node.get();
  // The state pointer belongs to the same object as the node, so it is handed out only once the
  // handle has answered.
  return node && node->is_inside_tree() && !node->is_queued_for_deletion() ? entry.state : nullptr;
}

std::vector<std::vector<float>> MechList::states() const {
  std::vector<std::vector<float>> out;
  out.reserve(_entries.size());
  for (const Entry& e : _entries) {
    INetState* s = _alive(e);
    // An empty vector holds the place of a gone mechanism, otherwise all later indexes would
    // shift.
    out.push_back(s ? s->net_state() : std::vector<float>{});
  }
  return out;
}

void MechList::apply(std::span<const std::vector<float>> states) const {
  const std::size_t n = std::min(states.size(), _entries.size());
  for (std::size_t i = 0; i < n; ++i)
    if (INetState* s = _alive(_entries[i]); s && !states[i].empty()) s->net_apply(states[i]);
}

}  // namespace tez
