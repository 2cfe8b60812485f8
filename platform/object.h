#pragma once
// The object tree: every object owns its children and frees them with itself.
// Objects are never copied; others keep `Ref<T>` handles that turn null when the
// object goes away, so actors can hold each other without dangling pointers.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plat {

class SceneTree;
struct InputEvent;

struct ObjectLife {
    class Object* ptr = nullptr;
};

class Object {
public:
    explicit Object(std::string name = "");
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Kind name as diagnostics print it ("MeshInstance3D", "Button", ...).
    virtual const char* class_name() const { return "Object"; }

    const std::string& name() const { return name_; }
    void set_name(const std::string& n) { name_ = n; }

    // --- tree ---
    Object* parent() const { return parent_; }
    int child_count() const { return int(children_.size()); }
    Object* child(int i) const { return (i >= 0 && i < child_count()) ? children_[size_t(i)].get() : nullptr; }
    std::vector<Object*> children() const;
    int index_in_parent() const;

    template <class T> T* add_child(std::unique_ptr<T> c) {
        T* raw = c.get();
        attach(std::unique_ptr<Object>(c.release()));
        return raw;
    }
    template <class T, class... A> T* add(A&&... a) { return add_child(std::make_unique<T>(std::forward<A>(a)...)); }
    std::unique_ptr<Object> remove_child(Object* c);
    void reparent(Object* new_parent);  // keeps the object alive, moves it under new_parent
    void move_child(Object* c, int index);

    Object* find_child(const std::string& name, bool recursive = true) const;
    Object* get_node(const std::string& path) const; // "ArmR/Gun"; ".." steps up
    template <class T> T* find(const std::string& name, bool recursive = true) const {
        return dynamic_cast<T*>(find_child(name, recursive));
    }
    // The first object of type T, this one or below it, depth first.
    template <class T> T* find_first() {
        if (auto* t = dynamic_cast<T*>(this)) return t;
        for (int i = 0; i < child_count(); ++i)
            if (T* t = child(i)->template find_first<T>()) return t;
        return nullptr;
    }
    bool is_ancestor_of(const Object* o) const;

    // --- groups and named values ---
    void add_to_group(const std::string& g);
    void remove_from_group(const std::string& g);
    bool is_in_group(const std::string& g) const { return groups_.count(g) != 0; }
    const std::set<std::string>& groups() const { return groups_; }

    void set_meta(const std::string& k, std::any v) { meta_[k] = std::move(v); }
    bool has_meta(const std::string& k) const { return meta_.count(k) != 0; }
    void remove_meta(const std::string& k) { meta_.erase(k); }
    std::any* get_meta(const std::string& k) {
        auto it = meta_.find(k); return it == meta_.end() ? nullptr : &it->second;
    }
    template <class T> T* meta_as(const std::string& k) {
        auto* a = get_meta(k); return a ? std::any_cast<T>(a) : nullptr;
    }

    // --- lifecycle ---
    void queue_free();              // freed at the end of the current frame
    bool is_queued_for_deletion() const { return queued_free_; }
    bool is_inside_tree() const { return tree_ != nullptr; }
    SceneTree* tree() const { return tree_; }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }

    void set_process(bool on) { process_ = on; }
    void set_physics_process(bool on) { physics_process_ = on; }
    bool is_processing() const { return process_; }
    bool is_physics_processing() const { return physics_process_; }

    // Overridable hooks. _ready runs once, after the object and its children entered.
    virtual void _enter_tree() {}
    virtual void _ready() {}
    virtual void _exit_tree() {}
    virtual void _process(double /*dt*/) {}
    virtual void _physics_process(double /*dt*/) {}
    virtual void _input(InputEvent& /*ev*/) {}

protected:
    virtual void on_parent_changed() {}

private:
    friend class SceneTree;
    void attach(std::unique_ptr<Object> c);
    void propagate_enter(SceneTree* t);
    void propagate_ready();
    void propagate_exit();

    std::string name_;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::set<std::string> groups_;
    std::map<std::string, std::any> meta_;
    SceneTree* tree_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
    bool queued_free_ = false;
    bool ready_done_ = false;
    bool process_ = true;
    bool physics_process_ = true;
};

// Weak handle: null once the object is freed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* o) : life_(o ? o->life() : nullptr) {}   // NOLINT: implicit on purpose
    T* get() const { return (life_ && life_->ptr) ? static_cast<T*>(life_->ptr) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }   // only after a test that it still exists
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    void reset() { life_.reset(); }
private:
    std::shared_ptr<ObjectLife> life_;
};

template <class T> bool is_instance_valid(const Ref<T>& r) { return r.get() != nullptr; }

} // namespace plat
