#include "engine/audio/audio_player.h"

#include <utility>

#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace eng {

AudioPlayer::AudioPlayer(std::string name) : Node(std::move(name)) {}

void AudioPlayer::set_stream(std::shared_ptr<const AudioStream> stream) {
  if (stream == _playback.stream) return;
  _playback.stop();
  _playback.stream = std::move(stream);
}

void AudioPlayer::set_pitch_scale(float pitch) { _playback.pitch_scale = pitch > 0.01f ? pitch : 0.01f; }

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
  _playback.playing = false;
  if (_playback.stream) _playback.position = _playback.stream->length_seconds();
  finished.emit();
  if (_playback.free_when_finished) queue_free();
}

}  // namespace eng
