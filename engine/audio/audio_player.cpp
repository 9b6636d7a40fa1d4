/*
 * Passes play() and tree entry and exit on to the audio service's static helpers, registering the
 * player as non-positional.
 */
#include "engine/audio/audio_player.h"

#include <utility>

#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace eng {

AudioPlayer::AudioPlayer(std::string name) : Node(std::move(name)) {}

void AudioPlayer::play(double from_seconds) { AudioServer::_player_play(*this, from_seconds); }

void AudioPlayer::_enter_tree() { AudioServer::_player_entered(*this, false); }

void AudioPlayer::_exit_tree() { AudioServer::_player_exited(*this); }

}  // namespace eng
