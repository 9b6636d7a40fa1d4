// The OpenAL Soft device and context the audio service mixes into: the system device, a
// loopback device rendered into SDL's audio callback, or a loopback device the caller renders
// by hand (tests). Used only inside engine/audio.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <string>

namespace eng {

class AlOutput {
 public:
  enum class Kind { NONE, SDL, DEVICE, LOOPBACK };

  AlOutput() = default;
  ~AlOutput() { close(); }
  AlOutput(const AlOutput&) = delete;
  AlOutput& operator=(const AlOutput&) = delete;

  // Opens one kind of output at the given rate (stereo, float mixing). False with error.
  bool open(Kind kind, int sample_rate, std::string* error);
  void close();

  Kind kind() const { return _kind; }
  bool is_open() const { return _context != nullptr; }
  int sample_rate() const { return _rate; }
  // Mono voices the device offers.
  int mono_sources() const;
  // Makes this context current (several services may exist in one process).
  void make_current() const;
  // LOOPBACK only: mixes frames of interleaved stereo floats.
  bool render(float* stereo, int frames);

 private:
  static void _sdl_callback(void* user, std::uint8_t* stream, int len);

  Kind _kind = Kind::NONE;
  ALCdevice* _device = nullptr;
  ALCcontext* _context = nullptr;
  std::uint32_t _sdl_device = 0;
  bool _sdl_audio_init = false;
  int _rate = 0;
};

}  // namespace eng
