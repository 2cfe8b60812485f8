/*
 * Assembles GLSL 3.30 programs from shared text chunks, compiles and links them, and keeps the
 * results by key. A feature mask becomes a block of #define lines, which go after #version and
 * ahead of the chunks, so one body of source yields many variants. Custom programs add a snippet
 * between the declarations and main(), optionally with some of its float uniforms baked in as
 * constants. map_ owns the Program objects; the other maps hold raw pointers into it as faster
 * lookups. Building and clearing issue GL calls, so they belong on the thread whose context is
 * current.
 */
#include "platform/render/programs.h"
#include <epoxy/gl.h>
#include "platform/gl_context.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace plat::detail {

namespace {

// Goes into both stages, so the two see one definition of the block. std140 fixes the offsets, and
// the code that fills the buffer must match them: four matrices put u_cam_pos at byte 256,
// u_light_view starts at 352, u_split_scale at 416, u_light_pos at 544, and the block ends at
// 1056. The colour curves are polynomial and root fits whose coefficients each sum to 1, so white
// maps to white both ways. linear_to_srgb() drops negatives first because sqrt() is undefined for
// them, and it clamps its result to 0..1.
const char* kCommon = R"GLSL(
precision highp float;
precision highp int;
layout(std140) uniform Frame {
    mat4 u_view;
    mat4 u_proj;
    mat4 u_viewproj;
    mat4 u_inv_view;
    vec4 u_cam_pos;       // w: time
    vec4 u_ambient;       // linear, energy applied
    vec4 u_shadow_color;  // rgb linear, w: 1 when the sun casts a shadow map
    vec4 u_split_far;     // camera depth where each split ends
    vec4 u_shadow_params; // x bias, y normal bias, z max distance, w split count
    vec4 u_viewport;      // w, h, 1/w, 1/h
    mat4 u_light_view;    // world -> sun space (the sun looks along -z)
    vec4 u_split_scale[4]; // sun space -> atlas coordinates: scale xyz, w texel size in metres
    vec4 u_split_off[4];   // ... and offset xyz
    vec4 u_light_pos[8];   // xyz, w range (0: directional)
    vec4 u_light_color[8]; // rgb linear * energy, w falloff exponent
    vec4 u_light_dir[8];   // xyz the way the light points, w cos(spot half angle) (-2: omni)
    vec4 u_light_extra[8]; // x cone falloff exponent, y specular
};
#define TIME u_cam_pos.w
#define CAMERA_POS u_cam_pos.xyz
#define VIEW u_view
#define INV_VIEW u_inv_view
#define PROJECTION u_proj
vec3 srgb_to_linear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
vec3 linear_to_srgb(vec3 c) {
    c = max(c, vec3(0.0));
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}
)GLSL";

// Attribute locations are a contract with the vertex array setup; a_world is a mat4 and takes
// locations 8 to 11. SKINNED and RIGID declare the same names, so a feature mask may hold only one
// of them. BONE_ALBEDO and BONE_MAT need RIGID: the fragment stage declares their inputs on those
// defines alone, and linking fails if the vertex stage does not write them. VertexIn is declared
// here, ahead of main(), so that a vertex snippet can be placed between the two.
const char* kVertexHead = R"GLSL(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
#ifdef SKINNED
layout(location = 4) in uvec4 a_bones;
layout(location = 5) in vec4 a_weights;
uniform mat4 u_bones[128];
#endif
#ifdef RIGID
layout(location = 4) in uvec4 a_bones;
uniform mat4 u_bones[128];
#ifdef BONE_ALBEDO
uniform vec4 u_bone_albedo[128];
flat out vec4 v_bone_albedo;
#endif
#ifdef BONE_MAT
uniform vec4 u_bone_mat[128];
flat out vec3 v_bone_mat;
#endif
#endif
layout(location = 8) in mat4 a_world;
#ifdef DEPTH
uniform mat4 u_depth_vp;
#endif
uniform vec2 u_uv_scale;
out vec3 v_world;
out vec3 v_local;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec4 v_custom;
struct VertexIn { vec3 position; vec3 normal; vec4 color; vec2 uv; vec4 custom; mat4 model; };
)GLSL";

// Skinning runs before vertex(), so a snippet sees the posed position. The snippet's v.model is
// for reading: the world position comes from plat_model. The skin matrix is a plain weighted sum,
// so weights must add up to 1. The cofactor matrix keeps normals perpendicular: under scale
// (2,1,1) the normal (1,1,0) becomes (1,2,0), still at right angles to the stretched edge
// (2,-1,0). SKY sets z to w, which gives depth 1, the far plane. Custom programs get vertex colour
// and uv untouched, neither linearised nor scaled.
const char* kVertexMain = R"GLSL(
void main() {
    VertexIn v;
    v.position = a_pos; v.normal = a_normal; v.color = a_color; v.uv = a_uv;
    mat4 plat_model = a_world;
#ifdef RIGID
    // A part placed by its bone exactly as by its own world matrix, so that it shows as it
    // would drawn alone.
    uint rb = min(a_bones.x, 127u);
    plat_model = a_world * u_bones[rb];
#ifdef BONE_ALBEDO
    v_bone_albedo = u_bone_albedo[rb];
#endif
#ifdef BONE_MAT
    v_bone_mat = u_bone_mat[rb].xyz;
#endif
#endif
    v.custom = vec4(0.0); v.model = plat_model;
#ifdef SKINNED
    uvec4 b = min(a_bones, uvec4(127u));
    mat4 sk = u_bones[b.x] * a_weights.x + u_bones[b.y] * a_weights.y
            + u_bones[b.z] * a_weights.z + u_bones[b.w] * a_weights.w;
    v.position = (sk * vec4(v.position, 1.0)).xyz;
    v.normal = mat3(sk) * v.normal;
#endif
#ifdef CUSTOM_VERTEX
    vertex(v);
#endif
    vec4 wp = plat_model * vec4(v.position, 1.0);
    v_world = wp.xyz;
    v_local = v.position;
    // Cofactor matrix: correct normals under non-uniform scale, sign keeps mirrors outward.
    mat3 m = mat3(plat_model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cof[0]);
    vec3 n = cof * v.normal * (det < 0.0 ? -1.0 : 1.0);
    v_normal = n * inversesqrt(max(dot(n, n), 1e-20));
#if defined(CUSTOM)
    v_color = v.color;
#else
    v_color = vec4(srgb_to_linear(v.color.rgb), v.color.a);
#endif
#if defined(CUSTOM)
    v_uv = v.uv;
#else
    v_uv = v.uv * u_uv_scale;
#endif
    v_custom = v.custom;
#ifdef DEPTH
    gl_Position = u_depth_vp * wp;
#else
    gl_Position = u_viewproj * wp;
#ifdef SKY
    gl_Position.z = gl_Position.w;
#endif
#endif
}
)GLSL";

