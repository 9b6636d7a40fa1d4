/*
 * Pins down the contract of the scene tree: the order of enter, ready and exit callbacks, sibling
 * naming, paths, groups, pausing, deferred work and freeing. Most ordering tests share one
 * pattern: LogNode appends each callback to a string vector owned by the test, setup noise is
 * cleared, one tick or frame runs, and the whole log is compared. tick drives physics callbacks
 * and frame drives per-frame ones. Nodes are owned through unique_ptr by their parent, so the raw
 * pointers in the tests are valid only while the node stays in place or its owner is held.
 */
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace {

using eng::Node;
using eng::SceneTree;

// Records its callbacks into a shared log.
class LogNode : public Node {
 public:
  // The log is borrowed: the vector has to outlive the node, because leaving the tree still writes
  // to it.
  LogNode(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
  // Optional hooks that let a test act from inside a callback; an empty one is skipped.
  std::function<void()> on_ready;
  std::function<void(double)> on_physics;

 protected:
  void _enter_tree() override { _log->push_back("enter " + name()); }
  void _ready() override {
    _log->push_back("ready " + name());
    if (on_ready) on_ready();
  }
  void _exit_tree() override { _log->push_back("exit " + name()); }
  void _physics_process(double dt) override {
    // Logged before the hook runs, so whatever the hook causes appears after this entry, as in
    // "tick A", "exit B".
    _log->push_back("tick " + name());
    if (on_physics) on_physics(dt);
  }
  void _process(double) override { _log->push_back("frame " + name()); }

 private:
  std::vector<std::string>* _log;
};

// A parent enters before its children but becomes ready after them. Exit is the exact reverse of
// the enter order, so the later sibling D leaves before C and B.
TEST(Node, EnterTopDownReadyBottomUpExitDeepestFirst) {
  std::vector<std::string> log;  // outlives the tree, which logs exits
  SceneTree tree;
  auto a = std::make_unique<LogNode>("A", &log);
  auto* b = a->make_child<LogNode>("B", &log);
  b->make_child<LogNode>("C", &log);
  a->make_child<LogNode>("D", &log);
  // The subtree is built detached and handed over whole. add_child takes ownership, and the
  // returned raw pointer is what the test uses from here on.
  Node* added = tree.root()->add_child(std::move(a));
  // add_child to a live tree runs everything before returning.
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter D", "ready C", "ready B",
                                           "ready D", "ready A"}));
  log.clear();
  // remove_child gives ownership back; reset then destroys the subtree at once.
  tree.root()->remove_child(added).reset();
  EXPECT_EQ(log, (std::vector<std::string>{"exit D", "exit C", "exit B", "exit A"}));
}

// Moving a live node takes it out of the tree and in again, so enter is logged twice, but ready
// belongs to the node's lifetime and is not repeated.
TEST(Node, ReadyRunsOnceAcrossReparenting) {
  std::vector<std::string> log;  // outlives the tree, which logs exits
  SceneTree tree;
  auto* a = tree.root()->make_child<LogNode>("A", &log);
  auto* b = tree.root()->make_child<Node>("B");
  a->reparent(b);
  EXPECT_EQ(a->parent(), b);
  EXPECT_EQ(std::count(log.begin(), log.end(), "ready A"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "enter A"), 2);
}

TEST(Node, ClashingSiblingNamesGetDeterministicSuffixes) {
  Node parent("P");
  EXPECT_EQ(parent.make_child<Node>("Hold")->name(), "Hold");
  EXPECT_EQ(parent.make_child<Node>("Hold")->name(), "Hold2");
  EXPECT_EQ(parent.make_child<Node>("Hold")->name(), "Hold3");
  // The trailing digits of a clashing name are taken as a suffix, not as part of the base. "Hold2"
  // therefore counts on from "Hold" and gives "Hold4", not "Hold22".
  EXPECT_EQ(parent.make_child<Node>("Hold2")->name(), "Hold4");
  Node* other = parent.make_child<Node>("Rock");
  other->set_name("Hold");
  // Renaming goes through the same clash rule as adding.
  EXPECT_EQ(other->name(), "Hold5");
  EXPECT_EQ(parent.find_child("Hold3"), parent.child(2));
}

TEST(Node, PathsResolveBothWays) {
  SceneTree tree;
  Node* world = tree.root()->make_child<Node>("World");
  Node* holds = world->make_child<Node>("Holds");
  Node* hold = holds->make_child<Node>("Hold");
  Node* player = tree.root()->make_child<Node>("Player");
  EXPECT_EQ(hold->path(), "/root/World/Holds/Hold");
  EXPECT_EQ(tree.root()->get_node("World/Holds/Hold"), hold);
  EXPECT_EQ(player->get_node("/root/World/Holds/Hold"), hold);
  // The first ".." reaches Holds, the second World and the third the root, from where Player is a
  // direct child.
  EXPECT_EQ(hold->get_node("../../../Player"), player);
  EXPECT_EQ(world->path_to(hold), "Holds/Hold");
  EXPECT_EQ(hold->path_to(player), "../../../Player");
  // path_to and get_node are inverses: a path made from one node leads back to the target when
  // resolved from that same node.
  EXPECT_EQ(player->get_node(player->path_to(hold)), hold);
  // An unknown name yields null, even when the first part of the path exists.
  EXPECT_EQ(tree.root()->get_node("World/Nope"), nullptr);
}

