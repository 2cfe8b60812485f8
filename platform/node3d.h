#pragma once
// 3D scene objects: transforms, meshes, cameras, lights, environment, particles and
// off-screen viewports with a world of their own.
#include <memory>
#include <glm/glm.hpp>
#include "platform/math.h"
#include "platform/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_scene.h"

namespace plat {

class Viewport3D;
class RenderTarget;
class MeshBatch;

class Node3D : public Object {
public:
    using Object::Object;
    const char* class_name() const override { return "Node3D"; }

    const vec3& position() const { return pos_; }
    const vec3& rotation_degrees() const { return rot_; }   // exactly what was written
    const vec3& scale() const { return scl_; }
    void set_position(const vec3& p) { pos_ = p; touch(); }
    void set_rotation_degrees(const vec3& r) { rot_ = r; touch(); }
    void set_scale(const vec3& s) { scl_ = s; touch(); }
    void translate(const vec3& d) { pos_ += d; touch(); }

    bool visible = true;
    bool is_visible_in_tree() const;
    // Set on a figure of many rigid meshes: the meshes below draw merged (see MeshBatch).
    std::shared_ptr<MeshBatch> mesh_batch;

    mat4 transform() const;                   // local
    void set_transform(const mat4& m);        // splits into position, Euler and scale
    const mat4& global_transform() const;     // cached, refreshed when this or an ancestor changed
    void set_global_transform(const mat4& m);
    vec3 global_position() const { return vec3(global_transform()[3]); }
    void set_global_position(const vec3& p);
    mat3 global_basis() const { return mat3(global_transform()); }
    // Turns so that local -z points at target.
    void look_at(const vec3& target, const vec3& up = vec3(0, 1, 0));
    void look_at_from_position(const vec3& eye, const vec3& target, const vec3& up = vec3(0, 1, 0));
    vec3 to_global(const vec3& local) const { return vec3(global_transform() * vec4(local, 1)); }
    vec3 to_local(const vec3& global) const { return vec3(glm::inverse(global_transform()) * vec4(global, 1)); }

    Node3D* parent3d() const;                 // nearest 3D ancestor
    Viewport3D* viewport() const;             // nearest off-screen viewport, or null for the main one

protected:
    void on_parent_changed() override { ++local_version_; }

private:
    void touch() { ++local_version_; }
    vec3 pos_{0.0f}, rot_{0.0f}, scl_{1.0f};
    uint64_t local_version_ = 1;
    mutable uint64_t cached_local_ = 0, cached_parent_ver_ = 0;
    mutable const Node3D* cached_parent_ = nullptr;
    mutable uint64_t global_version_ = 0;
    mutable mat4 global_{1.0f};
};

class MeshInstance3D : public Node3D {
public:
    using Node3D::Node3D;
    const char* class_name() const override { return "MeshInstance3D"; }
    MeshRef mesh;
    MaterialRef material_override;
    bool cast_shadow = true;
    uint32_t layers = 1;
    bool sky = false, follow_camera = false;
    // Skinned meshes point at the skeleton's palette each frame.
    const std::vector<mat4>* bone_palette = nullptr;
    // The material a surface is drawn with: the override, else the surface's own.
    MaterialRef active_material(size_t surface) const;
};

class Camera3D : public Node3D {
public:
    using Node3D::Node3D;
    const char* class_name() const override { return "Camera3D"; }
    float fov = 70.0f, near_z = 0.05f, far_z = 4000.0f;
    uint32_t cull_mask = 0xffffffffu;
    void make_current();
    bool is_current() const;
    CameraData data() const;
    vec2 unproject_position(const vec3& world_point) const;  // to screen pixels of its viewport
    bool is_position_behind(const vec3& world_point) const;
    Ray project_ray(const vec2& screen_point) const;
    vec2 viewport_size() const;
    void _exit_tree() override;
};

class Light3D : public Node3D {
public:
    using Node3D::Node3D;
    LightData light;
    float& energy() { return light.energy; }
};
class DirectionalLight3D : public Light3D {
public:
    explicit DirectionalLight3D(std::string n = "") : Light3D(std::move(n)) { light.type = LightData::Directional; }
    const char* class_name() const override { return "DirectionalLight3D"; }
};
class OmniLight3D : public Light3D {
public:
    explicit OmniLight3D(std::string n = "") : Light3D(std::move(n)) { light.type = LightData::Omni; }
    const char* class_name() const override { return "OmniLight3D"; }
};
class SpotLight3D : public Light3D {
public:
    explicit SpotLight3D(std::string n = "") : Light3D(std::move(n)) { light.type = LightData::Spot; }
    const char* class_name() const override { return "SpotLight3D"; }
};

class WorldEnvironment : public Node3D {
public:
    using Node3D::Node3D;
    const char* class_name() const override { return "WorldEnvironment"; }
    EnvData env;
};

// Off-screen viewport: its 3D descendants form a world of their own, drawn every frame
// into a texture (transparent background) that the UI can show and diagnostics can read.
class Viewport3D : public Node3D {
public:
    using Node3D::Node3D;
    const char* class_name() const override { return "SubViewport"; }
    glm::ivec2 size{512, 512};
    bool transparent_bg = true;
    bool update = true;
    Ref<Camera3D> camera;          // current camera of this viewport
    // Another world to show instead of its own descendants (a second view of the main scene,
    // say); its camera may then stand in that world and is set here directly.
    Ref<Object> world;
    bool shadows = true;           // the sun's shadows in this view
    TextureRef texture;            // filled by the renderer
    std::shared_ptr<RenderTarget> target;
    // Last drawn image, read back after drawing when requested.
    bool want_readback = false;
    ImageRef last_image;
};

// The main viewport's current camera.
Camera3D* main_camera();
void set_main_camera(Camera3D* c);
vec2 main_view_size();
void set_main_view_size(vec2 s);

// Walks a world (stopping at nested viewports) into the renderer's flat description.
void collect_render_scene(Object* world_root, RenderScene& out, const Viewport3D* only = nullptr);

} // namespace plat