// Holds what a fragment snippet may use, so it has to come before the snippet text. SurfaceIn,
// SurfaceOut and LightIn are the interface of surface() and light(); changing a field changes what
// snippets can be written against. u_light_idx holds indices into the light arrays of the Frame
// block, which lets each draw pick its own lights without touching that block. The shadow sampler
// is a comparison sampler, so a tap returns a lit fraction and not a depth.
const char* kFragHead = R"GLSL(
in vec3 v_world;
in vec3 v_local;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec4 v_custom;
layout(location = 0) out vec4 plat_frag;
#ifdef BONE_ALBEDO
flat in vec4 v_bone_albedo;
#endif
#ifdef BONE_MAT
flat in vec3 v_bone_mat;
#endif
uniform sampler2DShadow u_shadow_map;
uniform sampler2D u_albedo_tex;
uniform int u_sun;          // light 0 is a directional light that reaches this draw
uniform int u_nlights;      // further lights, listed in u_light_idx
uniform int u_light_idx[8];
uniform vec4 u_albedo;
uniform vec4 u_mat;       // roughness, metallic, specular, scissor threshold
uniform vec3 u_emission;
struct SurfaceIn {
    vec3 world_pos; vec3 local_pos; vec3 normal; vec3 view_normal; vec4 color; vec2 uv; vec4 custom;
    vec3 camera_pos; vec3 view_dir; float dist; float time; bool front_facing; vec2 screen_uv;
};
struct SurfaceOut {
    vec3 albedo; float alpha; vec3 emission; float roughness; float metallic; float specular; vec3 normal;
};
struct LightIn { vec3 direction; vec3 color; vec3 attenuation; float specular; bool directional; };
)GLSL";

const char* kFragMain = R"GLSL(
#ifdef SHADOWS
float plat_view_depth() {
    return -dot(vec4(v_world, 1.0), vec4(u_view[0].z, u_view[1].z, u_view[2].z, u_view[3].z));
}
float plat_tap(vec4 sc, vec4 so, vec3 ln, float nb) {
    // Offsets are in texels of the split: along the normal, and toward the sun (+z). The
    // sun-space point is worked out here, not passed on from the vertices: every value passed
    // on costs the submitting thread setup work per triangle, and that thread sets the pace.
    vec3 q = (u_light_view * vec4(v_world, 1.0)).xyz + (ln * nb + vec3(0.0, 0.0, u_shadow_params.x)) * sc.w;
    return texture(u_shadow_map, q * sc.xyz + so.xyz);
}
float plat_sun_shadow(vec3 n, float nl, float depth) {
    float maxd = u_shadow_params.z;
    if (depth >= maxd) return 1.0;
    vec3 ln = mat3(u_light_view) * n;
    float nb = u_shadow_params.y * (1.0 - 0.5 * nl);
    // Constant indices only: selecting beats indexing per pixel on a software rasteriser.
    bool b1 = depth > u_split_far.x;
#ifdef SPLITS4
    bool b2 = depth > u_split_far.y, b3 = depth > u_split_far.z;
    vec4 sc = b3 ? u_split_scale[3] : (b2 ? u_split_scale[2] : (b1 ? u_split_scale[1] : u_split_scale[0]));
    vec4 so = b3 ? u_split_off[3] : (b2 ? u_split_off[2] : (b1 ? u_split_off[1] : u_split_off[0]));
    float end = b3 ? maxd : (b2 ? u_split_far.z : (b1 ? u_split_far.y : u_split_far.x));
    float begin = b3 ? u_split_far.z : (b2 ? u_split_far.y : (b1 ? u_split_far.x : 0.0));
    bool last = b3;
#else
    vec4 sc = b1 ? u_split_scale[1] : u_split_scale[0];
    vec4 so = b1 ? u_split_off[1] : u_split_off[0];
    float end = b1 ? maxd : u_split_far.x;
    float begin = b1 ? u_split_far.x : 0.0;
    bool last = b1;
#endif
#ifdef BLEND_SPLITS
    // Over the last 15% of a split the next one takes over, pixel by pixel in a dither
    // weighted by the place in the band: a blend for the price of one tap. (Two taps mixed
    // would cost every pixel the second one: a software rasteriser runs every branch.)
    float band = 0.15 * (end - begin);
    float f = (depth - (end - band)) / band;
    ivec2 px = ivec2(gl_FragCoord.xy) & 3;
    int xy = px.x ^ px.y;
    float t = (float(((xy & 1) << 3) | ((px.y & 1) << 2) | (xy & 2) | (px.y >> 1)) + 0.5) / 16.0;  // 4 x 4 Bayer
    bool next = !last && f > t;
#ifdef SPLITS4
    vec4 sc2 = b2 ? u_split_scale[3] : (b1 ? u_split_scale[2] : u_split_scale[1]);
    vec4 so2 = b2 ? u_split_off[3] : (b1 ? u_split_off[2] : u_split_off[1]);
#else
    vec4 sc2 = u_split_scale[1];
    vec4 so2 = u_split_off[1];
#endif
    sc = next ? sc2 : sc;
    so = next ? so2 : so;
#endif
    float s = plat_tap(sc, so, ln, nb);
    return mix(s, 1.0, clamp((depth - 0.9 * maxd) / (0.1 * maxd), 0.0, 1.0));
}
#endif