TEST(Node, HandlesAndQueueFree) {
  SceneTree tree;
  Node* n = tree.root()->make_child<Node>("N");
  eng::Handle<Node> h(n);
  n->queue_free();
  // Asking twice must be harmless: the node is still freed once.
  n->queue_free();
  EXPECT_EQ(h.get(), n);  // still alive until the end of the frame
  tree.frame(0.016);
  EXPECT_EQ(h.get(), nullptr);
  EXPECT_EQ(tree.root()->child_count(), 0u);
}

TEST(Node, CurrentSceneIsAWeakReference) {
  SceneTree tree;
  EXPECT_EQ(tree.current_scene(), nullptr);
  Node* scene = tree.root()->make_child<Node>("Practice");
  Node* child = scene->make_child<Node>("Wall");
  tree.set_current_scene(scene);
  EXPECT_EQ(tree.current_scene(), scene);
  // Only a direct child of the current scene has it as parent; the scene itself hangs under the
  // root.
  EXPECT_EQ(child->parent(), tree.current_scene());  // the real-run check
  EXPECT_NE(scene->parent(), tree.current_scene());
  scene->queue_free();
  tree.frame(0.016);
  // Freeing the scene clears the reference by itself, so nobody has to reset it and no stale
  // pointer is returned.
  EXPECT_EQ(tree.current_scene(), nullptr);
}

TEST(Node, FreeingANodeDuringTheTickSkipsIt) {
  std::vector<std::string> log;  // outlives the tree, which logs exits
  SceneTree tree;
  auto* a = tree.root()->make_child<LogNode>("A", &log);
  auto* b = tree.root()->make_child<LogNode>("B", &log);
  a->set_physics_process(true);
  b->set_physics_process(true);
  // A removes B outright while the tick is walking the list.
  a->on_physics = [&](double) { tree.root()->remove_child(b).reset(); };
  log.clear();
  tree.tick();
  // B was due in this very tick, but it is gone before its turn: its exit is logged and no "tick
  // B" follows.
  EXPECT_EQ(log, (std::vector<std::string>{"tick A", "exit B"}));
}

// Lower priority numbers run first, and equal ones fall back to tree order, parent before child.
// With C at -5, A and A1 at 0 and B at 40 the order is C, A, A1, B.
TEST(Node, CallbacksRunByPriorityThenTreeOrder) {
  std::vector<std::string> log;  // outlives the tree, which logs exits
  SceneTree tree;
  auto* a = tree.root()->make_child<LogNode>("A", &log);
  auto* a1 = a->make_child<LogNode>("A1", &log);
  auto* b = tree.root()->make_child<LogNode>("B", &log);
  auto* c = tree.root()->make_child<LogNode>("C", &log);
  for (Node* n : std::vector<Node*>{a, a1, b, c}) n->set_physics_process(true);
  c->set_physics_process_priority(-5);
  b->set_physics_process_priority(40);
  log.clear();
  tree.tick();
  EXPECT_EQ(log, (std::vector<std::string>{"tick C", "tick A", "tick A1", "tick B"}));
  // Moving a node changes the tree order for equal priorities.
  tree.root()->move_child(a, 2);
  log.clear();
  tree.tick();
  // The children are now B, C, A, yet the order is unchanged, because B still has priority 40 and
  // C still has -5.
  EXPECT_EQ(log, (std::vector<std::string>{"tick C", "tick A", "tick A1", "tick B"}));
  b->set_physics_process_priority(0);
  log.clear();
  tree.tick();
  // With B back at 0 it ties with A and A1, and the new tree order puts it ahead of them.
  EXPECT_EQ(log, (std::vector<std::string>{"tick C", "tick B", "tick A", "tick A1"}));
}

