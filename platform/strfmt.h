#pragma once
// One fixed text form per kind for tagged lines: truth values "true"/"false", whole
// numbers plainly, reals in their shortest form with a decimal point ("2.0", "0.125"),
// vectors "(x, y, z)", rectangles "[P: (x, y), S: (w, h)]".
#include <string>
#include <vector>
#include "platform/math.h"

namespace plat {
std::string str(double v);
inline std::string str(float v) { return str(double(v)); }
inline std::string str(int v) { return std::to_string(v); }
inline std::string str(long v) { return std::to_string(v); }
inline std::string str(long long v) { return std::to_string(v); }
inline std::string str(unsigned v) { return std::to_string(v); }
inline std::string str(unsigned long v) { return std::to_string(v); }
inline std::string str(bool v) { return v ? "true" : "false"; }
inline std::string str(const std::string& s) { return s; }
inline std::string str(const char* s) { return s; }
std::string str(const vec2& v);
std::string str(const vec3& v);
std::string str(const vec4& v);
std::string str(const Rect2& r);
// A transform as its three axes and its origin: [X: (..), Y: (..), Z: (..), O: (..)].
std::string str(const mat4& m);
// Rounded to the nearest multiple of step (0.001, 0.01, 0.1 ...).
double snapped(double v, double step);
template <class T> std::string str_list(const std::vector<T>& xs) {
    std::string s = "[";
    for (size_t i = 0; i < xs.size(); ++i) { if (i) s += ", "; s += str(xs[i]); }
    return s + "]";
}
// Prints one line on standard output and flushes (diagnostic runs are read live).
void print_line(const std::string& s);
}
