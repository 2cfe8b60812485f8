#pragma once
// Number forms of the armour kit's tagged lines: a value shown "to 0.001" is snapped first.
#include <string>
#include "platform/strfmt.h"

namespace game::Art {

inline std::string s3(double v) { return plat::str(plat::snapped(v, 0.001)); }
inline std::string s2(double v) { return plat::str(plat::snapped(v, 0.01)); }
inline std::string s3(const glm::vec3& v) { return "(" + s3(v.x) + ", " + s3(v.y) + ", " + s3(v.z) + ")"; }

} // namespace game::Art