// Each case puts a logging child under a plain parent and counts whether its callbacks ran.
TEST(Node, PauseStopsPausableNodesOnly) {
  struct Case {
    Node::ProcessMode parent_mode;
    Node::ProcessMode child_mode;
    bool paused;
    bool runs;
  };
  using M = Node::ProcessMode;
  // INHERIT takes the parent's mode, and at the top behaves as pausable. An explicit mode on the
  // child wins over the parent's: ALWAYS runs under a DISABLED parent even while paused, and
  // PAUSABLE stops under an ALWAYS one.
  const Case cases[] = {
      {M::INHERIT, M::INHERIT, false, true},  {M::INHERIT, M::INHERIT, true, false},
      {M::ALWAYS, M::INHERIT, true, true},    {M::ALWAYS, M::PAUSABLE, true, false},
      {M::PAUSABLE, M::ALWAYS, true, true},   {M::DISABLED, M::INHERIT, false, false},
      {M::INHERIT, M::DISABLED, false, false}, {M::DISABLED, M::ALWAYS, true, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* p = tree.root()->make_child<Node>("P");
    auto* n = p->make_child<LogNode>("N", &log);
    p->set_process_mode(c.parent_mode);
    n->set_process_mode(c.child_mode);
    n->set_physics_process(true);
    n->set_process(true);
    tree.set_paused(c.paused);
    log.clear();
    tree.tick();
    tree.frame(0.01);
    // One tick plus one frame gives two entries when the node runs. Pausing must stop both kinds
    // of callback, so a single entry is a failure too.
    EXPECT_EQ(log.size(), c.runs ? 2u : 0u) << static_cast<int>(c.parent_mode) << " " << static_cast<int>(c.child_mode);
  }
}

TEST(Node, GroupsKeepJoinOrderAndBroadcastReachesImplementers) {
  struct Greeter {
    virtual ~Greeter() = default;
    virtual void greet(std::vector<std::string>& out) = 0;
  };
  // The interface is not derived from Node, so broadcast has to find it on each group member by
  // its dynamic type.
  struct GreeterNode : Node, Greeter {
    using Node::Node;
    void greet(std::vector<std::string>& out) override { out.push_back(name()); }
  };
  SceneTree tree;
  auto* b = tree.root()->make_child<GreeterNode>("B");
  auto* a = tree.root()->make_child<GreeterNode>("A");
  auto* plain = tree.root()->make_child<Node>("Plain");
  // Members join in a different order from the one they were created in, which tells join order
  // apart from tree order.
  a->add_to_group("hud");
  plain->add_to_group("hud");
  b->add_to_group("hud");
  std::vector<std::string> out;
  tree.broadcast<Greeter>("hud", [&](Greeter& g) { g.greet(out); });
  // Plain is in the group but does not implement Greeter, so broadcast passes over it without an
  // error.
  EXPECT_EQ(out, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(tree.nodes_in_group("hud"), (std::vector<Node*>{a, plain, b}));
  tree.broadcast<Greeter>("nobody", [&](Greeter&) { FAIL(); });
  // Leaving the tree leaves the group; coming back joins at the end.
  std::unique_ptr<Node> taken = tree.root()->remove_child(a);
  EXPECT_EQ(tree.group_size("hud"), 2u);
  tree.root()->add_child(std::move(taken));
  // The name is still "A" and the membership came back with the node, but at the end: plain, b, a.
  EXPECT_EQ(tree.nodes_in_group("hud").back()->name(), "A");
}

// The calls run in the order queued. The first one queues another while running; it goes behind 2
// yet still runs in the same step, giving 1, 2, 3.
TEST(Node, DeferredCallsRunAtTheEndOfTheStepAndSkipDeadOwners) {
  SceneTree tree;
  Node* owner = tree.root()->make_child<Node>("Owner");
  std::vector<int> order;
  tree.call_deferred([&] {
    order.push_back(1);
    tree.call_deferred([&] { order.push_back(3); });
  });
  tree.call_deferred([&] { order.push_back(99); }, owner);
  tree.call_deferred([&] { order.push_back(2); });
  // The owner dies before the step ends, so the call tied to it is dropped and 99 never appears.
  tree.root()->remove_child(owner).reset();
  EXPECT_TRUE(order.empty());
  tree.tick();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Node, MetadataKeepsValues) {
  Node n;
  n.set_meta("hint", "Подтянись");
  n.set_meta("hot", true);
  n.set_meta("hot", false);
  EXPECT_EQ(n.get_meta("hint").as_string(), "Подтянись");
  // The fallback passed is true, so a false result proves that the stored value was read and that
  // the second set_meta replaced the first.
  EXPECT_FALSE(n.get_meta("hot").as_bool(true));
  EXPECT_TRUE(n.get_meta("missing").is_nil());
  n.remove_meta("hint");
  EXPECT_FALSE(n.has_meta("hint"));
}

}  // namespace

// With thousands of equal names, each new child must still get a unique one.
TEST(Node, ManySameNamedSiblingsGetDistinctNames) {
  Node parent("P");
  for (int i = 0; i < 3000; ++i) parent.make_child<Node>("Hold");
  EXPECT_EQ(parent.child(2999)->name(), "Hold3000");
  parent.remove_child(parent.child(1)).reset();  // frees "Hold2"
  // A freed number is not handed out again: numbering goes on from the highest given, so a name
  // that referred to the removed child does not come to mean another.
  EXPECT_EQ(parent.make_child<Node>("Hold")->name(), "Hold3001");
}
