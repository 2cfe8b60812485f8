#pragma once
// Frame timing shared by the map benchmarks, and the fill-rate reference their frames are read
// against: one lit, shadowed plane over the whole screen, drawn in the same run (this machine's
// speed drifts by a quarter over an hour, so only a reference from the same run compares).
#include <epoxy/gl.h>
#include "art/art.h"
#include "bench/thread_cpu.h"
#include "platform/app.h"
#include "platform/node3d.h"
#include "platform/scene_tree.h"

namespace bench {

struct FrameCost {
    double ms = 0.0;             // wall time per frame
    double cpu_ms = 0.0;         // the game thread's CPU time per frame
    double gl_cpu_ms = 0.0;      // the GL driver's own thread (Mesa's), when it has one
    double raster_cpu_ms = 0.0;  // the rest of the process's: the rasteriser's threads
};

// 15 frames to settle, then the mean over `frames`.
inline FrameCost time_frames(plat::App& app, int frames) {
    for (int i = 0; i < 15; ++i) app.step();
    glFinish();
    const double a = plat::SceneTree::now_ms(), c = thread_cpu_ms(), pc = process_cpu_ms(), gc = threads_cpu_ms(":gl0");
    for (int i = 0; i < frames; ++i) app.step();
    glFinish();
    FrameCost f;
    f.ms = (plat::SceneTree::now_ms() - a) / frames;
    f.cpu_ms = (thread_cpu_ms() - c) / frames;
    f.gl_cpu_ms = (threads_cpu_ms(":gl0") - gc) / frames;
    f.raster_cpu_ms = (process_cpu_ms() - pc) / frames - f.cpu_ms - f.gl_cpu_ms;
    return f;
}

// The reference view: its plane, under a `world` already lit (the caller removes it), seen
// from straight above the origin.
inline const glm::vec3 kReferenceEye(0.0f, 20.0f, 0.01f);
inline plat::MeshInstance3D* add_reference_plane(plat::Node3D* world) {
    return game::Art::add_mesh(world, game::Art::box_mesh(400, 0.2f, 400), game::Art::mat({0.5f, 0.5f, 0.5f, 1}),
                               glm::vec3(0, -0.1f, 0));
}

} // namespace bench
