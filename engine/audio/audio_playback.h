// What a sound player asks the audio service to do: its stream, level, rate and play state.
// Both player nodes hold one; the service reads it every frame and reports back the position
// and the end of the sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/audio/audio_stream.h"

namespace eng {

struct AudioPlayback {
  std::shared_ptr<const AudioStream> stream;
  float volume_db = 0.0f;
  // Playback-rate factor: 2 plays an octave up and twice as fast.
  float pitch_scale = 1.0f;
  // Starts playing every time the node enters a tree.
  bool autoplay = false;
  // The node frees itself when a non-looping sound ends.
  bool free_when_finished = false;
  bool playing = false;
  // Seconds into the stream, as last reported by the service.
  double position = 0.0;
  // Bumped by every play(): the service restarts the sound from start_from.
  std::uint64_t start_serial = 0;
  double start_from = 0.0;

  void play(double from_seconds) {
    playing = true;
    start_from = from_seconds > 0.0 ? from_seconds : 0.0;
    position = start_from;
    ++start_serial;
  }
  void stop() {
    playing = false;
    ++start_serial;
  }
  // Replacing the stream stops the current sound.
  void set_stream(std::shared_ptr<const AudioStream> s) {
    if (s == stream) return;
    stop();
    stream = std::move(s);
  }
  // Kept above zero.
  void set_pitch_scale(float pitch) { pitch_scale = pitch > 0.01f ? pitch : 0.01f; }
  // The sound reached its end: not playing, the position at the stream's length.
  void end() {
    playing = false;
    if (stream) position = stream->length_seconds();
  }

  static float db_to_gain(float db) { return db <= -200.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }
};

}  // namespace eng
