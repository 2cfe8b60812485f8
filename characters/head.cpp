// Neck, head, face and hair of the procedural human.
#include <cmath>
#include "characters/character.h"

namespace game {

using namespace plat;

// Builds the neck, face and hair from primitive meshes and two loft calls, choosing sizes and
// colours by gender, face and hair fields. The neck hangs on root while the rest hangs on the head
// pivot, which is stored in head_pivot so the poses can turn it and carry face and hair along.
// Face parts are layered by small steps in z around fz, so depth decides what shows. The hair
// style comes last and adds shells over the finished skull.
void Character::build_head() {
    const bool female = app.gender == 1;
    const vec4 sk = skin_c, skin_d = darkened(skin_c, 0.06f);
    const float neck_r = female ? 0.043f : 0.05f;
    const float eye_r = female ? 0.0155f : 0.0145f;
    const float brow_w = female ? 0.023f : 0.026f;
    const vec4 brow = female ? darkened(hair_c, 0.3f) : lightened(hair_c, 0.1f);
    const vec4 lip = female ? rgb(0.485f, 0.31f, 0.285f) : rgb(0.455f, 0.315f, 0.275f);
    const float mouth_w = female ? 0.031f : 0.036f;
    const float fz = 0.072f, y0 = 0.0712f, L = 0.54f * mouth_w;

    // Half of neck_extra goes into the centre because the cylinder grows both ways. The bottom
    // then stays at shoulder_y - 0.005, and the top ends 0.03 above the head pivot, inside the
    // head, for any neck_extra.
    _cyl(root.get(), 1.1f * neck_r, 1.4f * neck_r, 0.107f + neck_extra, 12, sk,
         vec3(0, shoulder_y + 0.0485f + 0.5f * neck_extra, -0.006f), 0.8f);

    Node3D* h = pivot(root.get(), "head_pivot", vec3(0, shoulder_y + 0.072f + neck_extra, 0));
    // This scale reaches all that hangs on the pivot, so the face and hair sizes below are written
    // for an unscaled head.
    h->set_scale(vec3(head_w, head_h, 1));
    head_pivot = h;

    _sph(h, 0.096f, 0.19f, sk, vec3(0, 0.152f, -0.022f), vec3(1), 0.72f)->set_name("skull");
    _sph(h, 0.086f, 0.15f, sk, vec3(0, 0.1f, 0.006f), vec3(jaw_w, 0.95f, 0.79f), 0.72f)->set_name("jaw");
    _sph(h, 0.02f, 0.042f, sk, vec3(0, 0.042f, 0.034f), vec3(1.55f, 0.7f, 0.88f), 0.72f);
    for (float s : {-1.0f, 1.0f})
        _sph(h, 0.032f * jaw_w, 0.076f * jaw_w, sk, vec3(s * 0.054f * jaw_w, 0.116f, 0.002f), vec3(0.88f, 0.95f, 0.72f), 0.72f);
    for (float s : {-1.0f, 1.0f}) {
        _sph(h, 0.017f, 0.038f, sk, vec3(s * 0.0855f, 0.134f, 0), vec3(0.42f, 1, 0.55f), 0.72f);
        _sph(h, 0.0082f, 0.018f, skin_d, vec3(s * 0.0805f, 0.128f, -0.009f), vec3(0.42f, 1, 0.7f), 0.72f);
    }

    for (float s : {-1.0f, 1.0f}) {
        float ex = s * eye_gap;
        // Each eye is a stack of flattened spheres, and a layer shows because its front pokes past
        // the one before. With eye_r 0.0155 the fronts lie about 5.7, 4.5, 3.69, 3.64 and 3.49 mm
        // behind fz. The pupil clears the iris by a twentieth of a millimetre, so a small change
        // to a radius, z scale or offset can hide a layer.
        _sph(h, 1.14f * eye_r, 1.38f * eye_r, skin_d, vec3(ex, 0.138f, fz - 0.011f), vec3(1, 1, 0.3f), 0.8f);
        _sph(h, 0.86f * eye_r, 1.06f * eye_r, rgb(0.9f, 0.89f, 0.87f), vec3(ex, 0.138f, fz - 0.009f), vec3(1, 1, 0.34f), 0.3f);
        _sph(h, 0.54f * eye_r, 0.68f * eye_r, iris_c, vec3(ex, 0.138f, fz - 0.0062f), vec3(1, 1, 0.3f), 0.25f);
        _sph(h, 0.25f * eye_r, 0.32f * eye_r, rgb(0.02f, 0.02f, 0.03f), vec3(ex, 0.138f, fz - 0.0048f), vec3(1, 1, 0.3f), 0.3f);
        // The glint moves by +0.0032 in x for both eyes, not by s, so it falls on the same side of
        // each.
        _sph(h, 0.11f * eye_r, 0.14f * eye_r, rgb(1, 1, 1), vec3(ex + 0.0032f, 0.1412f, fz - 0.004f), vec3(1, 1, 0.3f), 0.1f);
        _sph(h, eye_r, 1.22f * eye_r, sk, vec3(ex, 0.1472f, fz - 0.005f), vec3(1, 0.31f, 0.34f), 0.72f);
        _box(h, vec3(1.48f * eye_r, 0.002f, 0.0072f), rgb(0.3f, 0.22f, 0.18f), vec3(ex, 0.1414f, fz - 0.0034f), 0.7f);
        // The s terms mirror the brow: this inner piece shifts toward the nose, the next one
        // outward and 2.8 mm higher.
        _box(h, vec3(brow_w, 0.009f, 0.012f), brow, vec3(ex - 0.003f * s, 0.1574f, fz - 0.0012f), 0.6f);
        _box(h, vec3(0.62f * brow_w, 0.0062f, 0.011f), brow, vec3(ex + 0.0135f * s, 0.1602f, fz - 0.0014f), 0.6f);
    }

    // The first value of a ring is its z centre, the second its height. Rings must run from the
    // bottom up, because the loft winds its faces for that order.
    _loft_nose(h, {{fz - 0.011f, 0.0862f, 0.0132f, 0.01f}, {fz - 0.0072f, 0.0908f, 0.0185f, 0.0148f},
                   {fz - 0.0052f, 0.0968f, 0.0168f, 0.0132f}, {fz - 0.008f, 0.1045f, 0.0128f, 0.0112f},
                   {fz - 0.0112f, 0.1165f, 0.0102f, 0.0098f}, {fz - 0.0146f, 0.131f, 0.0086f, 0.0082f},
                   {fz - 0.017f, 0.143f, 0.0072f, 0.0074f}},
               sk, 0.7f);
    for (float s : {-1.0f, 1.0f})
        _sph(h, 0.0032f, 0.0046f, darkened(sk, 0.3f), vec3(s * 0.0072f, 0.0862f, fz - 0.0004f), vec3(1, 0.45f, 1), 0.85f);

    struct MouthBox { vec3 size; vec4 col; float cy, cz, ang, rough; };
    const float r6 = deg2rad(6.0f), r65 = deg2rad(6.5f), r4 = deg2rad(4.0f);
    // Each mouth half is a box centred L/2 from the middle and tilted about z. Adding L/2 *
    // sin(angle) to its height keeps the inner end at the base height while the corner rises: with
    // L 0.0167 and 6 degrees the centre goes up 0.9 mm and the corner 1.7 mm. The angle in the
    // sine and the one in ang must match. Lengths above L make the halves overlap in the middle.
    const MouthBox mouth[3] = {
        {vec3(1.06f * L, 0.0014f, 0.008f), rgb(0.17f, 0.095f, 0.095f), y0 + L * 0.5f * std::sin(r6), fz + 0.0035f, 6.0f, 0.85f},
        {vec3(1.14f * L, 0.0044f, 0.01f), lip, y0 + 0.0022f + L * 0.5f * std::sin(r65), fz + 0.0006f, 6.5f, 0.6f},
        {vec3(1.12f * L, 0.0062f, 0.011f), lip, y0 - 0.0031f + L * 0.5f * std::sin(r4), fz + 0.0004f, 4.0f, 0.6f},
    };
    for (float s : {-1.0f, 1.0f})
        for (const auto& m : mouth)
            _box(h, m.size, m.col, vec3(s * L * 0.5f, m.cy, m.cz), m.rough)->set_rotation_degrees(vec3(0, 0, s * m.ang));

    if (!female && (app.face == 3 || app.face == 4))
        _box(h, vec3(0.15f * jaw_w, 0.058f, 0.07f), HAIR[0], vec3(0, 0.048f, 0.02f), 0.9f);

    int style = app.hair % 6;
    // The remainder of a negative number is negative in C++, so -1 gives -1 and becomes 5 here.
    if (style < 0) style += 6;
    const vec4 hc = hair_c;
    switch (style) {
    case 0:
        _sph(h, 0.106f, 0.202f, hc, vec3(0, 0.158f, -0.026f), vec3(0.99f, 1.06f, 0.94f), 0.95f);
        _sph(h, 0.101f, 0.196f, hc, vec3(0, 0.196f, -0.004f), vec3(1.03f, 0.3f, 0.66f), 0.95f);
        for (float s : {-1.0f, 1.0f})
            _sph(h, 0.042f, 0.084f, hc, vec3(s * 0.074f, 0.17f, -0.014f), vec3(0.6f, 0.8f, 0.7f), 0.95f);
        break;
    case 1:
        _sph(h, 0.101f, 0.192f, hc, vec3(0, 0.154f, -0.024f), vec3(1.05f, 1.03f, 0.94f), 0.98f);
        break;
    case 2:
        _sph(h, 0.1f, 0.19f, hc, vec3(0, 0.154f, -0.026f), vec3(1.05f, 1.02f, 0.92f), 0.98f);
        for (int i = 0; i <= 8; ++i) {
            // Nine balls run in a half circle round the back of the head, from x 0.094 at the
            // front through (0, 0.18, -0.056) at i = 4 to x -0.094.
            float a = PI * float(i) / 8.0f;
            _sph(h, 0.034f, 0.068f, hc, vec3(0.094f * std::cos(a), 0.208f - 0.028f * std::sin(a), 0.028f - 0.084f * std::sin(a)),
                 vec3(1), 0.98f);
        }
        break;
    case 3:
        _sph(h, 0.104f, 0.198f, hc, vec3(0, 0.156f, -0.026f), vec3(0.99f, 1.04f, 0.94f), 0.95f);
        // The taper's origin is its base, so this piece spans y -0.15 to 0.08 and widens upward
        // into the cap.
        _taper(h, 0.15f, 0.086f, 0.196f, 0.124f, 0.23f, hc, vec3(0, -0.15f, -0.052f), 0.95f);
        for (float s : {-1.0f, 1.0f})
            _sph(h, 0.03f, 0.2f, hc, vec3(s * 0.1f, 0.055f, -0.048f), vec3(0.5f, 1, 0.8f), 0.95f);
        break;
    case 4:
        _sph(h, 0.103f, 0.196f, hc, vec3(0, 0.156f, -0.026f), vec3(0.99f, 1.03f, 0.94f), 0.95f);
        _sph(h, 0.036f, 0.072f, hc, vec3(0, 0.176f, -0.092f), vec3(1), 0.95f);
        // The tail spans y -0.13 to 0.17, so its upper end is buried in the ball above, which
        // reaches down to 0.14.
        _cyl(h, 0.02f, 0.03f, 0.3f, 8, hc, vec3(0, 0.02f, -0.112f), 0.95f);
        break;
    // Style 5 lands here and adds no hair; the test below leaves it bare for women too.
    default: break;
    }
    if (female && style != 5)
        _sph(h, 0.098f, 0.19f, hc, vec3(0, 0.128f, -0.044f), vec3(0.98f, 0.92f, 0.86f), 0.95f);
}

} // namespace game
