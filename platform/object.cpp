/*
 * Maintains the ownership, order and tree membership of objects. Attaching under an object that is
 * in a tree enters the whole new branch parents first, then readies it children first; removal
 * exits it children first and hands ownership to the caller. Outside a tree only the links change
 * and no enter, ready or exit hook runs. Group names live in the object and are mirrored in the
 * tree while tree_ is set.
 */
#include "platform/object.h"
#include <algorithm>
#include "platform/scene_tree.h"

namespace plat {

Object::Object(std::string name) : name_(std::move(name)), life_(std::make_shared<ObjectLife>()) {
    life_->ptr = this;
}

Object::~Object() {
    // Cleared first, so every Ref to this object already reads null while the children below are
    // destroyed.
    life_->ptr = nullptr;
    if (tree_) for (const std::string& g : groups_) tree_->group_leave(g, this);
    // Children go first, deepest first, so that none outlives its parent.
    while (!children_.empty()) children_.pop_back();
}

// A snapshot of raw pointers: the caller can add or remove children while looping over it, but the
// pointers keep nothing alive.
std::vector<Object*> Object::children() const {
    std::vector<Object*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

int Object::index_in_parent() const {
    if (!parent_) return -1;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return int(i);
    return -1;
}

void Object::attach(std::unique_ptr<Object> c) {
    if (!c) return;
    Object* raw = c.get();
    raw->parent_ = this;
    children_.push_back(std::move(c));
    raw->on_parent_changed();
    if (tree_) {
        raw->propagate_enter(tree_);
        raw->propagate_ready();
        tree_->mark_order_dirty();
    }
}

std::unique_ptr<Object> Object::remove_child(Object* c) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() != c) continue;
        std::unique_ptr<Object> out = std::move(*it);
        children_.erase(it);
        if (out->tree_) {
            // Runs while parent_ is still set, so _exit_tree hooks can look up the old ancestors.
            out->propagate_exit();
            if (tree_) tree_->mark_order_dirty();
        }
        out->parent_ = nullptr;
        out->on_parent_changed();
        return out;
    }
    return nullptr;
}

void Object::reparent(Object* new_parent) {
    if (!new_parent || new_parent == parent_ || new_parent == this || is_ancestor_of(new_parent)) return;
    if (!parent_) return; // an unowned object cannot be handed over safely
    auto self = parent_->remove_child(this);
    new_parent->attach(std::move(self));
}

void Object::move_child(Object* c, int index) {
    int from = -1;
    for (size_t i = 0; i < children_.size(); ++i) if (children_[i].get() == c) from = int(i);
    if (from < 0) return;
    // The index is the place in the final order: in A B C D, moving A to 2 erases it to give B C
    // D, then inserts it to give B C A D.
    index = std::clamp(index, 0, int(children_.size()) - 1);
    auto tmp = std::move(children_[size_t(from)]);
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, std::move(tmp));
    if (tree_) tree_->mark_order_dirty();
}

Object* Object::find_child(const std::string& name, bool recursive) const {
    for (auto& c : children_) if (c->name_ == name) return c.get();
    if (recursive)
        for (auto& c : children_)
            if (Object* f = c->find_child(name, true)) return f;
    return nullptr;
}

Object* Object::get_node(const std::string& path) const {
    const Object* cur = this;
    size_t start = 0;
    // For "ArmR/Gun" the slash at 4 ends the first part and the search resumes at 5. Empty parts
    // and "." leave cur alone, so a leading slash does not start from the root; stepping above the
    // root ends in null.
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") cur = cur->parent_;
        else if (!part.empty() && part != ".") {
            const Object* next = nullptr;
            for (auto& c : cur->children_) if (c->name_ == part) { next = c.get(); break; }
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Object*>(cur);
}

bool Object::is_ancestor_of(const Object* o) const {
    for (const Object* p = o ? o->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

// The tree keeps a list per group of the members inside it, so listing a group walks
// nothing; an object outside the tree keeps its groups and rejoins when it enters.
void Object::add_to_group(const std::string& g) {
    if (groups_.insert(g).second && tree_) tree_->group_join(g, this);
}
void Object::remove_from_group(const std::string& g) {
    if (groups_.erase(g) && tree_) tree_->group_leave(g, this);
}

void Object::queue_free() {
    if (queued_free_) return;
    queued_free_ = true;
    if (SceneTree* t = tree_ ? tree_ : SceneTree::current()) t->queue_delete(this);
}

void Object::propagate_enter(SceneTree* t) {
    tree_ = t;
    t->on_enter(this);
    for (const std::string& g : groups_) t->group_join(g, this);
    _enter_tree();
    // Looped by index, as _enter_tree may add children and reallocate the vector; attach has
    // already entered those, which the tree_ test detects.
    for (size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->tree_) children_[i]->propagate_enter(t);
}

void Object::propagate_ready() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_ready();
    // ready_done_ is never cleared, so an object removed and attached again gets no second _ready.
    if (!ready_done_ && tree_) {
        ready_done_ = true;
        _ready();
    }
}

void Object::propagate_exit() {
    for (auto& c : children_) c->propagate_exit();
    _exit_tree();
    if (tree_) {
        for (const std::string& g : groups_) tree_->group_leave(g, this);
        tree_->on_exit(this);
    }
    tree_ = nullptr;
}

} // namespace plat
