/*
 * Holds the process-wide GL flag, and refills a bound buffer by allocating fresh storage and
 * copying the data in pieces.
 */
#include "platform/gl_context.h"
#include <algorithm>
#include <epoxy/gl.h>
namespace plat {
static bool g_gl = false;
bool gl_available() { return g_gl; }
void set_gl_available(bool on) { g_gl = on; }

void stream_buffer(unsigned target, size_t capacity, const void* data, size_t bytes) {
    constexpr size_t kPiece = 4096;
    glBufferData(target, GLsizeiptr(std::max(capacity, bytes)), nullptr, GL_STREAM_DRAW);
    const auto* p = static_cast<const unsigned char*>(data);
    // 5000 bytes go as 4096, then 904.
    for (size_t at = 0; at < bytes; at += kPiece)
        glBufferSubData(target, GLintptr(at), GLsizeiptr(std::min(kPiece, bytes - at)), p + at);
}
}
