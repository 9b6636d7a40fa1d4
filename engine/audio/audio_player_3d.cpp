#include "engine/audio/audio_player_3d.h"

#include <utility>

#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace eng {

AudioPlayer3D::AudioPlayer3D(std::string name) : Node3D(std::move(name)) {}

void AudioPlayer3D::set_unit_size(float metres) { _unit_size = metres > 0.001f ? metres : 0.001f; }

void AudioPlayer3D::play(double from_seconds) {
  _playback.play(from_seconds);
  if (is_inside_tree() && !tree()->service<AudioServer>()) AudioServer::finish_without_service(*this);
}

void AudioPlayer3D::_enter_tree() {
  if (AudioServer* server = tree()->service<AudioServer>()) server->_attach(this, true);
  if (_playback.autoplay) play();
  else if (_playback.playing && !tree()->service<AudioServer>()) AudioServer::finish_without_service(*this);
}

void AudioPlayer3D::_exit_tree() {
  if (AudioServer* server = tree()->service<AudioServer>()) server->_detach(this);
}

void AudioPlayer3D::_finish() {
  _playback.end();
  finished.emit();
  if (_playback.free_when_finished) queue_free();
}

}  // namespace eng
