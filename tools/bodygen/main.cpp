// bodygen --out <assets dir> [--only <body>]
// Writes rocketbox2/<body>/<body>.glb with its two colour maps, and the motion clips in anim/.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bodygen.h"

namespace bodygen {

namespace {

// Fills a recipe from the few values that differ between bodies and derives the rest. Trousers are
// a darker suit with a small lift: a suit of (0.16, 0.16, 0.175) gives about (0.15, 0.15, 0.171).
// long_sleeves is not set here, so callers that care set it afterwards.
BodyRecipe hero(const char* name, bool female, float h, float build, Rgb suit, Rgb suit2, Rgb skin, Rgb hair,
              Outfit outfit, bool long_hair, uint32_t seed) {
  BodyRecipe b;
  b.name = name;
  // The lower-case form names the textures and materials, while name keeps its case for the folder
  // and the .glb. The cast matters because tolower is undefined for negative char values.
  for (const char* p = name; *p; ++p) b.base.push_back(char(std::tolower(static_cast<unsigned char>(*p))));
  b.female = female;
  b.height = h;
  b.build = build;
  b.skin = skin;
  b.shirt = suit;
  b.shirt2 = suit2;
  b.trousers = {suit.r * 0.75f + 0.03f, suit.g * 0.75f + 0.03f, suit.b * 0.75f + 0.04f};
  b.shoes = {0.09f, 0.08f, 0.07f};
  b.hair = hair;
  b.outfit = outfit;
  b.long_hair = long_hair;
  b.seed = seed;
  return b;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so the reference stays
// good. Its order is the order in which main writes the bodies.
const std::vector<BodyRecipe>& body_recipes() {
  static const std::vector<BodyRecipe> recipes = [] {
    const Rgb black{0.06f, 0.05f, 0.045f}, dark{0.16f, 0.11f, 0.07f}, brown{0.32f, 0.2f, 0.11f},
        blond{0.72f, 0.58f, 0.34f}, grey{0.52f, 0.5f, 0.48f}, auburn{0.42f, 0.18f, 0.09f};
    std::vector<BodyRecipe> v;
    // The eight playable heroes, in their table colours.
    v.push_back(hero("Male_Adult_20", false, 1.80f, 1.05f, {0.16f, 0.16f, 0.175f}, {0.66f, 0.52f, 0.2f},
                     {0.66f, 0.48f, 0.34f}, black, Outfit::Tactical, false, 20));
    v.push_back(hero("Male_Adult_15", false, 1.76f, 0.95f, {0.24f, 0.26f, 0.2f}, {0.52f, 0.44f, 0.26f},
                     {0.58f, 0.42f, 0.3f}, dark, Outfit::Tactical, false, 15));
    v.push_back(hero("Female_Adult_07", true, 1.66f, 0.92f, {0.13f, 0.12f, 0.17f}, {0.28f, 0.24f, 0.38f},
                     {0.62f, 0.45f, 0.33f}, black, Outfit::Tactical, true, 107));
    v.push_back(hero("Police_Male_04", false, 1.84f, 1.18f, {0.3f, 0.234f, 0.186f}, {0.66f, 0.36f, 0.12f},
                     {0.54f, 0.38f, 0.26f}, dark, Outfit::Police, false, 44));
    v.push_back(hero("Female_Adult_03", true, 1.63f, 0.9f, {0.12f, 0.24f, 0.26f}, {0.36f, 0.72f, 0.7f},
                     {0.72f, 0.55f, 0.42f}, brown, Outfit::Tactical, true, 103));
    v.push_back(hero("Male_Adult_11", false, 1.74f, 0.92f, {0.161f, 0.19f, 0.26f}, {0.2f, 0.42f, 0.78f},
                     {0.6f, 0.44f, 0.32f}, brown, Outfit::Tactical, false, 11));
    v.push_back(hero("Fire_Male_04", false, 1.82f, 1.15f, {0.17f, 0.2f, 0.19f}, {0.42f, 0.5f, 0.58f},
                     {0.56f, 0.41f, 0.3f}, black, Outfit::Fire, false, 64));
    v.push_back(hero("Female_Adult_17", true, 1.70f, 0.97f, {0.2f, 0.124f, 0.142f}, {0.62f, 0.2f, 0.24f},
                     {0.64f, 0.47f, 0.34f}, auburn, Outfit::Tactical, true, 117));
    // Bystanders of the line-up and the probes.
    auto casual = [&](const char* n, bool f, float h, float b, Rgb shirt, Rgb trousers, Rgb skin, Rgb hair,
                      bool long_hair, bool sleeves, uint32_t seed) {
      // The shirt colour goes in twice, so both shirt colours are equal, and the trousers hero()
      // derived from it are then replaced. Overrides have to come after the call and before
      // push_back, which stores a copy.
      BodyRecipe s = hero(n, f, h, b, shirt, shirt, skin, hair, Outfit::Casual, long_hair, seed);
      s.trousers = trousers;
      s.long_sleeves = sleeves;
      v.push_back(s);
    };
    {
      BodyRecipe s = hero("Business_Male_02", false, 1.78f, 1.02f, {0.22f, 0.23f, 0.26f}, {0.45f, 0.08f, 0.1f},
                        {0.7f, 0.53f, 0.42f}, grey, Outfit::Suit, false, 202);
      s.trousers = {0.2f, 0.21f, 0.24f};
      v.push_back(s);
    }
    casual("Female_Adult_01", true, 1.64f, 0.95f, {0.75f, 0.35f, 0.38f}, {0.2f, 0.26f, 0.42f}, {0.78f, 0.6f, 0.48f},
           blond, true, false, 301);
    casual("Female_Adult_02", true, 1.69f, 1.0f, {0.3f, 0.52f, 0.4f}, {0.25f, 0.22f, 0.2f}, {0.45f, 0.31f, 0.22f},
           black, true, true, 302);
    casual("Female_Adult_06", true, 1.58f, 1.08f, {0.85f, 0.78f, 0.6f}, {0.35f, 0.3f, 0.26f}, {0.68f, 0.5f, 0.38f},
           brown, false, false, 306);
    casual("Female_Adult_11", true, 1.72f, 0.88f, {0.2f, 0.3f, 0.55f}, {0.15f, 0.15f, 0.17f}, {0.58f, 0.42f, 0.3f},
           dark, true, true, 311);
    casual("Female_Adult_15", true, 1.67f, 0.93f, {0.55f, 0.2f, 0.45f}, {0.4f, 0.42f, 0.46f}, {0.8f, 0.64f, 0.52f},
           auburn, true, false, 315);
    casual("Male_Adult_01", false, 1.72f, 1.1f, {0.35f, 0.42f, 0.3f}, {0.3f, 0.27f, 0.22f}, {0.74f, 0.56f, 0.44f},
           brown, false, false, 401);
    casual("Male_Adult_02", false, 1.86f, 0.98f, {0.6f, 0.62f, 0.66f}, {0.18f, 0.22f, 0.36f}, {0.4f, 0.27f, 0.18f},
           black, false, true, 402);
    casual("Male_Adult_05", false, 1.69f, 1.2f, {0.62f, 0.3f, 0.15f}, {0.22f, 0.2f, 0.18f}, {0.64f, 0.46f, 0.33f},
           grey, false, false, 405);
    casual("Male_Adult_10", false, 1.79f, 0.9f, {0.15f, 0.16f, 0.2f}, {0.42f, 0.38f, 0.3f}, {0.7f, 0.52f, 0.4f},
           blond, false, true, 410);
    {
      BodyRecipe s = hero("Medical_Female_01", true, 1.65f, 0.96f, {0.55f, 0.72f, 0.8f}, {0.9f, 0.9f, 0.92f},
                        {0.7f, 0.52f, 0.4f}, dark, Outfit::Medical, true, 501);
      // Replaces the derived trousers, which would come out darker at about (0.44, 0.57, 0.64).
      s.trousers = {0.5f, 0.68f, 0.76f};
      s.long_sleeves = false;
      s.shoes = {0.85f, 0.85f, 0.85f};
      v.push_back(s);
    }
    {
      BodyRecipe s = hero("Medical_Male_01", false, 1.77f, 1.0f, {0.55f, 0.72f, 0.8f}, {0.9f, 0.9f, 0.92f},
                        {0.52f, 0.37f, 0.26f}, black, Outfit::Medical, false, 502);
      s.trousers = {0.5f, 0.68f, 0.76f};
      s.long_sleeves = false;
      v.push_back(s);
    }
    return v;
  }();
  return recipes;
}

}  // namespace bodygen

// Exits with 0 when all went well, 1 when some file could not be written and 2 when --out is
// absent. A failed body or clip does not stop the others.
int main(int argc, char** argv) {
  using namespace bodygen;
  namespace fs = std::filesystem;
  std::string out, only;
  // Arguments are read in pairs, so a last flag without a value is ignored: "--out dir --only"
  // writes everything. An unknown flag is skipped together with the word after it, and a repeated
  // flag keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
  }
  if (out.empty()) {
    std::printf("usage: bodygen --out ASSETS_DIR [--only BODY]\n");
    return 2;
  }
  // Passing an error code keeps create_directories from throwing. A folder that can't be made
  // shows up later, when the .glb inside it can't be opened.
  std::error_code ec;
  int failures = 0;
  for (const BodyRecipe& recipe : body_recipes()) {
    // The match is exact, including case. "clips" is no body's name, so it skips this whole loop
    // and leaves just the motion clips.
    if (!only.empty() && recipe.name != only) continue;
    const fs::path dir = fs::path(out) / "rocketbox2" / recipe.name;
    fs::create_directories(dir, ec);
    Proportions p{recipe.height, recipe.build, recipe.female};
    // The mesh and the .glb must be made from this same skeleton, since vertices refer to bones by
    // their index in it.
    const Skeleton sk = make_skeleton(p);
    const BodyMesh mesh = make_body_mesh(sk, p, recipe);
    size_t tris = 0, verts = 0;
    for (const Surface& s : mesh.surfaces) {
      tris += s.indices.size() / 3;
      verts += s.verts.size();
    }
    // The map names must equal the image URIs that write_body_glb puts in the file, or the body
    // loads without its colours. The chain stops at the first failure, so the maps are not painted
    // if the .glb fails.
    const bool ok = write_body_glb((dir / (recipe.name + ".glb")).string(), recipe, sk, mesh) &&
                    write_jpg((dir / (recipe.base + "_body_color.jpg")).string(), paint_body_texture(recipe)) &&
                    write_jpg((dir / (recipe.base + "_head_color.jpg")).string(), paint_head_texture(recipe));
    std::printf("BODYGEN body=%s bones=%zu verts=%zu tris=%zu height=%.2f ok=%s\n", recipe.name.c_str(),
                sk.bones.size(), verts, tris, double(recipe.height), ok ? "true" : "false");
    if (!ok) ++failures;
  }
  if (only.empty() || only == "clips") {
    fs::create_directories(fs::path(out) / "anim", ec);
    // The clips are made once, on a reference build 1.75 m tall, and not per body. Their pelvis
    // keys are therefore offsets in metres for this size of skeleton, while the rotations hold no
    // lengths.
    const Proportions ref{1.75f, 1.0f, false};
    const Skeleton sk = make_skeleton(ref);
    const std::pair<ClipKind, const char*> clips[] = {
        {ClipKind::Idle, "m_idle_neutral_01"}, {ClipKind::Walk, "m_walk_neutral"}, {ClipKind::Run, "m_run_neutral"}};
    // The name serves both as the file name and as the animation's name inside the file.
    for (const auto& [kind, name] : clips) {
      const Clip c = make_clip(sk, ref, kind, name);
      const bool ok = write_clip_glb((fs::path(out) / "anim" / (std::string(name) + ".glb")).string(), sk, c);
      std::printf("BODYGEN clip=%s keys=%zu length=%.3f ok=%s\n", name, c.times.size(), double(c.length),
                  ok ? "true" : "false");
      if (!ok) ++failures;
    }
  }
  return failures ? 1 : 0;
}
