#pragma once
// Binary glTF 2.0 (.glb) scenes into object trees.
//
// Files with a skinned mesh: every joint becomes a bone of one Skeleton3D ("Skeleton3D")
// under the scene root, with the skinned meshes as SkinnedMeshInstance3D children bound
// to their skins. Files without skinned meshes (motion clips) keep one Node3D per node,
// named by the node names. Animations go to an AnimationPlayer ("AnimationPlayer")
// under the root; its tracks address nodes by path from the root, or bones of the
// skeleton. Every mesh keeps the file path in Mesh::path; the root carries it in the
// meta value "scene_file_path".
//
// Bad input never yields a partial object: the loader validates indices, ranges and
// numbers after parsing, prints "GLTF FAIL path=<path> reason=<why>" and returns null.
#include <cstdint>
#include <memory>
#include <string>
#include "platform/node3d.h"

namespace plat {

std::unique_ptr<Node3D> load_glb_scene(const std::string& abs_path, std::string* error = nullptr);
// label names the source in messages and in Mesh::path.
std::unique_ptr<Node3D> load_glb_bytes(const uint8_t* data, size_t size, const std::string& label,
                                       std::string* error = nullptr);
// Asset-folder path ("assets/anim/m_walk_neutral.glb"). The parsed file is cached once per
// path; each call builds a fresh object tree from it, so callers may pose and free their
// copy freely. Meshes, materials and textures are shared between copies: duplicate them
// before changing them (dress_rb's in-place dressing gives every copy the same result).
std::unique_ptr<Node3D> load_glb_cached(const std::string& rel_path, std::string* error = nullptr);
void clear_glb_cache();

} // namespace plat
