#include "core/sfx.h"

#include <string>
#include <unordered_map>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/sound_assets.h"
#include "engine/core/pcg32.h"
#include "engine/scene/scene_tree.h"

namespace tez {

namespace {

using StreamCache = std::unordered_map<std::string, std::shared_ptr<const eng::AudioStream>>;

// Sound name -> loaded sound, or nullptr for a name without an asset (a miss is kept too).
StreamCache& sounds() {
  static StreamCache cache;
  return cache;
}

// Sound name -> its looping copy (or nullptr).
StreamCache& loops() {
  static StreamCache cache;
  return cache;
}

// The tree a one-shot may play in: ref inside a tree that has an audio service.
eng::SceneTree* audible_tree(const eng::Node* ref) {
  if (!ref || !ref->is_inside_tree()) return nullptr;
  eng::SceneTree* tree = ref->tree();
  return tree->service<eng::AudioServer>() ? tree : nullptr;
}

}  // namespace

std::shared_ptr<const eng::AudioStream> Sfx::stream(std::string_view sound) {
  const std::string name(sound);
  auto it = sounds().find(name);
  if (it == sounds().end()) it = sounds().emplace(name, eng::SoundAssets::load(sound)).first;
  return it->second;
}

std::shared_ptr<const eng::AudioStream> Sfx::looped_stream(std::string_view sound) {
  const std::string name(sound);
  auto it = loops().find(name);
  if (it == loops().end()) {
    std::shared_ptr<const eng::AudioStream> looped;
    if (std::shared_ptr<const eng::AudioStream> one_shot = stream(sound)) looped = one_shot->looped_copy();
    it = loops().emplace(name, std::move(looped)).first;
  }
  return it->second;
}

void Sfx::play(const eng::Node* ref, std::string_view sound, const eng::Vector3& position, float volume_db,
               float pitch, float max_dist) {
  eng::SceneTree* tree = audible_tree(ref);
  if (!tree) return;
  std::shared_ptr<const eng::AudioStream> s = stream(sound);
  if (!s) return;
  auto player = std::make_unique<eng::AudioPlayer3D>("Sfx");
  player->set_stream(std::move(s));
  player->set_volume_db(volume_db);
  player->set_pitch_scale(pitch * eng::Pcg32::cosmetic().randf_range(PITCH_JITTER_MIN, PITCH_JITTER_MAX));
  player->set_max_distance(max_dist);
  player->set_unit_size(ONE_SHOT_UNIT_SIZE);
  player->set_free_when_finished(true);
  // The root is a plain node, so the player's own position is its world position.
  player->set_position(position);
  tree->root()->add_child(std::move(player))->play();
}

eng::AudioPlayer3D* Sfx::loop(eng::Node3D* parent, std::string_view sound, const eng::Vector3& local_pos,
                              float volume_db, float max_dist) {
  if (!parent) return nullptr;
  auto player = std::make_unique<eng::AudioPlayer3D>("SfxLoop");
  player->set_stream(looped_stream(sound));
  player->set_volume_db(volume_db);
  player->set_max_distance(max_dist);
  player->set_unit_size(LOOP_UNIT_SIZE);
  player->set_position(local_pos);
  player->set_autoplay(true);
  return parent->add_child(std::move(player));
}

void Sfx::ui(const eng::Node* ref, std::string_view sound, float volume_db, float pitch) {
  eng::SceneTree* tree = audible_tree(ref);
  if (!tree) return;
  std::shared_ptr<const eng::AudioStream> s = stream(sound);
  if (!s) return;
  auto player = std::make_unique<eng::AudioPlayer>("SfxUi");
  player->set_stream(std::move(s));
  player->set_volume_db(volume_db);
  player->set_pitch_scale(pitch);
  player->set_free_when_finished(true);
  // Interface sounds answer menus, which stay live while the game is paused.
  player->set_process_mode(eng::Node::ProcessMode::ALWAYS);
  tree->root()->add_child(std::move(player))->play();
}

void Sfx::reset_for_tests() {
  sounds().clear();
  loops().clear();
}

}  // namespace tez
