#pragma once
// Capture modes by name. Each family of modes registers its procedures here; the harness
// looks the name up after its common start.
#include <functional>
#include <string>
#include "platform/task.h"

namespace game {

class Main;
using ShotMode = std::function<plat::Task(Main&)>;

void register_shot_mode(const std::string& name, ShotMode fn);
const ShotMode* find_shot_mode(const std::string& name);
// Every mode name the harness knows of, built or not.
bool is_listed_mode(const std::string& name);
void register_all_shot_modes();

// Families.
void register_screen_modes();
void register_persistence_modes();
void register_hero_art_modes();
void register_world_modes();
void register_clip_modes();
void register_anim_modes();

} // namespace game