struct PlatShadeCtx { vec3 N; vec3 V; float NdV; float r; float a; float a2; vec3 F0; bool spec_on; };

void plat_add(SurfaceIn s, SurfaceOut o, PlatShadeCtx c, LightIn l, float NdL, inout vec3 diff, inout vec3 spec) {
#ifdef CUSTOM_LIGHT
    light(s, o, l, diff, spec);
#else
    vec3 rad = l.color * l.attenuation * NdL;
#if !defined(NO_SPEC) || defined(DIFFUSE_BURLEY)
    vec3 H = normalize(l.direction + c.V);
    float NdH = max(dot(c.N, H), 0.0);
    float LdH = max(dot(l.direction, H), 0.0);
#endif
#ifdef DIFFUSE_BURLEY
    float f90 = 0.5 + 2.0 * c.r * LdH * LdH;
    float pl = 1.0 - NdL, pl2 = pl * pl, pv = 1.0 - c.NdV, pv2 = pv * pv;
    diff += rad * ((1.0 + (f90 - 1.0) * pl2 * pl2 * pl) * (1.0 + (f90 - 1.0) * pv2 * pv2 * pv));
#else
    diff += rad;
#endif
    // Very rough or non-specular surfaces keep only a faint, flat sheen: skip the lobe.
#ifndef NO_SPEC
    if (c.spec_on) {
        float m1 = 1.0 - LdH, m2 = m1 * m1, fw = m2 * m2 * m1;
        float dd = NdH * NdH * (c.a2 - 1.0) + 1.0;
        float vis = 0.5 / (NdL * (c.NdV * (1.0 - c.a) + c.a) + c.NdV * (NdL * (1.0 - c.a) + c.a) + 1e-5);
        spec += rad * (c.a2 / (dd * dd) * vis * l.specular) * (c.F0 + (1.0 - c.F0) * fw);
    }
#endif
#endif
}

vec3 plat_shade(SurfaceIn s, SurfaceOut o) {
    PlatShadeCtx c;
    c.N = normalize(o.normal);
    c.V = s.view_dir;
    c.NdV = max(dot(c.N, c.V), 1e-4);
    c.r = clamp(o.roughness, 0.03, 1.0);
    c.a = c.r * c.r;
    c.a2 = c.a * c.a;
    c.F0 = mix(vec3(0.08 * o.specular), o.albedo, clamp(o.metallic, 0.0, 1.0));
    c.spec_on = (o.roughness < 0.95 && o.specular > 0.0) || o.metallic > 0.0;
    vec3 diff = vec3(0.0), spec = vec3(0.0);
    if (u_sun != 0) {
        LightIn l;
        l.direction = -u_light_dir[0].xyz;
        l.color = u_light_color[0].rgb;
        l.attenuation = vec3(1.0);
        l.specular = u_light_extra[0].y;
        l.directional = true;
        float NdL = dot(c.N, l.direction);
#ifndef CUSTOM_LIGHT
        if (NdL > 0.0) {
#endif
#ifdef SHADOWS
            // Beyond the shadows' reach a pixel is lit exactly as by the program without them
            // (mix() towards 1 can land a hair below it), whichever of the two draws it.
            float depth = plat_view_depth();
            if (u_shadow_color.w > 0.5 && depth < u_shadow_params.z)
                l.attenuation = mix(u_shadow_color.rgb, vec3(1.0), plat_sun_shadow(s.normal, clamp(NdL, 0.0, 1.0), depth));
#endif
            plat_add(s, o, c, l, NdL, diff, spec);
#ifndef CUSTOM_LIGHT
        }
#endif
    }
#ifdef LOCAL_LIGHTS
    // Compiled only where such lights reach: an empty loop still runs its body once here.
    for (int k = 0; k < u_nlights; ++k) {
        int i = u_light_idx[k];
        LightIn l;
        vec4 lp = u_light_pos[i];
        vec4 ld = u_light_dir[i];
        l.color = u_light_color[i].rgb;
        l.specular = u_light_extra[i].y;
        l.directional = lp.w <= 0.0;
        l.attenuation = vec3(1.0);
        if (l.directional) {
            l.direction = -ld.xyz;
        } else {
            vec3 d = lp.xyz - s.world_pos;
            float dist = length(d);
            float t = 1.0 - dist / lp.w;
            if (t <= 0.0) continue;
            l.direction = d / max(dist, 1e-5);
            // Falloffs are straight lines unless a light here asks for a curve: pow() is two
            // transcendental approximations per pixel and light on a software rasteriser.
#ifdef LIGHT_CURVES
            float fall = pow(t, u_light_color[i].w);
#else
            float fall = t;
#endif
            if (ld.w > -1.5) {
                float cs = dot(-l.direction, ld.xyz);
                float ct = (cs - ld.w) / max(1.0 - ld.w, 1e-4);
                if (ct <= 0.0) continue;
#ifdef LIGHT_CURVES
                fall *= pow(min(ct, 1.0), u_light_extra[i].x);
#else
                fall *= min(ct, 1.0);
#endif
            }
            l.attenuation = vec3(fall);
        }
        float NdL = dot(c.N, l.direction);
#ifndef CUSTOM_LIGHT
        if (NdL <= 0.0) continue;
#endif
        plat_add(s, o, c, l, NdL, diff, spec);
    }
#endif
#ifdef CUSTOM_LIGHT
    return diff + spec + u_ambient.rgb * o.albedo + o.emission;
#else
    float m = clamp(o.metallic, 0.0, 1.0);
    return o.albedo * (1.0 - m) * (diff + u_ambient.rgb) + u_ambient.rgb * c.F0 * m + spec + o.emission;
#endif
}

