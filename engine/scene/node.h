// The base of everything in the scene tree: a named node that owns its children, belongs to
// groups, carries metadata, and receives per-frame and fixed-rate callbacks while in a tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace eng {

class SceneTree;
struct InputEvent;

class Node : public Object {
 public:
  enum class ProcessMode { INHERIT, PAUSABLE, ALWAYS, DISABLED };

  explicit Node(std::string name = "Node");
  ~Node() override;

  const std::string& name() const { return _name; }
  // Renames; a clash with a sibling is resolved by the same rule as add_child.
  void set_name(std::string name);

  // --- hierarchy -------------------------------------------------------------------------
  Node* parent() const { return _parent; }
  // Takes ownership. A name that clashes with a sibling's gets the next free suffix 2, 3, ...
  // ("Hold", "Hold2", "Hold3"; never one given before under this parent), so every peer that
  // builds the same tree names the same node the same way.
  // Adding to a node inside a tree runs enter-tree and ready before returning.
  template <class T>
  T* add_child(std::unique_ptr<T> child) {
    T* raw = child.get();
    add_child_node(std::unique_ptr<Node>(std::move(child)));
    return raw;
  }
  Node* add_child_node(std::unique_ptr<Node> child);
  // Builds a T in place and adds it.
  template <class T, class... A>
  T* make_child(A&&... args) {
    return add_child(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Detaches (running exit-tree) and hands ownership back.
  std::unique_ptr<Node> remove_child(Node* child);
  // Moves this node under a new parent, keeping it alive.
  void reparent(Node* new_parent);
  void move_child(Node* child, std::size_t index);

  std::size_t child_count() const { return _children.size(); }
  Node* child(std::size_t i) const { return _children[i].get(); }
  const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
  std::size_t index_in_parent() const;
  Node* find_child(std::string_view name) const;
  // "A/B/C" relative to this node, ".." for the parent, a leading "/" from the tree's root.
  Node* get_node(std::string_view path) const;
  template <class T>
  T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  // Absolute path from the root ("/root/World/Holds/Hold2"); the bare name outside a tree.
  std::string path() const;
  // Path of target relative to this node ("Holds/Hold2", "../Player").
  std::string path_to(const Node* target) const;
  bool is_ancestor_of(const Node* other) const;
  // First descendant (depth first) with this name, or nullptr.
  Node* find_descendant(std::string_view name) const;

  // --- tree ------------------------------------------------------------------------------
  SceneTree* tree() const { return _tree; }
  bool is_inside_tree() const { return _tree != nullptr; }
  bool is_ready() const { return _ready_done; }
  // Freed at the end of the current frame (or of the next frame step while outside a tree,
  // when the owner calls SceneTree::flush_frees). Safe to call more than once.
  void queue_free();
  bool is_queued_for_deletion() const { return _queued_free; }

  // --- groups and metadata ---------------------------------------------------------------
  void add_to_group(std::string_view group);
  void remove_from_group(std::string_view group);
  bool is_in_group(std::string_view group) const;
  const std::vector<std::string>& groups() const { return _groups; }

  void set_meta(const std::string& key, Variant value);
  // Nil when absent.
  const Variant& get_meta(const std::string& key) const;
  bool has_meta(const std::string& key) const;
  void remove_meta(const std::string& key);

  // --- processing ------------------------------------------------------------------------
  void set_process_mode(ProcessMode mode);
  ProcessMode process_mode() const { return _process_mode; }
  // Whether callbacks run now (process mode resolved through the parents, and pause).
  bool can_process() const;

  // Per rendered frame: _process(dt). Lower priority runs first; equal ones in tree order.
  void set_process(bool enabled);
  void set_process_priority(int priority);
  bool is_processing() const { return _process_on; }
  int process_priority() const { return _process_priority; }
  // Per physics tick: _physics_process(dt), same ordering rules.
  void set_physics_process(bool enabled);
  void set_physics_process_priority(int priority);
  bool is_physics_processing() const { return _physics_on; }
  int physics_process_priority() const { return _physics_priority; }
  // Input events the interface did not consume reach _unhandled_input in tree order.
  void set_process_unhandled_input(bool enabled);
  bool is_processing_unhandled_input() const { return _input_on; }

  Signal<> tree_entered;
  Signal<> ready;
  Signal<> tree_exiting;

 protected:
  virtual void _enter_tree() {}
  // Once, after the children's.
  virtual void _ready() {}
  virtual void _exit_tree() {}
  virtual void _process(double /*dt*/) {}
  virtual void _physics_process(double /*dt*/) {}
  // Return true to consume the event.
  virtual bool _unhandled_input(const InputEvent& /*event*/) { return false; }
  // Called when the parent chain changes (Node3D refreshes its global transform).
  virtual void _parent_changed() {}

 private:
  friend class SceneTree;

  void _propagate_enter(SceneTree* tree);
  void _propagate_ready();
  void _propagate_exit();
  // Weak handles to the children, for walks that callbacks may change under them.
  std::vector<Handle<Node>> _child_handles() const;
  std::string _unique_child_name(const std::string& wanted, const Node* except) const;
  // Where child sits in _children, or the end when it is not a child.
  std::vector<std::unique_ptr<Node>>::iterator _slot_of(const Node* child);
  void _index_child_name(Node* child);
  void _unindex_child_name(Node* child);
  void _set_tree_order_dirty();

  std::string _name;
  Node* _parent = nullptr;
  SceneTree* _tree = nullptr;
  std::vector<std::unique_ptr<Node>> _children;
  std::unordered_map<std::string, Node*> _child_by_name;
  // Per base name, the last suffix handed out (see add_child).
  mutable std::unordered_map<std::string, int> _suffix_hint;
  std::vector<std::string> _groups;
  Dictionary _meta;
  ProcessMode _process_mode = ProcessMode::INHERIT;
  int _process_priority = 0;
  int _physics_priority = 0;
  bool _process_on = false;
  bool _physics_on = false;
  bool _input_on = false;
  bool _ready_done = false;
  bool _queued_free = false;
};

}  // namespace eng
