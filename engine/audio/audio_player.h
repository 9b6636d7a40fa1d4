// A non-positional sound player (interface sounds, music, ambience beds): heard at its
// volume wherever the listener is. It plays while its node can process, so a player set to
// process always keeps playing while the tree is paused; otherwise it pauses with the tree.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/audio/audio_playback.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"

namespace eng {

class AudioPlayer : public Node {
 public:
  explicit AudioPlayer(std::string name = "AudioPlayer");

  // Replacing the stream stops the current sound. A missing stream (nullptr) plays nothing.
  void set_stream(std::shared_ptr<const AudioStream> stream) { _playback.set_stream(std::move(stream)); }
  const std::shared_ptr<const AudioStream>& stream() const { return _playback.stream; }
  // May change while playing.
  void set_volume_db(float db) { _playback.volume_db = db; }
  float volume_db() const { return _playback.volume_db; }
  // May change while playing; kept above zero.
  void set_pitch_scale(float pitch) { _playback.set_pitch_scale(pitch); }
  float pitch_scale() const { return _playback.pitch_scale; }
  void set_autoplay(bool autoplay) { _playback.autoplay = autoplay; }
  bool autoplay() const { return _playback.autoplay; }
  void set_free_when_finished(bool free) { _playback.free_when_finished = free; }
  bool free_when_finished() const { return _playback.free_when_finished; }

  // Starts (or restarts) the sound from the given second.
  void play(double from_seconds = 0.0);
  void stop() { _playback.stop(); }
  bool is_playing() const { return _playback.playing; }
  // Seconds into the stream, updated once per frame.
  double playback_position() const { return _playback.position; }

  // A non-looping sound reached its end.
  Signal<> finished;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;

 private:
  friend class AudioServer;

  AudioPlayback _playback;
};

}  // namespace eng
