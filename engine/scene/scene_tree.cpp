/*
 * Drives the node tree through fixed ticks and rendered frames, and keeps the group index and
 * callback lists that those steps use. Nodes report entering and leaving, which updates the groups
 * and marks the lists dirty; a list is rebuilt when it is next needed. Both kinds of step end by
 * running deferred calls and then freeing queued nodes. User callbacks may change the tree at
 * almost any point, so the loops walk copies, swapped-out batches or indices instead of live
 * iterators.
 */
#include "engine/scene/scene_tree.h"

#include <algorithm>

namespace eng {

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
  // Gives nodes left on INHERIT a concrete mode to resolve to at the top of the parent chain.
  _root->set_process_mode(Node::ProcessMode::PAUSABLE);
  _root->_propagate_enter(this);
  _root->_propagate_ready();
}

SceneTree::~SceneTree() {
  for (auto& s : _services) s->on_tree_shutdown(*this);
  // Nodes leave the tree (bodies unregister from services) before the services go.
  _root->_propagate_exit();
  _root.reset();
  _tweens.clear();
  _timers.clear();
  while (!_services.empty()) _services.pop_back();
}

// --- bookkeeping -------------------------------------------------------------------------

void SceneTree::_node_entered(Node* n) {
  ++_node_count;
  for (const auto& g : n->_groups) _group_add(n, g);
  // A node queued for deletion while outside the tree joins the free queue on entry. A second
  // entry for the same node does no harm, because its handle is empty once the node is freed.
  if (n->_queued_free) _free_queue.emplace_back(n);
  _mark_lists_dirty();
}

void SceneTree::_node_exiting(Node* n) {
  --_node_count;
  // Lets broadcast() notice that something left during its walk and recheck membership before
  // using its remaining raw pointers.
  ++_exit_count;
  for (const auto& g : n->_groups) _group_remove(n, g);
  _mark_lists_dirty();
}

void SceneTree::_group_add(Node* n, const std::string& group) { _groups[group].push_back(n); }

void SceneTree::_group_remove(Node* n, const std::string& group) {
  auto it = _groups.find(group);
  if (it == _groups.end()) return;
  auto& v = it->second;
  auto pos = std::find(v.begin(), v.end(), n);
  if (pos != v.end()) v.erase(pos);
  // Empty groups are dropped, so has_group() is true only while a group has members.
  if (v.empty()) _groups.erase(it);
}

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
  auto it = _groups.find(group);
  return it == _groups.end() ? std::vector<Node*>{} : it->second;
}

Node* SceneTree::first_node_in_group(std::string_view group) const {
  auto it = _groups.find(group);
  return it == _groups.end() || it->second.empty() ? nullptr : it->second.front();
}

bool SceneTree::has_group(std::string_view group) const { return _groups.find(group) != _groups.end(); }

std::size_t SceneTree::group_size(std::string_view group) const {
  auto it = _groups.find(group);
  return it == _groups.end() ? 0 : it->second.size();
}

bool SceneTree::_is_member(std::string_view group, const Node* n) const {
  auto it = _groups.find(group);
  return it != _groups.end() && std::find(it->second.begin(), it->second.end(), n) != it->second.end();
}

SceneTree::CallbackList& SceneTree::_list(ListKind kind) {
  CallbackList& list = kind == ListKind::PROCESS ? _process_list : kind == ListKind::PHYSICS ? _physics_list : _input_list;
  // Rebuilding here lets many changes between two passes cost one rebuild.
  if (list.dirty) _rebuild(list, kind);
  return list;
}

bool SceneTree::_wants(ListKind kind, const Node* n) {
  switch (kind) {
    case ListKind::PROCESS: return n->_process_on;
    case ListKind::PHYSICS: return n->_physics_on;
    case ListKind::INPUT: return n->_input_on;
  }
  return false;
}

