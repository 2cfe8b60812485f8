#pragma once
// The colours armour takes from the chest it covers: the measured chest colour of each hero
// body, the sampling of a chest colour from a body's own colour picture, a near-black
// armour tint of the chest's hue and a cool grey carrier that stands apart in brightness.
// Colours are RGBA fractions of the stored channel values (no colour-space conversion).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <glm/glm.hpp>

namespace plat {
class Image;
class MeshInstance3D;
class Skeleton3D;
}

namespace game {

struct CarrierRow {
    const char* body;   // avatar body name (a hero row's `rb`)
    const char* hero;
    glm::vec4 chest;
};

// The chest colour of each hero body, measured once from its colour picture.
class CarrierColours {
public:
    static const std::array<CarrierRow, 8> TABLE;
};

namespace Art {

// For a body the table lacks, and when nothing can be sampled.
inline constexpr glm::vec4 FALLBACK_CHEST{0.21f, 0.22f, 0.24f, 1.0f};
inline constexpr glm::vec3 CARRIER_TINT{0.93f, 0.98f, 1.05f};

// The table's chest colour of a body; none for a name it lacks.
std::optional<glm::vec4> table_chest(const std::string& body);

float _lum(const glm::vec4& c);
// Missing, narrower than 2 pixels, or none of the nine pixels at (w*i/4, h*j/4), i, j in
// 1..3, with a channel above 0.02.
bool _image_all_black(const plat::Image* img);

// Near-black tint of the chest's hue at luminance 0.025. Prints one "ARMOUR" line.
glm::vec4 armour_colour(const glm::vec4& chest);
// Cool grey that stands apart from the chest in brightness. Prints one "CARRIER" line.
glm::vec4 carrier_colour(const glm::vec4& chest);
// The two derivations without their lines (what the printing forms return).
glm::vec4 armour_tint(const glm::vec4& chest);
glm::vec4 carrier_grey(const glm::vec4& chest);

// Mean colour of the body's colour picture at its spine-dominant chest vertices; the
// fallback when nothing can be sampled. Prints "CHESTCOL" lines.
glm::vec4 chest_colour(const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi);

} // namespace Art
} // namespace game
