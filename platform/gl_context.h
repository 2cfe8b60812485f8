#pragma once
// Whether a GL context is current. Resources upload lazily and skip GL calls without one,
// so unit tests can build meshes and textures with no window.
namespace plat {
bool gl_available();
void set_gl_available(bool on);
}
