// Legs, pelvis, torso and arms of the procedural human.
#include "characters/character.h"

namespace game {

using namespace plat;

namespace {

// The sole: width per unit of build width, height, length, and its centre under the foot pivot.
constexpr float SOLE_W = 0.115f, SOLE_H = 0.03f, SOLE_L = 0.235f;
// Both the drawn sole box and sole_corners use this centre, so the corners follow the mesh when it
// changes. With the sizes above, the sole spans y -0.102 to -0.072 and z 0.0015 to 0.2365 from the
// foot pivot.
const vec3 SOLE_AT(0, -0.087f, 0.119f);

} // namespace

// Gives the underside corners of the sole in the foot pivot's own space, back pair first and -x
// before +x in each pair. The caller has to apply the foot's transform. One set serves both feet
// because the sole is centred on x = 0; with bw 1 the corners are at x ±0.0575, y -0.102.
std::array<vec3, 4> Character::sole_corners() const {
    const float hx = 0.5f * SOLE_W * bw, y = SOLE_AT.y - 0.5f * SOLE_H, z0 = SOLE_AT.z - 0.5f * SOLE_L,
                z1 = SOLE_AT.z + 0.5f * SOLE_L;
    return {vec3(-hx, y, z0), vec3(hx, y, z0), vec3(-hx, y, z1), vec3(hx, y, z1)};
}

// Builds one leg as a chain of pivots, thigh to shin to foot, so that turning a joint carries all
// below it. Meshes hang from their pivot toward -y. Lengths along the bones scale with vb and
// thicknesses with bw, while the foot keeps its height.
void Character::build_leg(Node3D* parent, float x, bool left) {
    const vec4 tr = trouser_c;
    Node3D* thigh = pivot(parent, left ? "leg_l" : "leg_r", vec3(x, hip_y, 0));
    _cyl(thigh, 0.085f * bw, 0.075f * bw, 0.44f * vb, 8, tr, vec3(0, -0.22f * vb, 0), 0.9f);
    // The ball is centred on the point where the shin pivots, so it fills the knee at any bend.
    _sph(thigh, 0.072f * bw, 0.13f, darkened(tr, 0.05f), vec3(0, -0.44f * vb, 0), vec3(1, 0.9f, 1), 0.9f);

    Node3D* shin = pivot(thigh, left ? "shin_l" : "shin_r", vec3(0, -0.44f * vb, 0));
    _cyl(shin, 0.058f * bw, 0.05f * bw, 0.364f * vb, 8, darkened(tr, 0.06f), vec3(0, -0.18f * vb, 0), 0.9f);
    _sph(shin, 0.062f * bw, 0.2f * vb, darkened(tr, 0.02f), vec3(0, -0.1f * vb, -0.03f), vec3(1, 1, 0.85f), 0.9f)
        ->set_name("calf");
    _cyl(shin, 0.0596f * bw, 0.0592f * bw, 0.014f, 14, darkened(tr, 0.22f), vec3(0, -0.022f * vb, 0), 0.95f)
        ->set_scale(vec3(1, 1, 0.94f));
    _cyl(shin, 0.0594f * bw, 0.0593f * bw, 0.007f, 14, lightened(tr, 0.06f), vec3(0, -0.0335f * vb, 0), 0.95f)
        ->set_scale(vec3(1, 1, 0.94f));

    // The fixed 0.1 leaves room for a foot that does not grow with vb: the shin takes up the
    // change. At vb 1 the ankle is 0.4 below the knee, at vb 1.1 it is 0.45.
    Node3D* foot = pivot(shin, left ? "foot_l" : "foot_r", vec3(0, 0.1f - 0.5f * vb, 0));
    _box(foot, vec3(SOLE_W * bw, SOLE_H, SOLE_L), sole_c, SOLE_AT, 0.8f);
    _box(foot, vec3(0.098f * bw, 0.032f, 0.07f), shoe_c, vec3(0, -0.086f, 0.228f), 0.8f);
    // The shoe's upper starts at -0.0717, a hair above the sole's top at -0.072, so the two
    // surfaces don't coincide. It falls from 0.082 high at the heel to 0.025 at the toe.
    _wedge_z(foot, 0.105f * bw, 0.092f * bw, 0.004f, 0.24f, 0.082f, 0.025f, shoe_c, vec3(0, -0.0717f, 0), 0.62f);
    // This piece hangs on the shin, not the foot, so it stays in line with the leg when the foot
    // tilts.
    _box(shin, vec3(0.15f * bw, 0.055f, 0.155f * bw), darkened(shoe_c, 0.06f), vec3(0, -0.382f * vb, 0.072f), 0.7f);

    // The poses reach the joints through these handles, so a leg must be built before a pose can
    // move it.
    if (left) { leg_l = thigh; shin_l = shin; foot_l = foot; }
    else { leg_r = thigh; shin_r = shin; foot_r = foot; }
}

// The pelvis hangs on root, so it stays put when the torso leans or the legs swing, and its
// overlap with both covers their joints.
void Character::build_pelvis() {
    Node3D* r = root.get();
    const vec4 tr = trouser_c;
    _cyl(r, 0.15f * bw * hip_k, 0.163f * bw * hip_k, 0.17f, 18, tr, vec3(0, hip_y + 0.02f * vb, 0), 0.9f);
    _sph(r, 0.15f * bw * hip_k, 0.2f, tr, vec3(0, hip_y + 0.08f * vb, 0), vec3(hip_k, 0.9f, 0.78f), 0.9f);
    _box(r, vec3(0.138f * bw, 0.15f, 0.15f * bd), tr, vec3(0, hip_y - 0.03f * vb, 0), 0.9f);
    _box(r, vec3(0.09f, 0.26f, 0.13f), darkened(tr, 0.1f), vec3(0, hip_y - 0.17f * vb, 0), 0.9f);
}

// Builds the trunk on a pivot at height vb, which is the point the poses lean and twist it about.
// Shell, belt and trim sit in the pivot's space and follow it; the collar of outfit 1 hangs on
// root instead and does not lean.
void Character::build_torso() {
    Node3D* t = pivot(root.get(), "torso", vec3(0, vb, 0));
    torso = t;
    const float W = bw, D = bd, wk = waist_k, sk = sh_k;
    // Ring values are height, half width, half depth and z centre, from the waist up. The waist
    // factor shapes the two lowest rings and the shoulder factor those from 0.3 up; the two
    // between take neither, so the surface blends from one to the other.
    _loft_body(t, {
        {0.0f, 0.134f * W * wk, 0.104f * D, -0.002f}, {0.06f, 0.139f * W * wk, 0.107f * D, -0.002f},
        {0.14f, 0.149f * W, 0.114f * D, 0.0f},        {0.22f, 0.16f * W, 0.124f * D, 0.004f},
        {0.3f, 0.168f * W * sk, 0.13f * D, 0.008f},   {0.36f, 0.174f * W * sk, 0.133f * D, 0.01f},
        {0.41f, 0.176f * W * sk, 0.128f * D, 0.008f}, {0.44f, 0.199f * W * sk, 0.121f * D, 0.002f},
        {0.47f, 0.196f * W * sk, 0.114f * D, -0.002f}, {0.5f, 0.14f * W * sk, 0.098f * D, -0.006f},
        {0.525f, 0.095f * W * sk, 0.08f * D, -0.009f}, {0.545f, 0.062f * W * sk, 0.06f * D, -0.011f},
    }, cloth_c, 1.0f, 0.01f);

    const vec4 cl = cloth_c;
    // Dividing by sh_k here cancels the x scale below, so the shoulder half width is bw * (sh_x +
    // 0.054) whatever sh_k is. With bw 1, sh_x 0.2 and sh_k 1.1 the radius is 0.231 and the half
    // width 0.254. The z scale divides by delt_r in the same way and leaves a depth of 0.118 * bd.
    float delt_r = bw * (sh_x + 0.054f) / sh_k;
    _sph(t, delt_r, 0.4f, cl, vec3(0, torso_h - 0.08f, 0), vec3(sh_k, 0.46f, 0.118f * bd / delt_r), 1.0f);
    if (app.gender == 1)
        for (float x : {-0.05f * bw, 0.05f * bw})
            _sph(t, 0.046f * bw, 0.095f, cl, vec3(x, torso_h * 0.52f, 0.074f), vec3(1.05f, 0.78f, 0.5f), 1.0f);
    _cyl(t, 0.1525f * bw, 0.151f * bw, 0.015f, 20, darkened(cl, 0.17f), vec3(0, 0.108f, 0), 0.95f)
        ->set_scale(vec3(1, 1, 0.79f));
    _cyl(t, 0.1522f * bw, 0.1512f * bw, 0.008f, 20, lightened(cl, 0.05f), vec3(0, 0.0955f, 0), 0.95f)
        ->set_scale(vec3(1, 1, 0.79f));
    vec4 belt = app.outfit == 2 ? rgb(0.38f, 0.3f, 0.18f) : rgb(0.08f, 0.07f, 0.06f);
    // Scaling z by 0.8 flattens the round cylinder toward the oval section of the torso; the bands
    // above do the same with 0.79.
    _cyl(t, 0.15f * bw, 0.15f * bw, 0.05f, 16, belt, vec3(0, 0.062f, 0), 0.5f)->set_scale(vec3(1, 1, 0.8f));

    if (app.outfit == 0) {
        _cyl(t, 0.177f, 0.177f, 0.045f, 24, rgb(0.92f, 0.92f, 0.9f), vec3(0, torso_h * 0.72f, 0), 0.6f)
            ->set_scale(vec3(1, 1, 0.72f));
        _cyl(t, 0.173f, 0.173f, 0.045f, 24, rgb(0.92f, 0.92f, 0.9f), vec3(0, torso_h * 0.58f, 0), 0.6f)
            ->set_scale(vec3(1, 1, 0.72f));
    } else if (app.outfit == 1) {
        _box(root.get(), vec3(0.168f * bw, 0.058f, 0.15f * bd), lightened(cl, 0.18f), vec3(0, shoulder_y - 0.015f, 0), 0.7f);
        // Each button has its own depth to follow the curve of the chest, multiplied by bd as the
        // shell's rings are.
        const float zs[3] = {0.1252f, 0.1262f, 0.1232f};
        for (int i = 0; i < 3; ++i)
            _box(t, vec3(0.02f, 0.02f, 0.012f), rgb(0.85f, 0.85f, 0.82f),
                 vec3(0, torso_h * 0.5f + 0.075f * float(i), zs[i] * bd), 0.4f);
    } else if (app.outfit == 2) {
        _box(t, vec3(0.3f * bw, 0.035f, 0.012f), leather_c, vec3(0, torso_h - 0.03f, 0.108f * bd), 0.35f);
        for (float x : {-0.09f * bw, 0.09f * bw})
            _box(t, vec3(0.06f, 0.34f, 0.012f), leather_c, vec3(x, torso_h * 0.62f, 0.122f * bd), 0.35f);
    }
    // A dark strip with a lighter one just outside it reads as a fold in the cloth without any
    // change to the shell.
    for (float x : {-0.055f * bw, 0.055f * bw})
        _box(t, vec3(0.0065f, 0.115f, 0.0035f), darkened(cl, 0.16f), vec3(x, 0.23f, 0.1205f * bd), 0.95f);
    for (float x : {-0.064f * bw, 0.064f * bw})
        _box(t, vec3(0.005f, 0.105f, 0.003f), lightened(cl, 0.05f), vec3(x, 0.235f, 0.1195f * bd), 0.95f);
}

// Needs the torso pivot, so build_torso has to run first; without it nothing is added. The piece
// hangs on the torso and leans with it.
void Character::build_mantle() {
    if (!torso) return;
    _box(torso.get(), vec3(0.44f * bw, 0.06f, 0.22f * bd), darkened(cloth_c, 0.2f), vec3(0, torso_h - 0.01f, 0), 0.75f);
}

// Builds sleeve, forearm, hand and fingers under a shoulder pivot that must already be in arm_l or
// arm_r, since the pointer is used unchecked. Left and right differ by mirrored signs.
void Character::build_arm(bool left) {
    Node3D* arm = left ? arm_l.get() : arm_r.get();
    const float W = bw;
    const vec4 sl = sleeve_c, sk = skin_c;

    // The three tables run in parallel, one column per ring, lowest ring first as the loft needs.
    // Their length and the loop's 12 must change together.
    static const float UY[12] = {-0.315f, -0.3f, -0.27f, -0.24f, -0.17f, -0.1f, -0.05f, -0.01f, 0.004f, 0.014f, 0.02f, 0.024f};
    static const float UW[12] = {0.04f, 0.045f, 0.049f, 0.047f, 0.045f, 0.047f, 0.046f, 0.046f, 0.043f, 0.035f, 0.024f, 0.011f};
    static const float UD[12] = {0.04f, 0.044f, 0.048f, 0.046f, 0.044f, 0.046f, 0.045f, 0.044f, 0.041f, 0.033f, 0.023f, 0.011f};
    std::vector<LoftRing> up;
    for (int i = 0; i < 12; ++i) up.push_back({UY[i], UW[i] * W, UD[i] * W, 0});
    _loft_body(arm, up, sl, 0.8f, 0.01f);
    _cyl(arm, 0.0412f * W, 0.0408f * W, 0.013f, 16, darkened(sl, 0.17f), vec3(0, -0.29f, 0), 0.95f)->set_scale(vec3(1, 1, 0.97f));
    _cyl(arm, 0.041f * W, 0.0409f * W, 0.007f, 16, lightened(sl, 0.05f), vec3(0, -0.3015f, 0), 0.95f)->set_scale(vec3(1, 1, 0.97f));

    // The elbow is at -0.3. The upper sleeve reaches down to -0.315 and the forearm sleeve up to
    // 0.03 above the pivot, so they overlap and the joint stays covered in a bend.
    Node3D* fore = pivot(arm, left ? "fore_l" : "fore_r", vec3(0, -0.3f, 0));
    static const float FY[7] = {-0.258f, -0.25f, -0.18f, -0.1f, -0.02f, 0.0f, 0.03f};
    static const float FW[7] = {0.0382f, 0.0388f, 0.0438f, 0.0488f, 0.0518f, 0.053f, 0.05f};
    static const float FD[7] = {0.0364f, 0.037f, 0.0416f, 0.046f, 0.0488f, 0.052f, 0.049f};
    std::vector<LoftRing> fs;
    for (int i = 0; i < 7; ++i) fs.push_back({FY[i], FW[i] * W, FD[i] * W, 0});
    _loft_body(fore, fs, sl, 0.8f, 0.01f);
    _cyl(fore, 0.041f * W, 0.04f * W, 0.016f, 16, lightened(sl, 0.02f), vec3(0, -0.262f, 0), 0.85f)->set_scale(vec3(1, 1, 0.97f));
    // The bare forearm is thinner than the sleeve at all heights they share, so it shows just
    // below the cuff near -0.26. It runs on to -0.332, past the wrist at -0.3, and so closes the
    // gap to the hand.
    static const float SY[7] = {-0.332f, -0.3f, -0.28f, -0.25f, -0.18f, -0.1f, -0.02f};
    static const float SW[7] = {0.029f, 0.03f, 0.0318f, 0.035f, 0.04f, 0.045f, 0.048f};
    static const float SD[7] = {0.0272f, 0.0282f, 0.0296f, 0.0322f, 0.0378f, 0.0422f, 0.045f};
    std::vector<LoftRing> ss;
    for (int i = 0; i < 7; ++i) ss.push_back({SY[i], SW[i] * W, SD[i] * W, 0});
    _loft_body(fore, ss, sk, 0.8f, 0.003f);

    Node3D* hand = pivot(fore, left ? "hand_l" : "hand_r", vec3(0, -0.3f, 0), vec3(0, left ? -55.0f : 55.0f, 0));
    // The scale on the hand pivot shrinks palm, fingers and thumb together.
    if (app.gender == 1) hand->set_scale(vec3(0.9f));
    _loft_body(hand, {{0.008f, 0.029f, 0.0148f}, {0.02f, 0.0288f, 0.0196f}, {0.03f, 0.0286f, 0.0244f}, {0.044f, 0.0282f, 0.0282f}},
               sk, 0.8f, 0.002f);
    _loft_body(hand, {{-0.07f, 0.041f, 0.0182f}, {-0.062f, 0.043f, 0.019f}, {-0.045f, 0.043f, 0.019f},
                      {-0.02f, 0.04f, 0.018f}, {0.0f, 0.033f, 0.016f}, {0.01f, 0.029f, 0.0145f}},
               sk, 0.8f, 0.004f);
    _box(hand, vec3(0.076f, 0.0036f, 0.0034f), darkened(sk, 0.24f), vec3(0, -0.0657f, 0.0186f), 0.85f);
    _box(hand, vec3(0.07f, 0.0022f, 0.003f), lightened(sk, 0.07f), vec3(0, -0.06f, 0.019f), 0.85f);

    const vec4 fc = darkened(sk, 0.02f);
    // The four fingers are one loft; three dark strips at x -0.0205, 0 and 0.0205 draw the gaps.
    // The -14 degrees hold until set_hand_curl first overwrites them.
    Node3D* fa = pivot(hand, "fingers", vec3(0, -0.066f, 0), vec3(-14, 0, 0));
    _loft_body(fa, {{-0.03f, 0.0392f, 0.0158f}, {-0.014f, 0.0408f, 0.0162f}, {0.0f, 0.04f, 0.0158f}}, fc, 0.82f, 0.004f);
    for (float x : {-0.0205f, 0.0f, 0.0205f})
        _box(fa, vec3(0.003f, 0.028f, 0.0038f), darkened(sk, 0.26f), vec3(x, -0.029f, 0.0156f), 0.85f);
    fing_a.emplace_back(fa);
    Node3D* fb = pivot(fa, "fingertips", vec3(0, -0.03f, 0), vec3(-22, 0, 0));
    _loft_body(fb, {{-0.036f, 0.0382f, 0.0148f}, {-0.024f, 0.0378f, 0.0144f}, {-0.012f, 0.036f, 0.0136f}, {-0.002f, 0.0328f, 0.0126f}},
               fc, 0.82f, 0.006f);
    for (float x : {-0.013f, 0.013f})
        _box(fb, vec3(0.003f, 0.018f, 0.0036f), darkened(sk, 0.26f), vec3(x, -0.023f, 0.0132f), 0.85f);
    // Handles are appended in build order, and set_hand_curl gives index 0 a different resting
    // angle, so the arm built first is the one that gets it.
    fing_b.emplace_back(fb);

    // The thumb's side flips with the hand, and its z angle below must flip along with this
    // offset.
    float tx = left ? 0.048f : -0.048f;
    Node3D* th = pivot(hand, "thumb", vec3(tx, -0.026f, 0.019f), vec3(-40, 0, left ? 30.0f : -30.0f));
    _box(hand, vec3(0.003f, 0.024f, 0.0036f), darkened(sk, 0.2f), vec3(0.66f * tx, -0.019f, 0.014f), 0.85f);
    _loft_body(th, {{-0.032f, 0.0128f, 0.0128f}, {-0.016f, 0.015f, 0.015f}, {0.0f, 0.0162f, 0.0162f}}, sk, 0.8f, 0.0015f);
    Node3D* tt = pivot(th, "thumb_tip", vec3(0, -0.03f, 0), vec3(-26, 0, 0));
    _loft_body(tt, {{-0.026f, 0.0098f, 0.0098f}, {-0.014f, 0.0112f, 0.0112f}, {0.0f, 0.0124f, 0.0124f}}, sk, 0.8f, 0.005f);

    if (app.outfit == 2) _cyl(fore, 0.058f, 0.058f, 0.03f, 8, leather_c, vec3(0, -0.27f, 0), 0.4f);
    // set_weapon hangs weapons on fore_r, so the right arm must be built before one is equipped.
    if (left) fore_l = fore; else fore_r = fore;
}

} // namespace game
