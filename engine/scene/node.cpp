/*
 * Keeps the node tree: parents own their children, and a name index beside the child list makes
 * sibling names unique and path lookups quick. Adding a child to a node in a tree runs enter
 * callbacks from the top down, then ready callbacks from the bottom up; removal runs exit
 * callbacks from the bottom up before ownership is handed back. Callbacks may change the children
 * meanwhile, so these walks check again what they hold. Changes to order or processing flags mark
 * the tree's lists dirty.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/scene_tree.h"

namespace eng {

namespace {
// "Hold12" -> ("Hold", 12); "Hold" -> ("Hold", 0).
std::pair<std::string, int> split_suffix(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  // A name without trailing digits, or made of digits alone, stays whole with number 0.
  if (end == name.size() || end == 0) return {name, 0};
  return {name.substr(0, end), std::atoi(name.c_str() + end)};
}
}  // namespace

Node::Node(std::string name) : _name(name.empty() ? std::string("Node") : std::move(name)) {}

Node::~Node() {
  // Children go first, deepest first, so none outlives its parent.
  while (!_children.empty()) _children.pop_back();
}

void Node::set_name(std::string name) {
  if (name.empty()) name = "Node";
  if (name == _name) return;
  if (_parent) {
    // The index is keyed by the current name, so the old entry must go before _name changes.
    _parent->_unindex_child_name(this);
    _name = _parent->_unique_child_name(name, this);
    _parent->_index_child_name(this);
  } else {
    _name = std::move(name);
  }
}

std::string Node::_unique_child_name(const std::string& wanted, const Node* except) const {
  auto taken = [&](const std::string& n) {
    auto it = _child_by_name.find(n);
    return it != _child_by_name.end() && it->second != except;
  };
  if (!taken(wanted)) return wanted;
  // The next free suffix counted from the name's own base ("Hold2" -> "Hold3"), starting past
  // the last one given for that base, so thousands of same-named siblings stay linear.
  auto [base, start] = split_suffix(wanted);
  // Also covers a zero suffix: "Hold0" splits to ("Hold", 0), and keeping the full name as base
  // gives "Hold02" when it is taken.
  if (start == 0) base = wanted;
  int& last = _suffix_hint[base];
  // Numbering starts at 2: with "Hold" taken and no hint yet, the result is "Hold2", then "Hold3".
  // A wanted "Hold7" that is taken tries 8 first, or one past the hint if that is higher.
  for (int n = std::max({2, start + 1, last + 1});; ++n) {
    std::string candidate = base + std::to_string(n);
    if (!taken(candidate)) {
      last = n;
      return candidate;
    }
  }
}

void Node::_index_child_name(Node* child) { _child_by_name[child->_name] = child; }

void Node::_unindex_child_name(Node* child) {
  auto it = _child_by_name.find(child->_name);
  // The entry is erased only if it still points to this child, so another node's entry under the
  // same name survives.
  if (it != _child_by_name.end() && it->second == child) _child_by_name.erase(it);
}

std::vector<std::unique_ptr<Node>>::iterator Node::_slot_of(const Node* child) {
  return std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
}

Node* Node::add_child_node(std::unique_ptr<Node> child) {
  assert(child && !child->_parent);
  Node* raw = child.get();
  // The name is settled before indexing, as a duplicate would overwrite the sibling's entry. The
  // child may therefore end up with another name than it came with.
  raw->_name = _unique_child_name(raw->_name, nullptr);
  raw->_parent = this;
  _index_child_name(raw);
  _children.push_back(std::move(child));
  raw->_parent_changed();
  if (_tree) {
    // The whole subtree enters before any of it is readied from here, so _ready can rely on its
    // descendants being in the tree.
    raw->_propagate_enter(_tree);
    raw->_propagate_ready();
  }
  return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  auto it = _slot_of(child);
  if (it == _children.end()) return nullptr;
  // The child is still linked to its parent during the exit callbacks.
  if (_tree) child->_propagate_exit();
  // Exit callbacks may have moved things around: look the child up again.
  it = _slot_of(child);
  if (it == _children.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  _children.erase(it);
  _unindex_child_name(child);
  child->_parent = nullptr;
  child->_parent_changed();
  return owned;
}

void Node::reparent(Node* new_parent) {
  // Moving a node under itself or its own descendant would make a cycle. A node without a parent
  // is left alone too, because there is no owning pointer to pass on.
  if (!new_parent || new_parent == _parent || is_ancestor_of(new_parent) || new_parent == this) return;
  std::unique_ptr<Node> self = _parent ? _parent->remove_child(this) : nullptr;
  if (self) new_parent->add_child_node(std::move(self));
}

void Node::move_child(Node* child, std::size_t index) {
  auto it = _slot_of(child);
  if (it == _children.end()) return;
  std::unique_ptr<Node> owned = std::move(*it);
  _children.erase(it);
  // The index counts after the removal: moving A to 1 in A, B, C gives B, A, C. Too large an index
  // means the end.
  index = std::min(index, _children.size());
  _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
  if (_tree) _tree->_mark_lists_dirty();
}

std::size_t Node::index_in_parent() const {
  if (!_parent) return 0;
  for (std::size_t i = 0; i < _parent->_children.size(); ++i)
    if (_parent->_children[i].get() == this) return i;
  return 0;
}

Node* Node::find_child(std::string_view name) const {
  auto it = _child_by_name.find(std::string(name));
  return it == _child_by_name.end() ? nullptr : it->second;
}

Node* Node::get_node(std::string_view path) const {
  const Node* at = this;
  if (!path.empty() && path.front() == '/') {
    // Absolute paths need a tree to start from; relative ones also work in a detached subtree.
    if (!_tree) return nullptr;
    at = _tree->root();
    path.remove_prefix(1);
    // "/root/..." names the root itself first.
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    if (first != at->name()) return nullptr;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  while (!path.empty() && at) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts are skipped, so "A//B" and "A/B/" resolve like "A/B".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Going above the topmost node leaves null, which ends the loop and is returned.
      at = at->_parent;
      continue;
    }
    at = at->find_child(part);
  }
  return const_cast<Node*>(at);
}

std::string Node::path() const {
  if (!_parent) return _tree ? "/" + _name : _name;
  return _parent->path() + "/" + _name;
}

// For siblings B and C the climb gives ".." and the descent "C", so "../C". A node's path to
// itself is ".", and nodes without a common ancestor give an empty string.
std::string Node::path_to(const Node* target) const {
  if (!target) return {};
  // Climb from this node until we reach an ancestor of the target.
  std::string up;
  const Node* common = this;
  while (common && common != target && !common->is_ancestor_of(target)) {
    up += up.empty() ? ".." : "/..";
    common = common->_parent;
  }
  if (!common) return {};
  std::vector<const Node*> down;
  for (const Node* n = target; n != common; n = n->_parent) down.push_back(n);
  std::string out = up;
  for (auto it = down.rbegin(); it != down.rend(); ++it) {
    if (!out.empty()) out += "/";
    out += (*it)->_name;
  }
  return out.empty() ? "." : out;
}

bool Node::is_ancestor_of(const Node* other) const {
  for (const Node* n = other ? other->_parent : nullptr; n; n = n->_parent)
    if (n == this) return true;
  return false;
}

// Searches depth first: a match deep under an earlier child wins over a later direct child.
Node* Node::find_descendant(std::string_view name) const {
  for (const auto& c : _children) {
    if (c->_name == name) return c.get();
    if (Node* d = c->find_descendant(name)) return d;
  }
  return nullptr;
}

void Node::queue_free() {
  // Repeated calls queue the node once; it is not destroyed here.
  if (_queued_free) return;
  _queued_free = true;
  if (_tree) _tree->_free_queue.emplace_back(this);
}

// --- groups and metadata -----------------------------------------------------------------

void Node::add_to_group(std::string_view group) {
  if (is_in_group(group)) return;
  _groups.emplace_back(group);
  if (_tree) _tree->_group_add(this, _groups.back());
}

void Node::remove_from_group(std::string_view group) {
  auto it = std::find(_groups.begin(), _groups.end(), group);
  if (it == _groups.end()) return;
  // The tree is told first, because erasing would invalidate the name that the iterator refers to.
  if (_tree) _tree->_group_remove(this, *it);
  _groups.erase(it);
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

void Node::set_meta(const std::string& key, Variant value) { _meta.set(key, std::move(value)); }

const Variant& Node::get_meta(const std::string& key) const { return _meta.value(key); }

bool Node::has_meta(const std::string& key) const { return _meta.has(key); }

void Node::remove_meta(const std::string& key) { _meta.erase(key); }

// --- processing --------------------------------------------------------------------------

void Node::set_process_mode(ProcessMode mode) { _process_mode = mode; }

// The nearest mode other than INHERIT decides, starting at the node itself: an ALWAYS node under a
// DISABLED parent still processes. If all inherit, the result is that of PAUSABLE.
bool Node::can_process() const {
  if (!_tree) return false;
  for (const Node* n = this; n; n = n->_parent) {
    switch (n->_process_mode) {
      case ProcessMode::DISABLED: return false;
      case ProcessMode::ALWAYS: return true;
      case ProcessMode::PAUSABLE: return !_tree->is_paused();
      case ProcessMode::INHERIT: break;
    }
  }
  return !_tree->is_paused();
}

void Node::_set_tree_order_dirty() {
  if (_tree) _tree->_mark_lists_dirty();
}

void Node::set_process(bool enabled) {
  // Setting the same value again returns early, so the tree's lists are not marked dirty for
  // nothing.
  if (_process_on == enabled) return;
  _process_on = enabled;
  _set_tree_order_dirty();
}

void Node::set_process_priority(int priority) {
  if (_process_priority == priority) return;
  _process_priority = priority;
  _set_tree_order_dirty();
}

void Node::set_physics_process(bool enabled) {
  if (_physics_on == enabled) return;
  _physics_on = enabled;
  _set_tree_order_dirty();
}

void Node::set_physics_process_priority(int priority) {
  if (_physics_priority == priority) return;
  _physics_priority = priority;
  _set_tree_order_dirty();
}

void Node::set_process_unhandled_input(bool enabled) {
  if (_input_on == enabled) return;
  _input_on = enabled;
  _set_tree_order_dirty();
}

// --- entering and leaving ----------------------------------------------------------------

std::vector<Handle<Node>> Node::_child_handles() const {
  std::vector<Handle<Node>> kids;
  kids.reserve(_children.size());
  for (const auto& c : _children) kids.emplace_back(c.get());
  return kids;
}

void Node::_propagate_enter(SceneTree* tree) {
  // Set before the callbacks, so a child added in _enter_tree is entered at once by
  // add_child_node; the check on the child's _tree below then keeps it from entering twice.
  _tree = tree;
  tree->_node_entered(this);
  _enter_tree();
  tree_entered.emit();
  // Children may be added or removed by enter callbacks: walk a stable copy.
  for (const auto& h : _child_handles()) {
    Node* c = h.get();
    if (c && c->_parent == this && !c->_tree) c->_propagate_enter(tree);
  }
}

void Node::_propagate_ready() {
  for (const auto& h : _child_handles()) {
    Node* c = h.get();
    if (c && c->_parent == this && c->_tree) c->_propagate_ready();
  }
  if (!_tree || _ready_done) return;
  // Set before the callback, so a nested pass cannot ready the node twice. Leaving the tree does
  // not clear it, so a node that is removed and added again gets no second _ready.
  _ready_done = true;
  _ready();
  ready.emit();
}

void Node::_propagate_exit() {
  // Children leave first (deepest first), then this node.
  for (std::size_t i = _children.size(); i-- > 0;) {
    // Exit callbacks may shrink the list, so the index is checked against the current size at each
    // step.
    if (i < _children.size() && _children[i]->_tree) _children[i]->_propagate_exit();
  }
  tree_exiting.emit();
  _exit_tree();
  if (_tree) _tree->_node_exiting(this);
  // Cleared last, because _exit_tree overrides still use the tree, as SubViewport does to reach
  // the renderer.
  _tree = nullptr;
}

}  // namespace eng
