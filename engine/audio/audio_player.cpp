#include "engine/audio/audio_player.h"

#include <utility>

#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace eng {

AudioPlayer::AudioPlayer(std::string name) : Node(std::move(name)) {}

void AudioPlayer::play(double from_seconds) {
  _playback.play(from_seconds);
  if (is_inside_tree() && !tree()->service<AudioServer>()) AudioServer::finish_without_service(*this);
}

void AudioPlayer::_enter_tree() {
  if (AudioServer* server = tree()->service<AudioServer>()) server->_attach(this, false);
  if (_playback.autoplay) play();
  else if (_playback.playing && !tree()->service<AudioServer>()) AudioServer::finish_without_service(*this);
}

void AudioPlayer::_exit_tree() {
  if (AudioServer* server = tree()->service<AudioServer>()) server->_detach(this);
}

void AudioPlayer::_finish() {
  _playback.end();
  finished.emit();
  if (_playback.free_when_finished) queue_free();
}

}  // namespace eng
