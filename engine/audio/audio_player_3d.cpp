/*
 * Passes play() and tree entry and exit on to the audio service, registering the player as
 * positional.
 */
#include "engine/audio/audio_player_3d.h"

#include <utility>

#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace eng {

AudioPlayer3D::AudioPlayer3D(std::string name) : Node3D(std::move(name)) {}

// The attenuation divides by at least this size, so it must not reach zero.
void AudioPlayer3D::set_unit_size(float metres) { _unit_size = metres > 0.001f ? metres : 0.001f; }

void AudioPlayer3D::play(double from_seconds) { AudioServer::_player_play(*this, from_seconds); }

void AudioPlayer3D::_enter_tree() { AudioServer::_player_entered(*this, true); }

void AudioPlayer3D::_exit_tree() { AudioServer::_player_exited(*this); }

}  // namespace eng
