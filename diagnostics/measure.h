#pragma once
// Measuring functions the capture modes share: walks of an object tree (meshes, lowest points,
// triangle counts, kinds of object), the drawn island height and the collision height under a
// point, bone poses from skeleton space. None of them is used in normal play; only
// _haze_for_top and _pose_bone_global change anything, to set up a measurement.
#include <string>
#include <utility>
#include <vector>
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/object.h"

namespace plat { class Skeleton3D; }

namespace game {

class Player;

struct Measure {
    struct NodeCensus {
        plat::MeshInstance3D* mesh = nullptr;   // first mesh object met
        plat::Object* skel = nullptr;           // first skeleton met
        std::vector<std::string> classes;       // kind name of every visited object
    };
    using LowRow = std::pair<std::string, float>;  // [path, lowest world y]

    // Pushes the map shaders' distance haze far out, for views from high above.
    static void _haze_for_top(plat::Object* n);
    static bool _by_low(const LowRow& a, const LowRow& b) { return a.second < b.second; }
    static void _collect_low(plat::Object* n, std::vector<LowRow>& out, const std::string& path = "");
    // 9999 when the walk meets no mesh object.
    static float _lowest_world(plat::Object* n);
    static void _collect(plat::Object* n, NodeCensus& census, int depth);
    static void _collect_meshes(plat::Object* n, std::vector<plat::MeshInstance3D*>& out);
    static std::vector<plat::MeshInstance3D*> _mesh_instances(plat::Object* n);
    static int _count_tris(plat::Object* n);
    // Height of the drawn "IslandMesh" found anywhere in the scene of `in`, or -999.
    static float _drawn_h(const plat::Object* in, float x, float z);
    // Poses bone bi so that its skeleton-space transform becomes xf.
    static void _pose_bone_global(plat::Skeleton3D* sk, int bi, const plat::mat4& xf);
    // Height of the first collision up to 6 m under (x, y0, z), or -999.
    static float _surf(float x, float z, float y0, const std::vector<plat::Object*>& ex = {});
    // The rotation of a quaternion, not normalised first.
    static plat::mat3 _bq(const plat::quat& q);
    // One line per mesh object under n: its world box and colour.
    static void _dump_meshes(plat::Object* n, const std::string& indent);
    // Holds the player's camera on the hero from the offset (-2.1, -2.6) turned by deg about
    // the vertical, 1.44 m up, looking at (0, 1.02, 0); prints a HEROAZ line.
    static void _hero_azimuth(Player* pl, float deg);
    // On-screen height in pixels of the player's avatar body (crown of the head to the lower
    // foot) as its camera sees it; 0 without a player, skeleton, camera or those bones.
    static float _char_px_height(const Player* pl);
};

} // namespace game
