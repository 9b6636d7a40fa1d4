/*
 * Opens an OpenAL context on one of three outputs and tears it down again. For SDL output, the
 * audio device's callback pulls mixed frames from a loopback device; a plain loopback is pulled by
 * render(), and a system device plays on its own. open() acquires resources step by step and hands
 * any failure to close(), which copes with a half-built state.
 */
#include "engine/audio/al_output.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <SDL.h>

#include <cstring>

namespace eng {

namespace {

// Null when the extension is absent, which open() turns into an error message.
LPALCLOOPBACKOPENDEVICESOFT loopback_open() {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCRENDERSAMPLESSOFT render_samples() {
  return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

}  // namespace

bool AlOutput::open(Kind kind, int sample_rate, std::string* error) {
  // Reopening drops the previous output first, so the handles below start out null.
  close();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    close();
    return false;
  };
  if (kind == Kind::NONE) return fail("no output requested");
  // A rate outside 8000 to 192000, such as 0, falls back to 44100.
  if (sample_rate < 8000 || sample_rate > 192000) sample_rate = 44100;

  int rate = sample_rate;
  if (kind == Kind::SDL) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("SDL audio: ") + SDL_GetError());
    _sdl_audio_init = true;
    SDL_AudioSpec want{}, have{};
    want.freq = sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AlOutput::_sdl_callback;
    want.userdata = this;
    // SDL opens the device paused, so the callback cannot run before the context exists; it is
    // unpaused at the end of open().
    _sdl_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_sdl_device == 0) return fail(std::string("SDL audio device: ") + SDL_GetError());
    rate = have.freq;
  }

  if (kind == Kind::DEVICE) {
    _device = alcOpenDevice(nullptr);
    if (!_device) return fail("OpenAL: no output device");
    _context = alcCreateContext(_device, nullptr);
    if (!_context) return fail("OpenAL: cannot create a context");
    ALCint freq = 0;
    alcGetIntegerv(_device, ALC_FREQUENCY, 1, &freq);
    rate = freq > 0 ? freq : sample_rate;
  } else {
    LPALCLOOPBACKOPENDEVICESOFT open_loop = loopback_open();
    if (!open_loop || !render_samples()) return fail("OpenAL: no loopback device");
    _device = open_loop(nullptr);
    if (!_device) return fail("OpenAL: cannot open a loopback device");
    // Stereo float must match what SDL and render() expect, 8 bytes per frame. The list ends with
    // 0.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    _context = alcCreateContext(_device, attrs);
    if (!_context) return fail("OpenAL: the loopback format is not supported");
  }
  _kind = kind;
  _rate = rate;
  alcMakeContextCurrent(_context);
  if (_sdl_device) SDL_PauseAudioDevice(_sdl_device, 0);
  return true;
}

// The order matters: the SDL callback renders from _device, so it must stop first, and the context
// must be destroyed before its device is closed. Calling it twice does nothing more.
void AlOutput::close() {
  if (_sdl_device) {
    SDL_CloseAudioDevice(_sdl_device);  // waits for the callback to return
    _sdl_device = 0;
  }
  if (_context) {
    if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    _context = nullptr;
  }
  if (_device) {
    alcCloseDevice(_device);
    _device = nullptr;
  }
  if (_sdl_audio_init) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _sdl_audio_init = false;
  }
  _kind = Kind::NONE;
  _rate = 0;
}

int AlOutput::mono_sources() const {
  if (!_device) return 0;
  ALCint n = 0;
  alcGetIntegerv(_device, ALC_MONO_SOURCES, 1, &n);
  return n;
}

void AlOutput::make_current() const {
  if (_context && alcGetCurrentContext() != _context) alcMakeContextCurrent(_context);
}

bool AlOutput::render(float* stereo, int frames) {
  // SDL output is refused too, because its callback already consumes the loopback device.
  if (_kind != Kind::LOOPBACK || !_device || !stereo || frames <= 0) return false;
  render_samples()(_device, stereo, frames);
  return true;
}

void AlOutput::_sdl_callback(void* user, std::uint8_t* stream, int len) {
  auto* self = static_cast<AlOutput*>(user);
  // A frame is two floats, 8 bytes, so a len of 8192 gives 1024 frames.
  const int frames = len / int(2 * sizeof(float));
  if (!self->_context || frames <= 0) {
    std::memset(stream, 0, std::size_t(len));
    return;
  }
  render_samples()(self->_device, stream, frames);
}

}  // namespace eng