void main() {
#if defined(DEPTH) && !defined(DEPTH_SURFACE) && !defined(SCISSOR)
#else
    SurfaceIn s;
    s.world_pos = v_world;
    s.local_pos = v_local;
    vec3 n = normalize(v_normal);
#ifdef TWO_SIDED
    if (!gl_FrontFacing) n = -n;
#endif
    s.normal = n;
    s.view_normal = mat3(u_view) * n;
    s.color = v_color;
    s.uv = v_uv;
    s.custom = v_custom;
    s.camera_pos = u_cam_pos.xyz;
    vec3 tc = u_cam_pos.xyz - v_world;
    s.dist = length(tc);
    s.view_dir = tc / max(s.dist, 1e-6);
    s.time = u_cam_pos.w;
    s.front_facing = gl_FrontFacing;
    s.screen_uv = gl_FragCoord.xy * u_viewport.zw;
    SurfaceOut o;
    o.albedo = vec3(1.0); o.alpha = 1.0; o.emission = vec3(0.0);
    o.roughness = 1.0; o.metallic = 0.0; o.specular = 0.5; o.normal = n;
#ifdef CUSTOM
    surface(s, o);
#ifndef DEPTH
    o.albedo = srgb_to_linear(max(o.albedo, vec3(0.0)));
    o.emission = srgb_to_linear(max(o.emission, vec3(0.0)));
#endif
#else
#ifdef BONE_ALBEDO
    vec4 base = v_bone_albedo;
#else
    vec4 base = u_albedo;
#endif
#ifdef VCOLOR
    base *= v_color;
#endif
#ifdef TEXTURE
    vec4 tx = texture(u_albedo_tex, v_uv);
#ifdef TEX_RAW
    tx.rgb = srgb_to_linear(tx.rgb);
#endif
    base *= tx;
#endif
    o.albedo = base.rgb; o.alpha = base.a;
#ifdef BONE_MAT
    o.roughness = v_bone_mat.x; o.metallic = v_bone_mat.y; o.specular = v_bone_mat.z;
#else
    o.roughness = u_mat.x; o.metallic = u_mat.y; o.specular = u_mat.z;
#endif
#ifdef EMISSION
    o.emission = u_emission;
#endif
#ifdef SCISSOR
    if (o.alpha < u_mat.w) discard;
#endif
#endif
#ifndef DEPTH
#ifdef UNSHADED
    vec3 col = o.albedo + o.emission;
#else
    vec3 col = plat_shade(s, o);
#endif
#ifdef ALPHA
    plat_frag = vec4(col, clamp(o.alpha, 0.0, 1.0));
#else
    plat_frag = vec4(col, 1.0);
#endif
#endif
#endif
}
)GLSL";

// Needs no vertex attributes, just a draw of three vertices. Ids 0, 1 and 2 give p = (0,0), (2,0)
// and (0,2), so clip positions (-1,-1), (3,-1) and (-1,3): one triangle that covers the whole
// viewport, with v_uv running 0 to 1 across the visible part and no diagonal seam.
const char* kFullscreenVs = R"GLSL(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// Glow, in two small passes (each pass is a flush on a software rasteriser, and texture
// taps are what costs): threshold while averaging 4 x 4 full-size pixels into a quarter-size
// image (four bilinear taps), then blur that into an eighth-size image with a 3 x 3 grid of
// bilinear taps; the final pass upsamples it bilinearly.
const char* kGlowFs = R"GLSL(
in vec2 v_uv;
out vec4 plat_frag;
uniform sampler2D u_src;
uniform vec2 u_texel;     // tap spacing in source uv
uniform vec2 u_thr_bloom; // threshold, bloom share
void main() {
    vec3 acc = vec3(0.0);
#ifdef THRESHOLD
    for (int i = 0; i < 4; ++i) {
        vec3 c = texture(u_src, v_uv + u_texel * vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5)).rgb;
        acc += max(c - vec3(u_thr_bloom.x), vec3(0.0)) + c * u_thr_bloom.y;
    }
    plat_frag = vec4(acc * 0.125, 1.0);  // average, at half scale: the glow buffers are 8-bit
#else
    const float w[3] = float[3](0.5, 1.0, 0.5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            acc += texture(u_src, v_uv + u_texel * vec2(float(x - 1), float(y - 1))).rgb * (w[x] * w[y]);
    plat_frag = vec4(acc * 0.25, 1.0);
#endif
}
)GLSL";

// The factor 2 on the glow undoes the half scale of the threshold pass, where four taps are summed
// and multiplied by 0.125; the blur keeps the level, since its weights sum to 4 and are multiplied
// by 0.25. The scene is fetched by pixel, without filtering, so it must line up with the target
// one to one. Glow is added while colour is still linear, then tone mapping, then sRGB encoding,
// and this order matters. filmic() takes 1.0 to about 0.80, leaving room for brighter values.
// linear_to_srgb() comes from kCommon.
const char* kCompositeFs = R"GLSL(
in vec2 v_uv;
out vec4 plat_frag;
uniform sampler2D u_scene;
uniform sampler2D u_glow;
uniform vec4 u_post;      // x glow intensity
vec3 filmic(vec3 x) {
    vec3 a = x * (2.51 * x + 0.03), b = x * (2.43 * x + 0.59) + 0.14;
    return a / b;
}
void main() {
    vec4 c = texelFetch(u_scene, ivec2(gl_FragCoord.xy), 0);
    vec3 col = c.rgb;
#ifdef GLOW
    col += texture(u_glow, v_uv).rgb * (2.0 * u_post.x);
#endif
#ifdef FILMIC
    col = filmic(max(col, vec3(0.0)));
#endif
#ifdef KEEP_ALPHA
    plat_frag = vec4(linear_to_srgb(col), clamp(c.a, 0.0, 1.0));
#else
    plat_frag = vec4(linear_to_srgb(col), 1.0);
#endif
}
)GLSL";

