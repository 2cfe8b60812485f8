// Hooks of the avatar-body rig, called at their places in the player's step: clip
// playback (also while dead or dropping), the one-time aim calibration at the third
// step, and the rifle's carry and aim pose. The rig that fills them builds on the data
// the set-up leaves: cpos, pskel/skel, porigins, poses, proots, pclip_len, pstride,
// sole_const, gun_socket, gun2, strap_f/strap_b and HG_FWD.
#include <string>
#include "battle/player.h"
#include "platform/os.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

void Player::_clip_anim(float /*delta*/) {}

void Player::_solve_aim_set() { _read_hgfwd_arg(); }

void Player::_gun_pose(float /*w*/) {
    // Until the rig lays the sling, unlaid straps would stand as 1 m boxes at the feet.
    if (MeshInstance3D* s = strap_f.get()) s->visible = false;
    if (MeshInstance3D* s = strap_b.get()) s->visible = false;
}

void Player::_read_hgfwd_arg() {
    const std::string key = "--hgfwd=";
    for (const std::string& a : cmdline_args()) {
        if (a.rfind(key, 0) != 0) continue;
        char* end = nullptr;
        const std::string num = a.substr(key.size());
        const double v = std::strtod(num.c_str(), &end);
        if (end == num.c_str() || !std::isfinite(v)) continue;   // not a number: keep the default
        HG_FWD = float(v);
        print_line("HG_FWD override " + str(HG_FWD));
    }
}

} // namespace game