void SceneTree::_rebuild(CallbackList& list, ListKind kind) {
  struct Entry {
    int priority;
    Node* node;
  };
  std::vector<Entry> entries;
  // Tree order is depth-first pre-order; the stable sort keeps it among equal priorities.
  std::vector<Node*> stack{_root.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (_wants(kind, n)) {
      const int prio = kind == ListKind::PROCESS ? n->_process_priority : kind == ListKind::PHYSICS ? n->_physics_priority : 0;
      entries.push_back({prio, n});
    }
    // Pushed in reverse so the first child is popped first. For a root with children A and B,
    // where A has a child A1, the order is root, A, A1, B.
    for (std::size_t i = n->_children.size(); i-- > 0;) stack.push_back(n->_children[i].get());
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
  list.nodes.clear();
  list.nodes.reserve(entries.size());
  // Tokens, unlike raw pointers, can still be checked after a callback has destroyed the node.
  for (const auto& e : entries) list.nodes.push_back(e.node->token());
  list.dirty = false;
}

template <class F>
bool SceneTree::_call_list(ListKind kind, F&& call) {
  // Copy: callbacks may add or remove nodes, which dirties the list.
  const std::vector<std::shared_ptr<detail::ObjectToken>> nodes = _list(kind).nodes;
  for (const auto& token : nodes) {
    Node* n = static_cast<Node*>(token->object);
    // An earlier callback in this pass may have destroyed the node, taken it out of the tree,
    // switched its processing off or paused the game, so the conditions are tested just before
    // each call. Nodes added during the pass wait for the next one.
    if (!n || n->_tree != this || !_wants(kind, n) || !n->can_process()) continue;
    if (call(n)) return true;
  }
  return false;
}

// --- ticks and frames --------------------------------------------------------------------

void SceneTree::tick(double dt) {
  _in_tick = true;
  // Indexed loops stay valid if a service callback adds another service and the vector
  // reallocates.
  for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->on_tick_input(*this, dt);
  for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->on_tick_begin(*this, dt);
  _call_list(ListKind::PHYSICS, [dt](Node* n) {
    n->_physics_process(dt);
    return false;
  });
  // Only physics timers and tweens advance here; frame() advances the others, so none is given
  // both kinds of time.
  _run_timers(dt, true);
  _run_tweens(dt, true);
  for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->on_tick_end(*this, dt);
  ++_physics_frames;
  _in_tick = false;
  _end_step();
}

void SceneTree::frame(double dt) {
  _call_list(ListKind::PROCESS, [dt](Node* n) {
    n->_process(dt);
    return false;
  });
  _run_timers(dt, false);
  _run_tweens(dt, false);
  for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->on_frame(*this, dt);
  ++_process_frames;
  _end_step();
}

bool SceneTree::dispatch_unhandled_input(const InputEvent& event) {
  return _call_list(ListKind::INPUT, [&event](Node* n) { return n->_unhandled_input(event); });
}

// --- deferred work -----------------------------------------------------------------------

void SceneTree::call_deferred(std::function<void()> fn, const Object* owner) {
  // The owner's token is kept rather than the pointer, so a null token means no owner and a token
  // with a null object means the owner is gone.
  _deferred.push_back(Deferred{std::move(fn), owner ? owner->token() : nullptr});
}

std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds, bool process_always, bool in_physics) {
  auto t = std::make_shared<SceneTreeTimer>(seconds, process_always, in_physics);
  // The tree shares ownership, so the timer keeps running even if the caller drops the returned
  // pointer.
  _timers.push_back(t);
  return t;
}

std::shared_ptr<Tween> SceneTree::create_tween(const Node* bound) {
  auto t = std::make_shared<Tween>(bound);
  _tweens.push_back(t);
  return t;
}

void SceneTree::_run_deferred() {
  // Calls queued by deferred calls run in the same flush, bounded so a call that always
  // queues itself again cannot hang the frame.
  for (int round = 0; round < 64 && !_deferred.empty(); ++round) {
    std::vector<Deferred> batch;
    // Swapping empties the queue first, so calls added by fn go to the next round and do not
    // disturb this loop. Whatever remains after 64 rounds stays queued for the next step.
    batch.swap(_deferred);
    for (auto& d : batch) {
      if (d.owner && !d.owner->object) continue;
      d.fn();
    }
  }
}

void SceneTree::_run_timers(double dt, bool in_physics) {
  if (_timers.empty()) return;
  // The copy allows callbacks to create timers during the loop; a new one first advances in a
  // later pass.
  std::vector<std::shared_ptr<SceneTreeTimer>> current = _timers;
  for (const auto& t : current) {
    if (t->in_physics() != in_physics) continue;
    if (_paused && !t->process_always()) continue;
    t->advance(dt);
  }
  std::erase_if(_timers, [](const auto& t) { return t->is_done(); });
}

void SceneTree::_run_tweens(double dt, bool in_physics) {
  if (_tweens.empty()) return;
  std::vector<std::shared_ptr<Tween>> current = _tweens;
  for (const auto& t : current) {
    if (t->process_physics() != in_physics) continue;
    if (!t->can_advance(_paused)) continue;
    t->advance(dt);
  }
  std::erase_if(_tweens, [](const auto& t) { return !t->is_running(); });
}

void SceneTree::flush_frees() {
  for (int round = 0; round < 64 && !_free_queue.empty(); ++round) {
    std::vector<Handle<Node>> batch;
    batch.swap(_free_queue);
    for (const auto& h : batch) {
      Node* n = h.get();
      // Freeing a parent also frees its children, so a node later in the batch may already be
      // gone.
      if (!n) continue;
      if (n == _root.get()) continue;
      // A node without a parent is not owned by the tree and is left alone; _node_entered queues
      // it again if it comes back still marked.
      if (Node* p = n->parent()) {
        std::unique_ptr<Node> owned = p->remove_child(n);
        owned.reset();
      }
    }
  }
}

void SceneTree::_end_step() {
  // Deferred calls go first, so nodes they queue for deletion are freed in this same step. Calls
  // deferred while nodes are being freed wait for the next step.
  _run_deferred();
  flush_frees();
}

}  // namespace eng
