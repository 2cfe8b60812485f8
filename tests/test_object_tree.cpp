/*
 * Exercises the object tree, its groups and its signals through their public calls, checking
 * callback order, lookup, reparenting and the moment at which queued objects die. Probe objects
 * append to a vector owned by the test, so ordering is checked by comparing whole lists of
 * strings. Frames pass only when a test calls iteration, which keeps the timing of deferred calls
 * and frees under its control. Pointers returned by add are borrowed from the tree, so a Ref is
 * held wherever a test must ask about an object that may already be gone.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/object.h"
#include "platform/scene_tree.h"
#include "platform/signal.h"

using namespace plat;

namespace {
// Turns each lifecycle callback into an "event name" string. The log is borrowed and _exit_tree
// writes to it as well, so declare the vector before the tree: locals are destroyed in reverse
// order.
struct Probe : Object {
    std::vector<std::string>* log;
    Probe(std::string n, std::vector<std::string>* l) : Object(std::move(n)), log(l) {}
    void _enter_tree() override { log->push_back("enter " + name()); }
    void _ready() override { log->push_back("ready " + name()); }
    void _exit_tree() override { log->push_back("exit " + name()); }
};
}

TEST(ObjectTree, EnterReadyOrderAndLookup) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    SceneTree tree;
    auto a = std::make_unique<Probe>("A", &log);
    auto* b = a->add<Probe>("B", &log);
    b->add<Probe>("Gun", &log);
    tree.root()->add_child(std::move(a));
    // The subtree was built while detached and logged nothing until add_child. Entering then runs
    // parent first and ready runs child first, so a node's children are ready before it is.
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter Gun", "ready Gun", "ready B", "ready A"}));
    Object* A = tree.root()->find_child("A");
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->get_node("B/Gun")->name(), "Gun");
    // The ".." steps from B back to A, and the last part descends to B again.
    EXPECT_EQ(A->get_node("B/../B")->name(), "B");
    EXPECT_EQ(A->get_node("B/Nope"), nullptr);
    EXPECT_EQ(tree.root()->find_child("Gun")->name(), "Gun");
    EXPECT_EQ(tree.root()->find_child("Gun", false), nullptr);
}

TEST(ObjectTree, FindFirstByTypeDepthFirst) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* a = tree.root()->add<Object>("A");
    auto* deep = a->add<Object>("Mid")->add<Probe>("Deep", &log);
    tree.root()->add<Probe>("Late", &log);
    // Deep lies three levels below the root and Late only one, so a breadth-first search would
    // return Late instead.
    EXPECT_EQ(tree.root()->find_first<Probe>(), deep);           // the first one met, depth first
    EXPECT_EQ(deep->find_first<Probe>(), deep);                  // itself counts
    EXPECT_EQ(a->find_first<Object>(), a);
    EXPECT_EQ(tree.root()->add<Object>("Empty")->find_first<Probe>(), nullptr);
}

TEST(ObjectTree, ReparentKeepsObjectAndRefusesCycles) {
    SceneTree tree;
    auto* a = tree.root()->add<Object>("A");
    auto* b = tree.root()->add<Object>("B");
    auto* c = a->add<Object>("C");
    c->reparent(b);
    EXPECT_EQ(c->parent(), b);
    EXPECT_EQ(a->child_count(), 0);
    b->reparent(c); // into its own child: refused
    EXPECT_EQ(b->parent(), tree.root());
}

TEST(ObjectTree, FreeingHappensAtEndOfFrame) {
    SceneTree tree;
    auto* a = tree.root()->add<Object>("A");
    a->add<Object>("Child");
    Ref<Object> ref(a);
    bool seen_in_frame = false;
    struct Watcher : Object {
        Ref<Object> target; bool* seen;
        // Processing is switched on here so that iteration reaches _process.
        Watcher(Ref<Object> t, bool* s) : target(t), seen(s) { set_process(true); }
        void _process(double) override { if (target) { *seen = true; target->queue_free(); } }
    };
    tree.root()->add<Watcher>(ref, &seen_in_frame);
    // One frame covers it all: the watcher finds A alive and queues it, and A is gone, Child
    // included, when iteration returns.
    tree.iteration(1.0 / 60);
    EXPECT_TRUE(seen_in_frame);
    EXPECT_FALSE(is_instance_valid(ref));
    EXPECT_EQ(tree.root()->find_child("Child"), nullptr);
}

TEST(ObjectTree, QueuedObjectStillExistsUntilFrameEnds) {
    SceneTree tree;
    auto* a = tree.root()->add<Object>("A");
    Ref<Object> ref(a);
    a->queue_free();
    EXPECT_TRUE(is_instance_valid(ref));
    EXPECT_TRUE(a->is_queued_for_deletion());
    // A zero time step still runs the end-of-frame frees.
    tree.iteration(0.0);
    EXPECT_FALSE(is_instance_valid(ref));
}

TEST(ObjectTree, GroupsAndNamedValues) {
    Object o("X");
    o.add_to_group("bots");
    EXPECT_TRUE(o.is_in_group("bots"));
    o.remove_from_group("bots");
    EXPECT_FALSE(o.is_in_group("bots"));
    o.set_meta("mapdata_2", 42);
    // Asserted rather than expected, because the next check dereferences the pointer.
    ASSERT_NE(o.meta_as<int>("mapdata_2"), nullptr);
    EXPECT_EQ(*o.meta_as<int>("mapdata_2"), 42);
    EXPECT_EQ(o.meta_as<float>("mapdata_2"), nullptr); // wrong type reads as absent
    EXPECT_FALSE(o.has_meta("city"));
}

TEST(Signals, OrderAndBoundArgumentsFollowEventArguments) {
    Signal<int, int> start_match;
    std::vector<std::string> calls;
    start_match.connect([&](int m, int mode) { calls.push_back("a" + std::to_string(m) + std::to_string(mode)); });
    // Event arguments 2 and 0 come first, then the bound "x" and 7, which gives "b20x7".
    start_match.connect_bound(nullptr, [&](int m, int mode, std::string extra, int k) {
        calls.push_back("b" + std::to_string(m) + std::to_string(mode) + extra + std::to_string(k));
    }, std::string("x"), 7);
    start_match.emit(2, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a20", "b20x7"}));
}

TEST(Signals, HandlersOfFreedOwnersAreDroppedAndSelfDisconnectIsSafe) {
    Signal<> finished;
    int hits = 0;
    auto owner = std::make_unique<Object>("owner");
    finished.connect([&] { ++hits; }, owner.get());
    // Declared before connect because the handler captures it by reference and reads the real id
    // only when it runs.
    int id = 0;
    id = finished.connect([&] { ++hits; finished.disconnect(id); });
    // Both handlers run once, making two hits, and the second removes itself during the emission.
    // Destroying the owner drops the first, so the next emission adds nothing.
    finished.emit();
    EXPECT_EQ(hits, 2);
    owner.reset();
    finished.emit();
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(finished.connection_count(), 0u);
}

TEST(Deferred, RunsAfterProcessBeforeFrees) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    SceneTree tree;
    auto* a = tree.root()->add<Object>("A");
    Ref<Object> ref(a);
    tree.call_deferred([&] { log.push_back(is_instance_valid(ref) ? "alive" : "gone"); });
    a->queue_free();
    tree.iteration(0.0);
    EXPECT_EQ(log, std::vector<std::string>{"alive"});
    EXPECT_FALSE(is_instance_valid(ref));
}

TEST(ObjectTree, GroupsListTheirMembersInsideTheTree) {
    SceneTree tree;
    auto* a = tree.root()->add<Object>("A");
    a->add_to_group("bots");
    auto loose = std::make_unique<Object>("B");
    loose->add_to_group("bots");
    EXPECT_EQ(tree.get_nodes_in_group("bots"), (std::vector<Object*>{a}));   // B is not in the tree yet
    Object* b = tree.root()->add_child(std::move(loose));
    auto* c = a->add<Object>("C");
    c->add_to_group("bots");
    c->add_to_group("bots");   // joining twice lists it once
    // C is a child of A, so a depth-first walk would give A, C, B. The expected order is the one
    // in which they joined the tree's list.
    EXPECT_EQ(tree.get_nodes_in_group("bots"), (std::vector<Object*>{a, b, c}));
    c->remove_from_group("bots");
    EXPECT_EQ(tree.get_nodes_in_group("bots"), (std::vector<Object*>{a, b}));
    b->queue_free();
    tree.iteration(1.0 / 60);
    EXPECT_EQ(tree.get_nodes_in_group("bots"), (std::vector<Object*>{a}));
    // The returned pointer now owns A, which keeps it alive for the group check below.
    auto out = tree.root()->remove_child(a);   // leaving the tree leaves the list; the group stays
    EXPECT_TRUE(tree.get_nodes_in_group("bots").empty());
    EXPECT_TRUE(out->is_in_group("bots"));
    EXPECT_TRUE(tree.get_nodes_in_group("nobody").empty());
}