// Turns each corner into a quad facing the camera: the first two columns of u_inv_view are the
// camera's right and up axes in world space. The uv formula expects corners from -0.5 to 0.5 and
// flips v, so corner (-0.5, 0.5) reads uv (0,0). Colour is linearised first and multiplied by
// alpha second; swapping the two would run the curve on already darkened values.
const char* kParticleVs = R"GLSL(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_pos_size;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_rot;
uniform vec2 u_quad;
out vec2 v_uv;
out vec4 v_color;
void main() {
    float c = cos(a_rot), s = sin(a_rot);
    vec2 q = vec2(c * a_corner.x - s * a_corner.y, s * a_corner.x + c * a_corner.y) * u_quad * a_pos_size.w;
    vec3 wp = a_pos_size.xyz + u_inv_view[0].xyz * q.x + u_inv_view[1].xyz * q.y;
    v_uv = vec2(a_corner.x + 0.5, 0.5 - a_corner.y);
    v_color = vec4(srgb_to_linear(max(a_color.rgb, vec3(0.0))) * a_color.a, a_color.a);
    gl_Position = u_viewproj * vec4(wp, 1.0);
}
)GLSL";

// v_color arrives premultiplied, so the texel is multiplied by its own alpha as well to keep the
// product premultiplied. Raw texels are linearised before that multiplication. The alpha written
// is the brightest colour channel, not the particle's opacity: (0.2, 0.5, 0.1) writes 0.5, and a
// black particle writes 0.
const char* kParticleFs = R"GLSL(
in vec2 v_uv;
in vec4 v_color;
out vec4 plat_frag;
uniform sampler2D u_albedo_tex;
void main() {
    vec3 c = v_color.rgb;
    float a = v_color.a;
#ifdef TEXTURE
    vec4 t = texture(u_albedo_tex, v_uv);
#ifdef TEX_RAW
    t.rgb = srgb_to_linear(t.rgb);
#endif
    c *= t.rgb * t.a;
    a *= t.a;
#endif
    plat_frag = vec4(c, clamp(max(c.r, max(c.g, c.b)), 0.0, 1.0));
}
)GLSL";

// Turns a feature mask into #define lines; the names must match the #ifdef spellings in the
// chunks, as a mismatch silently compiles the branch out. Texture plus raw texture gives "#define
// TEXTURE" and "#define TEX_RAW", each on its own line. A bit with no entry here changes the cache
// key but not the source.
std::string defines_for(uint32_t f) {
    std::string d;
    auto add = [&](uint32_t bit, const char* name) { if (f & bit) { d += "#define "; d += name; d += "\n"; } };
    add(kFeatSkinned, "SKINNED");
    add(kFeatTexture, "TEXTURE");
    // Read only inside TEXTURE blocks, for textures whose samples are still sRGB encoded when they
    // reach the shader.
    add(kFeatTexRaw, "TEX_RAW");
    add(kFeatVColor, "VCOLOR");
    add(kFeatUnshaded, "UNSHADED");
    add(kFeatScissor, "SCISSOR");
    add(kFeatShadows, "SHADOWS");
    // This and BLEND_SPLITS are read only within SHADOWS code; setting them without it just builds
    // another copy of the same program.
    add(kFeatSplits4, "SPLITS4");
    add(kFeatBlendSplits, "BLEND_SPLITS");
    add(kFeatTwoSided, "TWO_SIDED");
    add(kFeatSky, "SKY");
    add(kFeatDepth, "DEPTH");
    // A depth program has an empty fragment main() unless this or SCISSOR is set, so a custom
    // surface() that discards pixels needs it for its holes to show in the depth pass.
    add(kFeatDepthSurf, "DEPTH_SURFACE");
    add(kFeatEmission, "EMISSION");
    add(kFeatAlpha, "ALPHA");
    // Without this define the loop over u_light_idx is not compiled at all, and u_nlights has no
    // effect whatever its value.
    add(kFeatLocal, "LOCAL_LIGHTS");
    add(kFeatNoSpec, "NO_SPEC");
    add(kFeatRigid, "RIGID");
    add(kFeatBoneAlbedo, "BONE_ALBEDO");
    add(kFeatLightCurves, "LIGHT_CURVES");
    add(kFeatBoneMat, "BONE_MAT");
    return d;
}

std::string shader_log(unsigned sh) {
    GLint len = 0;
    glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
    // The length GL reports includes the terminating zero, so 1 or less means there is no text.
    // One character is still allocated, and the trimming loop then removes it along with trailing
    // newlines, which leaves an empty string.
    std::string s(size_t(len > 1 ? len : 1), '\0');
    if (len > 1) glGetShaderInfoLog(sh, len, nullptr, s.data());
    while (!s.empty() && (s.back() == '\0' || s.back() == '\n')) s.pop_back();
    return s;
}

// Link errors are kept on the program object and not on its shaders, hence this twin of
// shader_log() with the same length rule.
std::string program_log(unsigned p) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::string s(size_t(len > 1 ? len : 1), '\0');
    if (len > 1) glGetProgramInfoLog(p, len, nullptr, s.data());
    while (!s.empty() && (s.back() == '\0' || s.back() == '\n')) s.pop_back();
    return s;
}

