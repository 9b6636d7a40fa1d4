// The live tree of nodes: its root, the current scene, groups, the fixed-rate tick and the
// rendered frame, pause, deferred calls, timers, tweens and the attached services.
//
// One tick (fixed rate): services' on_tick_input, services' on_tick_begin (integration
// callbacks), nodes' _physics_process by priority, services' on_tick_end (the physics step),
// then deferred calls and frees. One frame: nodes' _process by priority, timers, tweens,
// services' on_frame (drawing), deferred calls and frees.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/scene/tree_service.h"
#include "engine/scene/tween.h"

namespace eng {

class SceneTree {
 public:
  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // The root node ("root"); always inside this tree.
  Node* root() const { return _root.get(); }
  // The running scene: the node the game was started with (a child of root).
  void set_current_scene(Node* scene) { _current_scene = scene; }
  Node* current_scene() const { return _current_scene.get(); }

  // --- ticks and frames ------------------------------------------------------------------
  // One fixed-rate tick of dt seconds (normally 1 / physics_ticks_per_second()).
  void tick(double dt);
  void tick() { tick(physics_dt()); }
  // One rendered frame of real time dt.
  void frame(double dt);
  int physics_ticks_per_second() const { return _ticks_per_second; }
  void set_physics_ticks_per_second(int rate) { _ticks_per_second = rate > 0 ? rate : 60; }
  double physics_dt() const { return 1.0 / _ticks_per_second; }
  // Ticks completed since the tree was made.
  std::uint64_t physics_frames() const { return _physics_frames; }
  // True while tick() runs (code can tell a tick from a frame).
  bool in_physics_tick() const { return _in_tick; }
  // Rendered frames completed.
  std::uint64_t process_frames() const { return _process_frames; }

  void set_paused(bool paused) { _paused = paused; }
  bool is_paused() const { return _paused; }

  // --- groups ----------------------------------------------------------------------------
  // Members inside this tree, in the order they joined.
  std::vector<Node*> nodes_in_group(std::string_view group) const;
  Node* first_node_in_group(std::string_view group) const;
  bool has_group(std::string_view group) const;
  std::size_t group_size(std::string_view group) const;
  // Calls fn on every member that implements interface I; members that do not implement
  // it are skipped, no member means no effect. Members freed or removed by fn are skipped.
  template <class I, class F>
  void broadcast(std::string_view group, F&& fn) const {
    auto it = _groups.find(group);
    if (it == _groups.end()) return;
    const std::vector<Node*> snapshot = it->second;
    const std::uint64_t exits = _exit_count;
    for (Node* n : snapshot) {
      // Once anything has left the tree, trust only pointers still in the group.
      if (_exit_count != exits && !_is_member(group, n)) continue;
      if (I* i = dynamic_cast<I*>(n)) fn(*i);
    }
  }
  // Members implementing I, in join order (a snapshot: do not keep across ticks).
  template <class I>
  std::vector<I*> members(std::string_view group) const {
    std::vector<I*> out;
    auto it = _groups.find(group);
    if (it == _groups.end()) return out;
    for (Node* n : it->second)
      if (I* i = dynamic_cast<I*>(n)) out.push_back(i);
    return out;
  }

  // --- deferred work ---------------------------------------------------------------------
  // Runs at the end of the current tick or frame. With an owner, skipped if it is gone.
  void call_deferred(std::function<void()> fn, const Object* owner = nullptr);
  // A one-shot timer. process_always: runs while paused; in_physics: counts ticks' time.
  std::shared_ptr<SceneTreeTimer> create_timer(double seconds, bool process_always = true, bool in_physics = false);
  // A tween bound to node (killed with it, paused when it cannot process), or unbound.
  std::shared_ptr<Tween> create_tween(const Node* bound = nullptr);
  // Frees queued nodes now (the tree does this after every tick and frame).
  void flush_frees();

  // --- input -----------------------------------------------------------------------------
  // Hands an event to the _unhandled_input of every node that asked for it, in tree order,
  // until one consumes it. Returns whether one did.
  bool dispatch_unhandled_input(const InputEvent& event);

  // --- services --------------------------------------------------------------------------
  template <class T>
  T* add_service(std::unique_ptr<T> service) {
    T* raw = service.get();
    _services.push_back(std::move(service));
    return raw;
  }
  template <class T>
  T* service() const {
    for (const auto& s : _services)
      if (T* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Counts for tests and benchmarks.
  std::size_t node_count() const { return _node_count; }

 private:
  friend class Node;

  struct CallbackList {
    std::vector<std::shared_ptr<detail::ObjectToken>> nodes;
    bool dirty = true;
  };
  enum class ListKind { PROCESS, PHYSICS, INPUT };

  void _node_entered(Node* n);
  void _node_exiting(Node* n);
  void _group_add(Node* n, const std::string& group);
  void _group_remove(Node* n, const std::string& group);
  void _mark_lists_dirty() { _process_list.dirty = _physics_list.dirty = _input_list.dirty = true; }
  CallbackList& _list(ListKind kind);
  void _rebuild(CallbackList& list, ListKind kind);
  static bool _wants(ListKind kind, const Node* n);
  // Calls call(node) for every node of the list that may process now, in list order, until
  // one call returns true; returns whether one did.
  template <class F>
  bool _call_list(ListKind kind, F&& call);
  bool _is_member(std::string_view group, const Node* n) const;
  void _run_deferred();
  void _run_timers(double dt, bool in_physics);
  void _run_tweens(double dt, bool in_physics);
  void _end_step();

  std::unique_ptr<Node> _root;
  Handle<Node> _current_scene;
  std::vector<std::unique_ptr<TreeService>> _services;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<Node*>, NameHash, std::equal_to<>> _groups;
  std::uint64_t _exit_count = 0;
  CallbackList _process_list;
  CallbackList _physics_list;
  CallbackList _input_list;
  struct Deferred {
    std::function<void()> fn;
    std::shared_ptr<detail::ObjectToken> owner;  // null when the call has no owner
  };
  std::vector<Deferred> _deferred;
  std::vector<Handle<Node>> _free_queue;
  std::vector<std::shared_ptr<SceneTreeTimer>> _timers;
  std::vector<std::shared_ptr<Tween>> _tweens;
  std::uint64_t _physics_frames = 0;
  std::uint64_t _process_frames = 0;
  std::size_t _node_count = 0;
  int _ticks_per_second = 60;
  bool _paused = false;
  bool _in_tick = false;
};

}  // namespace eng
