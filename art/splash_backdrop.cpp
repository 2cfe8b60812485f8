// The splash backdrop: a ruined skyline over a dark road, and the smoke and ember emitters.
#include "art/maps.h"

#include <cmath>
#include "platform/assets.h"

namespace game {

namespace {
using plat::rgb;

std::shared_ptr<plat::StandardMaterial> sprite_material(const std::string& sprite) {
    auto m = std::make_shared<plat::StandardMaterial>();
    m->name = "sprite";
    m->unshaded = true;
    m->vertex_color_as_albedo = true;
    // Adding light gives the same sum in whatever order the quads are drawn, so advance() can
    // write particles without sorting them by depth.
    m->blend = plat::BlendMode::Additive;
    m->depth_write = false;
    m->two_sided = true;
    m->receive_shadows = false;
    // A missing sprite leaves plain squares in the ramp colour.
    m->albedo_texture = plat::load_texture(std::string(Art::TEX) + sprite, true, false, true);
    return m;
}
} // namespace

// Each emitter gets a mesh of its own because advance() rewrites it on every step; sharing one
// would let emitters overwrite each other.
SpriteParticles::SpriteParticles(std::string n) : plat::MeshInstance3D(std::move(n)) {
    cast_shadow = false;
    mesh = std::make_shared<plat::Mesh>();
}

void SpriteParticles::_ready() { set_process(true); }

void SpriteParticles::_process(double dt) { advance(float(dt)); }

// Steps the simulation, then rebuilds the mesh as six unindexed vertices per particle, turned to
// the camera. Particles are handled in world space and the finished corners go back to the node's
// space.
void SpriteParticles::advance(float dt) {
    // Written as a negated test so NaN is caught along with negative steps. After a stall of over
    // a second no time passes, but the quads are still rebuilt to face the camera.
    if (!(dt >= 0.0f) || dt > 1.0f) dt = 0.0f;
    const glm::mat4 world = global_transform();
    system.update(dt, world);

    // Quads face whichever camera draws this world.
    plat::Camera3D* cam = nullptr;
    // The main camera is a fallback for having no viewport at all. A viewport without a camera
    // leaves cam null, and the quads then use the world x and y axes.
    if (plat::Viewport3D* vp = viewport()) cam = vp->camera.get();
    else cam = plat::main_camera();
    glm::vec3 right{1, 0, 0}, up{0, 1, 0};
    if (cam) {
        const glm::mat4 cw = cam->global_transform();
        // Columns 0 and 1 of the camera's world matrix are its right and up axes; normalizing
        // strips any scale, which would otherwise resize the sprites.
        right = glm::normalize(glm::vec3(cw[0]));
        up = glm::normalize(glm::vec3(cw[1]));
    }
    // The node's transform is applied again when the mesh is drawn, so the corners must be brought
    // back by its inverse or the node's offset would count twice. The transform must therefore be
    // invertible.
    const glm::mat4 inv = glm::inverse(world);
    const glm::vec2 q = system.params.quad_size * 0.5f;

    if (mesh->surfaces.empty()) mesh->surfaces.emplace_back();
    plat::Surface& s = mesh->surfaces[0];
    // Clearing keeps the vectors' capacity, so a steady particle count soon stops costing
    // allocations. All four arrays must end up the same length.
    s.positions.clear(); s.colors.clear(); s.uvs.clear(); s.normals.clear();
    const auto& parts = system.particles();
    s.positions.reserve(parts.size() * 6);
    static const glm::vec2 kCorner[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const plat::Particle& p : parts) {
        const float c = std::cos(p.rotation), sn = std::sin(p.rotation);
        // Rolls the quad about the view axis: at 90 degrees r follows up and u follows minus
        // right. q holds half edges, so a quad_size of 6 and p.size of 2 give a half width of 6.
        const glm::vec3 r = (right * c + up * sn) * q.x * p.size;
        const glm::vec3 u = (up * c - right * sn) * q.y * p.size;
        for (const glm::vec2& k : kCorner) {
            const glm::vec3 wp = p.position + r * (k.x * 2 - 1) + u * (k.y * 2 - 1);
            s.positions.push_back(glm::vec3(inv * glm::vec4(wp, 1.0f)));
            s.colors.push_back(p.color);
            // v runs opposite to up, so the quad's upper edge takes v = 0.
            s.uvs.push_back({k.x, 1.0f - k.y});
            s.normals.push_back({0, 0, 1});
        }
    }
    mesh->mark_dirty();
}

namespace Art {

// One generator feeds everything, so a seed gives the same skyline each time, and adding or moving
// a draw changes all that comes after it. The geometry shares one mesh and material, coloured per
// vertex.
std::unique_ptr<plat::Node3D> build_ruins(int seed_val) {
    plat::Rng rng{static_cast<uint64_t>(static_cast<int64_t>(seed_val))};
    auto root = std::make_unique<plat::Node3D>("Ruins");
    plat::MeshBuilder st;
    const glm::vec4 pal[3] = {rgb(0.2f, 0.2f, 0.22f), rgb(0.16f, 0.16f, 0.18f), rgb(0.25f, 0.23f, 0.21f)};

    vplane(st, -300, -300, 300, 300, 0.0f, rgb(0.17f, 0.17f, 0.185f));
    // Ground, road and dashes sit at 0, 0.03 and 0.05 so the stacked sheets do not flicker through
    // each other.
    vplane(st, -300, -9, 300, 9, 0.03f, rgb(0.12f, 0.12f, 0.135f));
    // Dashes are 7 long and start every 16; the last runs from 292 to 299, just inside the road's
    // end at 300.
    for (int i = 0; i < 38; ++i) {
        const float x = -300.0f + 16.0f * float(i);
        vplane(st, x, -0.4f, x + 7.0f, 0.4f, 0.05f, rgb(0.55f, 0.5f, 0.3f));
    }
    // Must be read after the last flat sheet and before the first box, because the shadow proxy
    // leaves out the vertices before this mark.
    const size_t flat_ground_end = st.vertex_count();
    for (int i = 0; i < 24; ++i) {
        const float x = -95.0f + 8.4f * float(i) + U(rng, -2, 2);
        const float z = -52.0f + U(rng, -14, 10);
        // Declarators in one statement are evaluated left to right, so the draw order is fixed. As
        // arguments of one call it would be up to the compiler.
        const float hh = U(rng, 14, 46), ww = U(rng, 6, 11), dd = U(rng, 6, 11);
        const glm::vec4 col = pal[I(rng, 0, 2)];
        vbox(st, {x, hh / 2, z}, {ww, hh, dd}, col);
        for (int b = 0; b < 3; ++b) {
            const float bw = U(rng, 1.5f, ww / 2), bh = U(rng, 1, 6);
            const float bx = x + U(rng, -0.35f * ww, 0.35f * ww);
            const float bz = z + U(rng, -0.35f * dd, 0.35f * dd);
            const float bd = U(rng, 1.5f, 4);
            vbox(st, {bx, hh + bh / 2, bz}, {bw, bh, bd}, plat::darkened(col, 0.1f));
        }
    }
    for (int i = 0; i < 70; ++i) {
        const float x = U(rng, -26, 26), z = U(rng, -30, -5), s = U(rng, 0.3f, 1.5f);
        const glm::vec4 col = plat::darkened(pal[I(rng, 0, 2)], 0.15f);
        vbox(st, {x, 0.4f * s, z}, {s, 0.8f * s, 1.2f * s}, col);
    }
    car(st, {-7, 0, -11}, 0.4f, rgb(0.22f, 0.2f, 0.18f));
    car(st, {7.5f, 0, -13}, -0.5f, rgb(0.18f, 0.17f, 0.16f));

    auto m = std::make_shared<plat::StandardMaterial>();
    m->name = "ruins";
    m->vertex_color_as_albedo = true;
    m->roughness = 0.9f;
    m->metallic = 0.0f;
    m->two_sided = true;
    // The ground, road and dashes receive shadows but have nothing under them to cast on.
    auto shadow = shadow_proxy_without(st, 0, flat_ground_end);
    // Comes after the proxy is cut, since flat_ground_end counts unindexed vertices and would no
    // longer mark the right place in an indexed list.
    st.index();
    auto* mi = add_mesh(root.get(), st.commit(), m, glm::vec3(0.0f));
    if (mi) mi->mesh->shadow_proxy = std::move(shadow);
    return root;
}

std::unique_ptr<SpriteParticles> make_smoke(int amount, float extent) {
    auto n = std::make_unique<SpriteParticles>("Smoke");
    plat::ParticleEmitterParams& p = n->system.params;
    p.amount = std::max(0, amount);
    p.lifetime = 9.0f;
    p.preprocess = 6.0f;
    p.randomness = 0.8f;
    p.box_extents = {extent, 2.0f, 8.0f};
    p.direction = {0, 1, 0};
    p.spread_deg = 22.0f;
    p.gravity = {0.35f, 0.25f, 0.0f};
    p.initial_velocity = 1.6f;
    p.velocity_random = 0.7f;
    p.scale = 9.0f;
    p.scale_random = 0.7f;
    p.spin = 8.0f;
    p.spin_random = 1.0f;
    p.base_color = {0.72f, 0.7f, 0.72f, 0.22f};
    // Alpha is 0 at both ends so puffs neither pop in nor vanish abruptly; it peaks at 0.15 of the
    // way along.
    p.color_ramp = {{0.0f, {0.55f, 0.53f, 0.55f, 0.0f}},
                    {0.15f, {0.62f, 0.6f, 0.62f, 0.34f}},
                    {0.7f, {0.5f, 0.49f, 0.52f, 0.18f}},
                    {1.0f, {0.42f, 0.42f, 0.45f, 0.0f}}};
    // Quad edge before scale; the scale of 9 then spreads each puff over the bank.
    p.quad_size = {6.0f, 6.0f};
    p.seed = 30;
    n->material_override = sprite_material("smoke.png");
    n->set_position({0, 1, -14});
    return n;
}

std::unique_ptr<SpriteParticles> make_embers(int amount) {
    auto n = std::make_unique<SpriteParticles>("Embers");
    plat::ParticleEmitterParams& p = n->system.params;
    p.amount = std::max(0, amount);
    p.lifetime = 4.5f;
    p.preprocess = 3.0f;
    p.randomness = 0.9f;
    p.box_extents = {30.0f, 4.0f, 10.0f};
    // The sideways lean makes the vector slightly longer than 1, so it is brought back to unit
    // length.
    p.direction = glm::normalize(glm::vec3(0.1f, 1.0f, 0.0f));
    p.spread_deg = 40.0f;
    p.gravity = {0.2f, 0.35f, 0.0f};
    p.initial_velocity = 1.2f;
    p.velocity_random = 1.0f;
    p.scale = 0.35f;
    p.scale_random = 0.6f;
    p.base_color = {1, 1, 1, 1};
    p.color_ramp = {{0.0f, {1.0f, 0.65f, 0.25f, 0.0f}}, {0.2f, {1.0f, 0.72f, 0.32f, 0.9f}},
                    {1.0f, {1.0f, 0.45f, 0.15f, 0.0f}}};
    // Edge before scale: with a scale of 0.35 an ember is about 0.175 across before the random
    // part.
    p.quad_size = {0.5f, 0.5f};
    p.seed = 50;
    n->material_override = sprite_material("soft.png");
    n->set_position({0, 1, -10});
    return n;
}

} // namespace Art
} // namespace game
