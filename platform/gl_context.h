#pragma once
// Whether a GL context is current. Resources upload lazily and skip GL calls without one,
// so unit tests can build meshes and textures with no window.
#include <cstddef>
namespace plat {
bool gl_available();
void set_gl_available(bool on);

// Replaces the contents of the buffer bound to `target` with `bytes` of `data`, keeping at
// least `capacity` bytes of storage (orphaned, so a draw still reading the old contents is
// not waited for). The data goes in pieces small enough for the driver's command thread to
// take along: one large upload makes the game thread wait until that thread has caught up
// with everything before it, which stalls a frame that is meant to overlap it.
void stream_buffer(unsigned target, size_t capacity, const void* data, size_t bytes);
}
