#include "platform/gl_context.h"
namespace plat {
static bool g_gl = false;
bool gl_available() { return g_gl; }
void set_gl_available(bool on) { g_gl = on; }
}
