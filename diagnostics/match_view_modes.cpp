// Match frames and pictures: the frame cost on each map, the island and desert from the
// player's place and from above, eight walking humans, a kill-feed row, the player's size.
#include <vector>
#include "art/art.h"
#include "battle/hud.h"
#include "battle/match.h"
#include "battle/player.h"
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "diagnostics/measure.h"
#include "diagnostics/modes.h"
#include "diagnostics/match_kit.h"
#include "platform/app.h"
#include "platform/render/renderer.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;
using namespace match_kit;

namespace {

// Indexed by the map number that open_match takes, so the order must follow those numbers.
const char* MAP_NAMES[3] = {"city", "desert", "island"};

void hide_zone_wall(Match& m) {
    if (MeshInstance3D* wall = m.zone_mesh.get()) wall->visible = false;
}


} // namespace

// Opens the three maps one after another and prints one line for each after a 3 s settle.
Task modes::perf(RunContext& ctx) {
    for (int map = 0; map < 3; ++map) {
        Match* m = open_match(ctx, map, "city");
        Ref<Match> match(m);
        co_await ctx._wait(3.0);
        const TreeStats& st = ctx.tree()->stats;
        // Stays 0 when there is no app or no renderer to ask.
        const long drawn = App::get() && App::get()->renderer() ? long(App::get()->renderer()->stats().items_drawn) : 0L;
        print_line(std::string("PERF map=") + MAP_NAMES[map] + " draw_calls=" + str(long(st.draw_calls)) +
                   " objects=" + str(drawn) + " primitives=" + str(long(st.primitives)) +
                   " fps=" + str(st.fps) + " mem_mb=" + str(double(st.static_memory) / 1048576.0));
        // The match is freed and given 0.6 s to go before the next one opens, so that its objects
        // and memory do not count in the next map's line.
        if (Match* live = match.get()) live->queue_free();
        co_await ctx._wait(0.6);
    }
}

// The map from the player's place, then from high above with the HUD (and on the island the
// zone wall) out of the way.
static Task top_view(RunContext& ctx, int map, const std::string& name) {
    // The first picture needs the match as the player sees it, so it comes before the HUD, the
    // haze and the camera are changed. None of these is put back.
    Match* m = open_match(ctx, map, "city");
    Ref<Match> match(m);
    co_await ctx._wait(2.4);
    co_await ctx._capture(name);
    if (!match) co_return;
    if (m->hud_layer) m->hud_layer->visible = false;
    if (map == 2) hide_zone_wall(*m);
    // The top camera is about 267 m from the map's centre (210 up, 165 back). With the haze moved
    // out to start at 900, the ground is not veiled at that distance.
    Measure::_haze_for_top(m);
    auto* cam = m->add<Camera3D>("TopCam");
    cam->far_z = 2000.0f;
    cam->fov = 70.0f;
    cam->look_at_from_position(vec3(0, 210, 165), vec3(0, 0, 0));
    cam->make_current();
    co_await ctx._wait(0.5);
    co_await ctx._capture(name + "_top");
}

Task modes::island(RunContext& ctx) { co_await top_view(ctx, 2, "island"); }
Task modes::desert(RunContext& ctx) { co_await top_view(ctx, 1, "desert"); }

// Eight walking procedural humans in an island match: the pose machine's cost per human and
// update, without and with the frames between.
Task modes::perf8(RunContext& ctx) {
    // Two timings of the same eight rigs: one with the updates run back to back, one with a frame
    // after each round.
    Match* m = open_match(ctx, 2, "city");
    Ref<Match> match(m);
    co_await ctx._wait(2.2);
    if (!match || !m->world) co_return;
    std::vector<AnimRig*> rigs;
    for (int i = 0; i < 8; ++i) {
        // The remainders give the eight different looks: walker 7 gets face 2, hair 3, outfit 1,
        // build 1 and colour 7. They stand in a row from x -6 to 5.9.
        Appearance a = Character::defaults();
        a.face = i % 5;
        a.hair = i % 4;
        a.outfit = i % 3;
        a.build = i % 3;
        a.color = i % 8;
        const float x = -6.0f + 1.7f * float(i);
        auto* holder = m->world->add<Node3D>("Walker" + std::to_string(i));
        // Every walker is set on the ground height at its own x, as the row crosses uneven
        // terrain.
        holder->set_position(vec3(x, Art::_island_h(x, -14.0f), -14.0f));
        auto c = std::make_unique<Character>();
        c->setup(a);
        Character* ch = holder->add_child(std::move(c));
        auto* rig = m->world->add<AnimRig>("Rig" + std::to_string(i));
        rig->setup(ch);
        rig->set_state("walk");
        rigs.push_back(rig);
    }
    co_await ctx._wait(0.5);
    // Nothing is awaited in this loop, so the time is that of the rig updates alone. Divided by
    // 600 rounds and 8 rigs, a total of 48 ms reads as 10 us.
    const double t0 = SceneTree::now_us();
    for (int k = 0; k < 600; ++k)
        for (AnimRig* r : rigs) r->update(1.0f / 60.0f, 1.45f);
    print_line("RIG8_us_per_char_per_update " + str((SceneTree::now_us() - t0) / 600.0 / 8.0));
    // This time holds the whole frame, drawing and waiting included: 2 s for the 120 rounds gives
    // 16.7 ms and 60 fps. The rigs still get a fixed 1/60 s step, whatever the frame took.
    const double t1 = SceneTree::now_us();
    for (int k = 0; k < 120; ++k) {
        for (AnimRig* r : rigs) r->update(1.0f / 60.0f, 1.45f);
        co_await ctx.tree()->next_frame();
    }
    const double us_frame = (SceneTree::now_us() - t1) / 120.0;
    print_line("FRAME8_ms " + str(us_frame / 1000.0) + " fps=" + str(1000000.0 / us_frame));
    co_await ctx._capture("perf8");
}

