#pragma once
// The GLSL contract of custom surface programs (ShaderProgramSource + ShaderMaterial).
//
// A program is a GLSL 3.30 snippet pasted into the renderer's own shader. Everything runs
// at highp. Names starting with `u_`, `a_`, `v_` or `plat_` are the renderer's; avoid them.
//
// FRAGMENT SNIPPET (ShaderProgramSource::code), required:
//
//     uniform vec3 top_color = vec3(0.035, 0.075, 0.17);   // parameters, with defaults
//     uniform sampler2D gtex;
//     void surface(inout SurfaceIn s, inout SurfaceOut o) { ... }
//
//   struct SurfaceIn {            // read (and may be changed) by the snippet
//       vec3 world_pos;           // fragment position, world space
//       vec3 local_pos;           // position in the object's own frame (after the vertex snippet)
//       vec3 normal;              // interpolated world normal, unit length; already flipped
//                                 // toward the viewer on back faces of two-sided materials
//       vec3 view_normal;         // the same normal in camera space
//       vec4 color;               // vertex colour as authored (display values, no conversion)
//       vec2 uv;
//       vec4 custom;              // whatever the vertex snippet wrote to v.custom
//       vec3 camera_pos;          // world space (also CAMERA_POS)
//       vec3 view_dir;            // unit vector from the fragment toward the camera
//       float dist;               // distance from the camera to the fragment
//       float time;               // seconds (also TIME)
//       bool front_facing;
//       vec2 screen_uv;           // 0..1 over the viewport
//   };
//   struct SurfaceOut {           // preset to the defaults shown
//       vec3 albedo;              // vec3(1): authored display colour, converted to linear after surface()
//       float alpha;              // 1: used when the material blends or cuts out (alpha_scissor
//                                 //    is not available here: use discard)
//       vec3 emission;            // vec3(0): authored display colour, added unlit
//       float roughness;          // 1
//       float metallic;           // 0
//       float specular;           // 0.5: strength of the dielectric highlight (0 = none)
//       vec3 normal;              // s.normal: world-space lighting normal; set it to override
//   };
//
//   `discard` is allowed. Material::unshaded shows albedo + emission as they are (no light).
//   Colours the snippet works with are the authored display values, exactly as the material
//   parameters and vertex colours were given; the renderer linearises albedo and emission
//   after surface() returns. Textures are sampled as stored, unless Texture::srgb is on, in
//   which case samples arrive already linear (convert with linear_to_srgb() if mixing them
//   with authored colours). Repeat/filter come from the Texture's own switches.
//
//   Diffuse model: Lambert, or Burley when the fragment snippet has `#define DIFFUSE_BURLEY`
//   (on a line of its own, anywhere in the snippet).
//   Specular: GGX with Schlick fresnel, scaled by o.specular (F0 = 0.08 * specular,
//   tinted by albedo as metallic grows).
//
// CUSTOM LIGHT (ShaderProgramSource::custom_light = true): the snippet also defines
//
//     void light(in SurfaceIn s, in SurfaceOut o, in LightIn l, inout vec3 diffuse, inout vec3 specular)
//
//   called once per light that reaches the fragment, in place of the standard term.
//   `diffuse` and `specular` start at zero and are final outgoing colours (linear): the
//   renderer does NOT multiply them by albedo. The pixel is then
//   diffuse + specular + ambient * albedo + emission (all linear).
//
//   struct LightIn {
//       vec3 direction;           // unit vector from the fragment toward the light
//       vec3 color;               // linear colour * energy
//       vec3 attenuation;         // distance and cone falloff times shadow (tinted by the
//                                 // light's shadow colour), so color * attenuation is what arrives
//       float specular;           // the light's specular factor
//       bool directional;
//   };
//   A foliage-style term: diffuse += albedo * l.color * l.attenuation * clamp(dot(o.normal, l.direction), 0.0, 1.0) * 0.55;
//   (o.albedo is linear inside light()).
//
// VERTEX SNIPPET (ShaderProgramSource::vertex_code), optional:
//
//     void vertex(inout VertexIn v) { v.position.y += sin(TIME + v.position.x) * 0.1; }
//
//   struct VertexIn {
//       vec3 position;            // object space; displace it here
//       vec3 normal;              // object space
//       vec4 color;               // authored vertex colour
//       vec2 uv;
//       vec4 custom;              // free varying, arrives as SurfaceIn::custom
//       mat4 model;               // object -> world (read only in effect)
//   };
//   Uniforms used by the vertex snippet are declared in it; a name declared in both
//   snippets must be declared identically.
//   Example, lighting by the object's up axis (a terrain's "flat normal"):
//       void vertex(inout VertexIn v) { v.custom.xyz = mat3(v.model) * vec3(0.0, 1.0, 0.0); }
//       ... in surface(): o.normal = normalize(s.custom.xyz);
//
// BUILT-INS available in both snippets:
//   TIME, CAMERA_POS, VIEW (world->camera), INV_VIEW, PROJECTION  (macros over the frame block)
//   vec3 srgb_to_linear(vec3), vec3 linear_to_srgb(vec3)
//
// PARAMETERS: every entry of ShaderMaterial::params whose name the linked program has as an
// active uniform is set before drawing (float, int, bool, vec2, vec3, vec4, TextureRef for a
// sampler2D); other names are ignored silently. A uniform the snippet declares but never uses
// is optimised away, and setting it is then ignored too. Uniform initialisers in the snippet
// are the built-in defaults.
//
// COMPILE ERRORS: programs compile once per (source, variant) and are cached; treat a
// ShaderProgramSource as immutable (make a new one to change the code). A failure prints one
// "[render] shader 'NAME' failed ..." line with the GL info log (line numbers count from the
// snippet's own first line) and the material draws as flat unshaded magenta from then on.
// Nothing crashes.
//
// SHADOW PASS: a custom program draws into the sun's shadow map only when it has a vertex
// snippet or contains `discard` (surface() then runs there too); otherwise a plain depth
// program stands in. Blended materials cast no shadow.
//
// SKY DOMES: set DrawItem::sky (drawn after the opaque world at the far plane, never clipped
// by it, hidden behind anything else) and optionally DrawItem::follow_camera.

namespace plat {
constexpr int kShaderApiVersion = 1;
}