// Returns the shader name even when compilation fails, so the caller has to delete it either way.
// ok is only ever lowered: the caller starts it at true and passes the same flag for both stages,
// and errors in both get reported in one go.
unsigned compile(GLenum type, const std::string& src, const std::string& label, bool& ok) {
    unsigned sh = glCreateShader(type);
    const char* p = src.c_str();
    // A null length array tells GL the string is zero-terminated. GL copies the text during the
    // call, so src need not outlive it.
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint st = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &st);
    if (!st) {
        std::fprintf(stderr, "[render] shader '%s' failed to compile (%s stage): %s\n", label.c_str(),
                     type == GL_VERTEX_SHADER ? "vertex" : "fragment", shader_log(sh).c_str());
        ok = false;
    }
    return sh;
}

} // namespace

ProgramCache::~ProgramCache() { clear(); }

// Invalidates every Program pointer handed out so far. GL names are deleted only while GL is
// available; otherwise just the bookkeeping is dropped. Entries with no id never linked and have
// nothing to delete.
void ProgramCache::clear() {
    if (gl_available())
        for (auto& [k, p] : map_) if (p->id) glDeleteProgram(p->id);
    // This frees the Program objects, so the maps of raw pointers below must be emptied along with
    // it. Clearing switch_sets_ also gives each source its full allowance of switch variants
    // again.
    map_.clear();
    standard_.clear();
    custom_.clear();
    switch_sets_.clear();
}

// Returns a Program and never null, even on failure, and stores it under key either way. A broken
// source is therefore reported once and not compiled again on each request; users must check ok
// before drawing. Callers look in map_ first, because storing over an existing key would destroy a
// Program others may still point to. A successful build leaves no program bound, so the caller has
// to bind its own afterwards.
Program* ProgramCache::build(const std::string& key, const std::string& vs, const std::string& fs,
                             const std::string& label, bool custom) {
    auto prog = std::make_unique<Program>();
    prog->custom = custom;
    prog->label = label;
    bool ok = true;
    unsigned v = compile(GL_VERTEX_SHADER, vs, label, ok);
    unsigned f = compile(GL_FRAGMENT_SHADER, fs, label, ok);
    // Linking is tried only when both stages compiled; otherwise its error would just repeat the
    // one already printed.
    if (ok) {
        unsigned p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        GLint st = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &st);
        if (!st) {
            std::fprintf(stderr, "[render] shader '%s' failed to link: %s\n", label.c_str(), program_log(p).c_str());
            glDeleteProgram(p);
            ok = false;
        } else {
            prog->id = p;
        }
    }
    // Shaders attached to a live program are only marked here, and GL frees them when that program
    // is deleted. After a failure nothing holds them and they go at once.
    glDeleteShader(v);
    glDeleteShader(f);
    if (ok) {
        unsigned p = prog->id;
        prog->ok = true;
        // GLSL 3.30 has no binding qualifier for blocks, so the binding point is assigned from
        // here. The glow programs do not declare Frame, and for them the index comes back invalid.
        unsigned blk = glGetUniformBlockIndex(p, "Frame");
        if (blk != GL_INVALID_INDEX) glUniformBlockBinding(p, blk, kFrameBinding);
        // glUniform calls act on the bound program, so it must be current for the sampler units
        // and defaults set below.
        glUseProgram(p);
        // A uniform this variant does not use gets location -1, which glUniform calls silently
        // ignore. One draw path can thus serve all variants.
        prog->u_sun = glGetUniformLocation(p, "u_sun");
        prog->u_nlights = glGetUniformLocation(p, "u_nlights");
        prog->u_light_idx = glGetUniformLocation(p, "u_light_idx");
        prog->u_albedo = glGetUniformLocation(p, "u_albedo");
        prog->u_mat = glGetUniformLocation(p, "u_mat");
        prog->u_emission = glGetUniformLocation(p, "u_emission");
        prog->u_uv_scale = glGetUniformLocation(p, "u_uv_scale");
        // Asking for an array by its bare name gives the location of element 0, from which the
        // whole array can be uploaded in one call.
        prog->u_bones = glGetUniformLocation(p, "u_bones");
        prog->u_bone_albedo = glGetUniformLocation(p, "u_bone_albedo");
        prog->u_bone_mat = glGetUniformLocation(p, "u_bone_mat");
        prog->u_depth_vp = glGetUniformLocation(p, "u_depth_vp");
        prog->u_quad = glGetUniformLocation(p, "u_quad");
        // Looked up once: a query made every frame would make a threaded GL driver wait.
        prog->u_texel = glGetUniformLocation(p, "u_texel");
        prog->u_thr_bloom = glGetUniformLocation(p, "u_thr_bloom");
        prog->u_post = glGetUniformLocation(p, "u_post");
        // Samplers start out on unit 0. Giving each a fixed unit matters because GL refuses to
        // draw when two samplers of different types, such as the shadow map and the albedo
        // texture, point to the same unit. Names absent from this program are skipped.
        auto set_unit = [&](const char* n, int unit) { int l = glGetUniformLocation(p, n); if (l >= 0) glUniform1i(l, unit); };
        set_unit("u_albedo_tex", kUnitAlbedo);
        set_unit("u_shadow_map", kUnitShadow);
        set_unit("u_scene", kUnitScene);
        // Shares the scene's unit: the glow passes declare u_src and the composite pass declares
        // u_scene, but no chunk declares both.
        set_unit("u_src", kUnitScene);
        set_unit("u_glow", kUnitGlow);
        // Uniforms start at zero, which would collapse every uv to (0,0) and show a single texel
        // until a caller set the scale.
        if (prog->u_uv_scale >= 0) glUniform2f(prog->u_uv_scale, 1.0f, 1.0f);
        if (custom) {
            // Snippet uniforms: everything active that is not ours. Samplers get fixed units.
            GLint count = 0;
            glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
            // Units are handed out in the order GL lists the uniforms, which need not be the order
            // of declaration, so binding code should read the unit from the Uniform entry.
            int unit = kUnitFirstParam;
            for (GLint i = 0; i < count; ++i) {
                char name[256];
                GLsizei len = 0; GLint size = 0; GLenum type = 0;
                glGetActiveUniform(p, GLuint(i), sizeof(name), &len, &size, &type, name);
                std::string n(name, size_t(len));
                // These prefixes are reserved. The list also contains the members of the Frame
                // block, and this test removes them. A snippet uniform named with such a prefix is
                // left out of uniforms and cannot be set by name.
                if (n.rfind("u_", 0) == 0 || n.rfind("plat_", 0) == 0 || n.rfind("gl_", 0) == 0) continue;
                // GL lists an array as "name[0]"; cutting at the bracket lets it be found as
                // "name", with the location of its first element.
                if (auto br = n.find('['); br != std::string::npos) n = n.substr(0, br);
                int loc = glGetUniformLocation(p, n.c_str());
                if (loc < 0) continue;
                // A unit of -1 marks a plain value; only a 2D sampler gets a texture unit.
                Program::Uniform u{loc, -1, type};
                if (type == GL_SAMPLER_2D) { u.unit = unit++; glUniform1i(loc, u.unit); }
                prog->uniforms[n] = u;
            }
        }
        glUseProgram(0);
    }
    // Taken before the move on the next line, which leaves prog empty.
    Program* out = prog.get();
    map_[key] = std::move(prog);
    return out;
}

