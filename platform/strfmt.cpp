/*
 * Turns numbers, vectors, rectangles and transforms into stable text, and writes lines to standard
 * output.
 */
#include "platform/strfmt.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {

std::string str(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    // Shortest form that reads back the same at float precision (values come from floats).
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, v);
        // The value 0.1f widened to double is slightly off 0.1, yet one digit already reads back
        // as the same float, so "0.1" is kept.
        if (float(std::strtod(buf, nullptr)) == float(v)) break;
    }
    std::string s(buf);
    if (s.find('e') != std::string::npos) {
        // %g writes 100 as "1e+02", so it is redone as "100.000000", stripped to "100." and
        // completed to "100.0" below. Six decimals mean that very small values such as 1e-7 print
        // as "0.0".
        std::snprintf(buf, sizeof buf, "%.6f", v);
        s = buf;
        while (s.size() > 1 && s.back() == '0') s.pop_back();
    }
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) s += ".0";
    if (s.back() == '.') s += "0";
    if (s == "-0.0") s = "0.0";
    return s;
}

std::string str(const vec2& v) { return "(" + str(v.x) + ", " + str(v.y) + ")"; }
std::string str(const vec3& v) { return "(" + str(v.x) + ", " + str(v.y) + ", " + str(v.z) + ")"; }
std::string str(const vec4& v) { return "(" + str(v.x) + ", " + str(v.y) + ", " + str(v.z) + ", " + str(v.w) + ")"; }

std::string str(const mat4& m) {
    return "[X: " + str(vec3(m[0])) + ", Y: " + str(vec3(m[1])) + ", Z: " + str(vec3(m[2])) + ", O: " + str(vec3(m[3])) + "]";
}
std::string str(const Rect2& r) { return "[P: " + str(r.position) + ", S: " + str(r.size) + "]"; }

double snapped(double v, double step) {
    // A zero step means no snapping and avoids a division by zero.
    if (step == 0) return v;
    return std::round(v / step) * step;
}

void print_line(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}