// One kill-feed row in a normal island match, once the player has landed.
Task modes::feedcheck(RunContext& ctx) {
    Ref<Match> match(open_match(ctx, 2, ""));
    // This wait gives up after 900 physics steps, so it bounds the delay but does not prove a
    // landing.
    co_await wait_footing(ctx, match);
    co_await ctx._wait(0.4);
    Match* m = match.get();
    HUD* hud = m ? m->hud.get() : nullptr;
    if (!hud) co_return;
    hud->add_feed_ar({"killed", "hero_haris"});
    co_await ctx._wait(0.5);
    co_await ctx._capture("feedcheck");
    // The HUD is looked up again because the match may have gone during the waits. A printed -1
    // means there was no feed to count, 0 an empty one.
    hud = match ? match->hud.get() : nullptr;
    VBoxContainer* feed = hud ? hud->feed.get() : nullptr;
    print_line("FEEDCHECK captured, feed children=" + str(feed ? feed->child_count() : -1));
}

// How large the player's figure stands in its own camera's view: the figure in one flat
// colour with every drawing layer hidden, then as it is.
Task modes::playsize(RunContext& ctx) {
    Ref<Match> match(open_match(ctx, 2, "city"));
    co_await ctx._wait(2.6);
    Player* p = match ? match->player.get() : nullptr;
    if (!p) co_return;
    // Player and match are tested again after the waits before their pointers are used.
    Ref<Player> player(p);
    p->move_input = vec2(0.0f);
    co_await ctx._wait(0.6);
    if (!player) co_return;
    Camera3D* cam = p->cam.get();
    p->move_input = vec2(0.0f);
    co_await ctx._wait(0.3);
    if (!player || !match) co_return;
    auto magenta = std::make_shared<StandardMaterial>();
    magenta->albedo = vec4(1, 0, 1, 1);
    magenta->unshaded = true;
    // The old override is kept with its mesh. It may be null, and putting null back lets the
    // mesh's own material show again. The mesh is held by Ref, as it could go during the capture.
    std::vector<std::pair<Ref<MeshInstance3D>, MaterialRef>> saved;
    for (MeshInstance3D* mi : Measure::_mesh_instances(p->model.get())) {
        const Aabb box = mi->mesh->aabb().transformed(mi->global_transform());
        // Meshes less than 5 cm high in the world keep their look and are not counted in the
        // printed number.
        if (box.size.y < 0.05f) continue;
        saved.emplace_back(mi, mi->material_override);
        mi->material_override = magenta;
    }
    std::vector<Ref<CanvasLayer>> hidden;
    // Looks at the direct children of the scene root and of the match, not deeper. Only layers
    // visible now are noted, so one that was already hidden stays hidden after the restore.
    for (Object* parent : {ctx.root.root_object(), static_cast<Object*>(match.get())})
        for (int i = 0; i < parent->child_count(); ++i)
            if (auto* l = dynamic_cast<CanvasLayer*>(parent->child(i)); l && l->visible) {
                l->visible = false;
                hidden.emplace_back(l);
            }
    co_await ctx._wait(0.2);
    co_await ctx._capture("playsize_black");
    for (auto& l : hidden)
        if (CanvasLayer* c = l.get()) c->visible = true;
    for (auto& [mi, mat] : saved)
        if (MeshInstance3D* m = mi.get()) m->material_override = mat;
    // The camera's place is its position relative to its parent, not in the world.
    print_line("PLAYSIZE cam_offset=" + (cam ? str(cam->position()) : std::string("none")) +
               " fov=" + (cam ? str(cam->fov) : std::string("none")) + " meshes=" + str(long(saved.size())));
    co_await ctx._capture("playsize");
}

} // namespace game