// Looks up the integer mask first, so the usual call builds no string. Unlike custom(), it returns
// a program that failed to build as it is, with ok telling the difference.
Program* ProgramCache::standard(uint32_t features) {
    if (auto it = standard_.find(features); it != standard_.end()) return it->second;
    std::string key = "std:" + std::to_string(features);
    if (auto it = map_.find(key); it != map_.end()) return it->second.get();
    // GLSL wants #version ahead of everything else, and the defines must precede the chunks that
    // test them. Both stages share this head, so their conditional inputs and outputs agree.
    std::string head = "#version 330 core\n" + defines_for(features);
    std::string vs = head + kCommon + kVertexHead + kVertexMain;
    std::string fs = head + kCommon + kFragHead + kFragMain;
    Program* p = build(key, vs, fs, "standard", false);
    standard_[features] = p;
    return p;
}

// NaN marks a switch that is not set and so stays a uniform. It leaves all real values usable, 0
// included.
ProgramCache::Switches::Switches() { std::fill(std::begin(v), std::end(v), std::numeric_limits<float>::quiet_NaN()); }

// Compares bytes because NaN is unequal to itself: with a float comparison two unset Switches
// would never match and each lookup would miss. The price is that 0.0 and -0.0 count as different
// values.
bool ProgramCache::Switches::operator==(const Switches& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }

namespace {

// "uniform float NAME" becomes "const float NAME = value; float plat_switch_NAME", which keeps
// whatever default follows it legal.
std::string with_switches(std::string code, const ShaderProgramSource& src, const ProgramCache::Switches& sw) {
    for (size_t i = 0; i < src.switches.size() && i < size_t(ProgramCache::Switches::kMax); ++i) {
        // An unset or infinite value leaves the declaration alone, so the switch remains an
        // ordinary uniform that the caller has to feed.
        if (!std::isfinite(sw.v[i])) continue;
        const std::string& name = src.switches[i];
        // The match is on exact text with single spaces. A declaration written in another way,
        // with a precision qualifier for instance, is not found and stays a uniform.
        const std::string decl = "uniform float " + name;
        for (size_t at = code.find(decl); at != std::string::npos; at = code.find(decl, at + 1)) {
            const size_t end = at + decl.size();
            // Both ends must fall on word boundaries. For a switch named wet, "uniform float
            // wetness" fails the end test. The casts are needed because isalnum() is undefined for
            // negative char values.
            const bool word_start = at == 0 || !(std::isalnum((unsigned char)code[at - 1]) || code[at - 1] == '_');
            const bool word_end = end >= code.size() || !(std::isalnum((unsigned char)code[end]) || code[end] == '_');
            if (!word_start || !word_end) continue;
            char value[48];
            // Nine significant digits are enough to restore any float exactly. The float() wrapper
            // keeps the constant a float when the digits print as an integer, as 1.0 does.
            std::snprintf(value, sizeof value, "float(%.9g)", double(sw.v[i]));
            // With value 1, "uniform float wet = 0.5;" becomes "const float wet = float(1); float
            // plat_switch_wet = 0.5;". No newline is added, so line numbers in error messages
            // still fit the snippet.
            code.replace(at, decl.size(), "const float " + name + " = " + value + "; float plat_switch_" + name);
            break;
        }
    }
    return code;
}

} // namespace

// Returns null if the program failed to build. It is a thin, fast layer over custom_uncached(),
// which does the text work. A switch that was baked in no longer appears among the program's
// uniforms, while in the fallback program it does and must be set.
Program* ProgramCache::custom(const ShaderProgramSource& src, uint32_t features, const Switches& sw) {
    // Sources are treated as immutable: edit a program by making a new ShaderProgramSource.
    CustomKey ck{&src, src.code.size(), src.vertex_code.size(), src.custom_light, features, sw};
    // A stored null counts as a hit too, so a failed source is not tried again.
    if (auto it = custom_.find(ck); it != custom_.end()) return it->second;
    // A switch fed ever new values (an animated one) would compile without end: past a few
    // variants of a source, new values read the program that keeps them uniforms.
    constexpr size_t kMaxSwitchSets = 8;
    // The all-unset case skips the count, which also ends the recursion below after one step.
    if (!(sw == Switches())) {
        std::vector<Switches>& seen = switch_sets_[&src];
        // Sets are counted per source and not per feature mask, so the same values used with
        // another mask take up no further place.
        if (std::find(seen.begin(), seen.end(), sw) == seen.end()) {
            // Reached by the ninth distinct set. Sets already in the list keep their baked
            // programs.
            if (seen.size() >= kMaxSwitchSets) return custom(src, features, Switches());
            seen.push_back(sw);
        }
    }
    Program* found = custom_uncached(src, features, sw);
    custom_[ck] = found;
    return found;
}

