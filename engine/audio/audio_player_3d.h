// A positional sound player placed in the world: it follows its node, fades with distance
// from the listener (full volume within unit_size, half at twice it) and is cut to silence
// beyond max_distance. Out of earshot it holds no mixer voice, so the world can hold many.
// It plays while its node can process (see AudioPlayer).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/audio/audio_playback.h"
#include "engine/core/signal.h"
#include "engine/scene/node3d.h"

namespace eng {

class AudioPlayer3D : public Node3D {
 public:
  explicit AudioPlayer3D(std::string name = "AudioPlayer3D");

  void set_stream(std::shared_ptr<const AudioStream> stream) { _playback.set_stream(std::move(stream)); }
  const std::shared_ptr<const AudioStream>& stream() const { return _playback.stream; }
  void set_volume_db(float db) { _playback.volume_db = db; }
  float volume_db() const { return _playback.volume_db; }
  void set_pitch_scale(float pitch) { _playback.set_pitch_scale(pitch); }
  float pitch_scale() const { return _playback.pitch_scale; }
  void set_autoplay(bool autoplay) { _playback.autoplay = autoplay; }
  bool autoplay() const { return _playback.autoplay; }
  void set_free_when_finished(bool free) { _playback.free_when_finished = free; }
  bool free_when_finished() const { return _playback.free_when_finished; }

  // Reference distance of the attenuation, metres (kept above zero).
  void set_unit_size(float metres);
  float unit_size() const { return _unit_size; }
  // Silent beyond this distance, metres; 0 means no cut-off.
  void set_max_distance(float metres) { _max_distance = metres > 0.0f ? metres : 0.0f; }
  float max_distance() const { return _max_distance; }

  void play(double from_seconds = 0.0);
  void stop() { _playback.stop(); }
  bool is_playing() const { return _playback.playing; }
  double playback_position() const { return _playback.position; }

  Signal<> finished;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;

 private:
  friend class AudioServer;

  AudioPlayback _playback;
  float _unit_size = 1.0f;
  float _max_distance = 0.0f;
};

}  // namespace eng