// The key is made from the text and not the address, so two source objects with the same content
// share one program, and the switch values keep their variants apart.
Program* ProgramCache::custom_uncached(const ShaderProgramSource& src, uint32_t features, const Switches& sw) {
    // The factor on the vertex hash stops equal fragment and vertex texts from cancelling out in
    // the xor, and makes swapped texts hash differently.
    size_t h = std::hash<std::string>{}(src.code) ^ (std::hash<std::string>{}(src.vertex_code) * 31u) ^ (src.custom_light ? 0x9e37u : 0u);
    std::string key = "cus:" + std::to_string(h) + ":" + std::to_string(features) + ":" + std::to_string(src.code.size());
    const std::string code = with_switches(src.code, src, sw);
    // One part per switch, in order: an unset first switch and a second one at 0.5 append
    // ":nan:0.5". The limit is the same as in with_switches(), so what is baked is also in the
    // key.
    for (size_t i = 0; i < src.switches.size() && i < size_t(Switches::kMax); ++i) {
        char part[48];
        std::snprintf(part, sizeof part, ":%.9g", double(sw.v[i]));
        key += part;
    }
    // A failed program stays in map_ with ok unset, and is turned into null here and at the end.
    if (auto it = map_.find(key); it != map_.end()) return it->second->ok ? it->second.get() : nullptr;
    std::string head = "#version 330 core\n#define CUSTOM\n" + defines_for(features);
    // With this define plat_add() calls the snippet's light() in place of the built-in shading,
    // and the tests for surfaces facing away from a light are compiled out, so light() gets those
    // as well.
    if (src.custom_light) head += "#define CUSTOM_LIGHT\n";
    if (!src.vertex_code.empty()) head += "#define CUSTOM_VERTEX\n";
    std::string vs = head + kCommon + kVertexHead;
    // The #line directives restart numbering at 1 and set a source number: 2 for the vertex
    // snippet, 1 for the fragment snippet, 3 for the shared code after either. An error can then
    // be traced to a line of the snippet itself.
    if (!src.vertex_code.empty()) vs += "#line 1 2\n" + src.vertex_code + "\n#line 1 3\n";
    vs += kVertexMain;
    // The snippet goes after the structs it uses and before the main() that calls its surface(). A
    // #define in it therefore also reaches the shading code, for example DIFFUSE_BURLEY.
    std::string fs = head + kCommon + kFragHead + "#line 1 1\n" + code + "\n#line 1 3\n" + kFragMain;
    std::string label = src.name.empty() ? std::string("custom") : src.name;
    Program* p = build(key, vs, fs, label, true);
    return p->ok ? p : nullptr;
}

// Eight variants at most, built on first use. Each flag adds a letter to the key, so glow with
// filmic is "comp:gf". The result may have failed to build, so check ok.
Program* ProgramCache::composite(bool glow, bool filmic, bool keep_alpha) {
    std::string key = std::string("comp:") + (glow ? "g" : "") + (filmic ? "f" : "") + (keep_alpha ? "a" : "");
    if (auto it = map_.find(key); it != map_.end()) return it->second.get();
    std::string head = "#version 330 core\n";
    std::string defs = std::string(glow ? "#define GLOW\n" : "") + (filmic ? "#define FILMIC\n" : "") +
                       (keep_alpha ? "#define KEEP_ALPHA\n" : "");
    // The vertex stage needs neither the defines nor kCommon; the fragment stage needs kCommon
    // ahead of it for linear_to_srgb().
    return build(key, head + kFullscreenVs, head + defs + kCommon + kCompositeFs, "internal", false);
}

Program* ProgramCache::post(PostKind kind) {
    std::string key = "post:" + std::to_string(int(kind));
    if (auto it = map_.find(key); it != map_.end()) return it->second.get();
    std::string head = "#version 330 core\n";
    std::string vs, fs;
    switch (kind) {
    // Both glow passes use the same source; THRESHOLD selects the first one. Neither includes
    // kCommon, so they work without the Frame buffer.
    case PostKind::Bright: vs = head + kFullscreenVs; fs = head + "#define THRESHOLD\n" + kGlowFs; break;
    case PostKind::Blur: vs = head + kFullscreenVs; fs = head + kGlowFs; break;
    // Returns the very program that composite() keeps under its own key, so nothing is stored
    // under a "post:" key for this kind.
    case PostKind::Composite: return composite(true, false, false);
    // Particles need kCommon in the vertex stage for the camera matrices and the colour
    // conversion, and in the fragment stage for raw textures.
    case PostKind::Particles: vs = head + kCommon + kParticleVs; fs = head + kCommon + kParticleFs; break;
    case PostKind::ParticlesTex:
        vs = head + kCommon + kParticleVs;
        fs = head + "#define TEXTURE\n" + kCommon + kParticleFs;
        break;
    case PostKind::ParticlesTexRaw:
        vs = head + kCommon + kParticleVs;
        fs = head + "#define TEXTURE\n#define TEX_RAW\n" + kCommon + kParticleFs;
        break;
    }
    return build(key, vs, fs, "internal", false);
}

} // namespace plat::detail
