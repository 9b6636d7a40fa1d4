/*
 * Keeps a voice record for each registered player and brings those records in line with OpenAL
 * sources in update(). Players only change fields and a serial in their AudioPlayback, which the
 * next update() notices. That step places the listener, advances positions, ranks hearable players
 * by estimated gain, gives sources to the loudest and parks the rest on their own clock. Ended
 * players are notified last, when the voice list is no longer being walked. A null _al means
 * running silent: clocks and endings still work, without sources.
 */
#include "engine/audio/audio_server.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "engine/audio/al_output.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"

namespace eng {

namespace {

// The attenuation the mixer applies (inverse distance, clamped to [unit, max]).
float distance_gain(float d, float unit, float max_distance) {
  if (max_distance > 0.0f && d > max_distance) d = max_distance;
  if (d < unit) d = unit;
  // With unit 2, a distance of 4 gives 2 / 4 = 0.5, and anything nearer than 2 gives 1.
  return unit / (unit + (d - unit));
}

AlOutput::Kind kind_of(AudioServer::Output o) {
  switch (o) {
    case AudioServer::Output::SDL: return AlOutput::Kind::SDL;
    case AudioServer::Output::DEVICE: return AlOutput::Kind::DEVICE;
    case AudioServer::Output::LOOPBACK: return AlOutput::Kind::LOOPBACK;
    default: return AlOutput::Kind::NONE;
  }
}

}  // namespace

AudioServer::AudioServer(const Options& options) : _al(std::make_unique<AlOutput>()) {
  _max_sources = std::clamp(options.max_sources, 1, 4096);
  std::vector<Output> tries;
  if (options.output == Output::AUTO) tries = {Output::SDL, Output::DEVICE};
  else if (options.output != Output::NONE) tries = {options.output};
  // The first output that opens wins and clears the reasons gathered so far; otherwise they are
  // joined with "; ".
  for (Output o : tries) {
    std::string why;
    if (_al->open(kind_of(o), options.sample_rate, &why)) {
      _output = o;
      _open_error.clear();
      break;
    }
    _open_error += (_open_error.empty() ? "" : "; ") + why;
  }
  // Dropping _al here is what the other methods test to skip their OpenAL calls.
  if (_output == Output::NONE) {
    _al.reset();
    if (options.output != Output::NONE) Log::warning("audio: no output (%s); running silent", _open_error);
    return;
  }
  const int device_limit = _al->mono_sources();
  // A device reporting 32 lowers a limit of 64 to 32; a report of 0 leaves the limit alone.
  if (device_limit > 0 && device_limit < _max_sources) _max_sources = device_limit;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(0.0f);
  set_master_volume_db(_master_db);
  _check_errors();
}

// Releasing the voices moves their sources to the free list, so one loop deletes them all. Sources
// go before buffers, since OpenAL refuses to delete a buffer still attached to a source, and the
// context goes last because both belong to it.
AudioServer::~AudioServer() {
  if (!_al) return;
  _al->make_current();
  for (Voice& v : _voices) _release_source(v);
  for (unsigned s : _free_sources) {
    ALuint id = s;
    alDeleteSources(1, &id);
  }
  _free_sources.clear();
  for (auto& [key, b] : _buffers) {
    ALuint id = b.id;
    alDeleteBuffers(1, &id);
  }
  _buffers.clear();
  _al.reset();
}

int AudioServer::sample_rate() const { return _al ? _al->sample_rate() : 0; }

bool AudioServer::render(float* stereo, int frames) {
  if (!_al) return false;
  return _al->render(stereo, frames);
}

void AudioServer::set_master_volume_db(float db) {
  _master_db = db;
  if (!_al) return;
  _al->make_current();
  alListenerf(AL_GAIN, AudioPlayback::db_to_gain(db));
}

Transform3D AudioServer::listener_transform() const {
  // A node that has died or left the tree falls back to the fixed transform.
  if (const Node3D* n = _listener_node.get(); n && n->is_inside_tree()) return n->global_transform();
  return _listener_transform;
}

std::size_t AudioServer::active_voice_count() const {
  return std::size_t(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.source != 0; }));
}

std::size_t AudioServer::parked_count() const {
  std::size_t n = 0;
  for (const Voice& v : _voices) {
    const AudioPlayback* pb = _playback_of(v);
    if (pb && pb->playing && v.source == 0) ++n;
  }
  return n;
}

// Registering twice does nothing, so a player has at most one voice. The positional flag must
// match the node's real type, because _playback_of() casts on it unchecked.
void AudioServer::_attach(Node* player, bool positional) {
  for (const Voice& v : _voices)
    if (v.node.refers_to(player)) return;
  Voice v;
  v.node = Handle<Node>(player);
  v.positional = positional;
  _voices.push_back(std::move(v));
}

void AudioServer::_player_exited(Node& player) {
  if (AudioServer* server = player.tree()->service<AudioServer>()) server->_detach(&player);
}

void AudioServer::_detach(Node* player) {
  auto it = std::find_if(_voices.begin(), _voices.end(), [&](const Voice& v) { return v.node.refers_to(player); });
  if (it == _voices.end()) return;
  if (_al) _al->make_current();
  // The source must return to the pool before the record is erased, or its id would be lost while
  // it still sounds.
  _release_source(*it);
  _voices.erase(it);
}

AudioPlayback* AudioServer::_playback_of(const Voice& v) const {
  Node* n = v.node.get();
  if (!n) return nullptr;
  if (v.positional) return &static_cast<AudioPlayer3D*>(n)->_playback;
  return &static_cast<AudioPlayer*>(n)->_playback;
}

// Voices playing the same stream share one buffer, uploaded on first use. The map holds only a
// weak pointer, so the cache does not keep a stream alive. Returns 0 on failure.
unsigned AudioServer::_buffer_for(const std::shared_ptr<const AudioStream>& stream) {
  auto it = _buffers.find(stream.get());
  if (it != _buffers.end()) {
    if (it->second.stream.lock() == stream) return it->second.id;
    ALuint old = it->second.id;  // a dead stream whose address came back
    alDeleteBuffers(1, &old);
    _buffers.erase(it);
  }
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    ++_al_errors;
    return 0;
  }
  const ALenum format = stream->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(id, format, stream->samples().data(), ALsizei(stream->samples().size() * sizeof(std::int16_t)),
               stream->sample_rate());
  // A loop over the whole stream needs only AL_LOOPING. Loop points must be set before the buffer
  // is attached to a source.
  if (stream->is_looping() && !stream->loops_whole() && alIsExtensionPresent("AL_SOFT_loop_points")) {
    const ALint points[2] = {ALint(stream->loop_begin()), ALint(stream->loop_end())};
    alBufferiv(id, AL_LOOP_POINTS_SOFT, points);
  }
  if (alGetError() != AL_NO_ERROR) {
    ++_al_errors;
    alDeleteBuffers(1, &id);
    return 0;
  }
  _buffers[stream.get()] = Buffer{stream, id};
  return id;
}

void AudioServer::_prune_buffers() {
  for (auto it = _buffers.begin(); it != _buffers.end();) {
    if (it->second.stream.expired()) {
      ALuint id = it->second.id;
      alDeleteBuffers(1, &id);
      if (alGetError() != AL_NO_ERROR) {  // still bound somewhere: try again later
        ++it;
        continue;
      }
      it = _buffers.erase(it);
    } else {
      ++it;
    }
  }
}

// Reuses a released source before making a new one; 0 means the caller's voice stays parked.
unsigned AudioServer::_take_source() {
  if (!_free_sources.empty()) {
    const unsigned s = _free_sources.back();
    _free_sources.pop_back();
    return s;
  }
  if (_sources_made >= _max_sources) return 0;
  // Clears any older error, so the check below speaks only for alGenSources.
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR || id == 0) {
    _max_sources = _sources_made;  // the device has no more
    return 0;
  }
  ++_sources_made;
  // OpenAL caps source gain at 1 by default, which would flatten volumes above 0 dB; 16 leaves
  // room up to about +24 dB.
  alSourcef(id, AL_MAX_GAIN, 16.0f);
  return id;
}

void AudioServer::_release_source(Voice& v) {
  if (!v.source) return;
  // A source must be stopped before its buffer can be detached, and a detached buffer can later be
  // deleted by _prune_buffers().
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  _free_sources.push_back(v.source);
  v.source = 0;
  v.al_playing = false;
}

// Needs a voice that holds a source. It runs on every update for such voices, which is how volume,
// pitch and movement changes reach a playing sound.
void AudioServer::_apply_source(Voice& v, const AudioPlayback& pb) {
  const ALuint s = v.source;
  alSourcef(s, AL_GAIN, AudioPlayback::db_to_gain(pb.volume_db));
  alSourcef(s, AL_PITCH, std::clamp(pb.pitch_scale, 0.01f, 16.0f));
  if (v.positional) {
    const auto* p = static_cast<const AudioPlayer3D*>(v.node.get());
    const Vector3 at = p->global_position();
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(s, AL_POSITION, at.x, at.y, at.z);
    alSourcef(s, AL_REFERENCE_DISTANCE, p->unit_size());
    // A player's 0 means no cut-off, so it becomes the largest float.
    alSourcef(s, AL_MAX_DISTANCE, p->max_distance() > 0.0f ? p->max_distance() : FLT_MAX);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Relative to the listener, at its origin and without rolloff, the sound neither pans nor
    // fades as the listener moves.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
  }
  // Acts only on a change: alSourcePlay on a source already playing would restart it from the
  // beginning.
  if (v.running && !v.al_playing) {
    alSourcePlay(s);
    v.al_playing = true;
  } else if (!v.running && v.al_playing) {
    alSourcePause(s);
    v.al_playing = false;
  }
}

void AudioServer::on_frame(SceneTree& /*tree*/, double dt) { update(dt); }

// The voices stay registered; their sources wait in the free list for the destructor.
void AudioServer::on_tree_shutdown(SceneTree& /*tree*/) {
  if (_al) _al->make_current();
  for (Voice& v : _voices) _release_source(v);
}

void AudioServer::update(double dt) {
  ++_frames;
  const Transform3D lt = listener_transform();
  if (_al) {
    _al->make_current();
    Vector3 at = -lt.basis.z();
    Vector3 up = lt.basis.y();
    // Normalizing a zero-length axis would give NaN, so a collapsed basis falls back to the
    // default facing.
    if (glm::length(at) < 1e-6f) at = Vector3(0, 0, -1);
    if (glm::length(up) < 1e-6f) up = Vector3(0, 1, 0);
    at = glm::normalize(at);
    up = glm::normalize(up);
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, lt.origin.x, lt.origin.y, lt.origin.z);
    alListenerfv(AL_ORIENTATION, orientation);
  }
  const Vector3 ear = lt.origin;

  struct Ended {
    Handle<Node> node;
    bool positional;
  };
  // Endings are collected for later, because a finished handler may add or remove players and so
  // change _voices during the loop.
  std::vector<Ended> ended;
  _audible.clear();
  bool any_gone = false;

  for (std::size_t i = 0; i < _voices.size(); ++i) {
    Voice& v = _voices[i];
    Node* n = v.node.get();
    if (!n || !n->is_inside_tree()) {
      _release_source(v);
      any_gone = true;
      continue;
    }
    AudioPlayback& pb = *_playback_of(v);
    // play() and stop() both bump the serial, so even a restart of a playing sound shows up here.
    // A new voice starts with an all-ones serial, so its first update also counts as a change.
    if (pb.start_serial != v.serial) {
      v.serial = pb.start_serial;
      _release_source(v);
      v.fresh = pb.playing;
    }
    if (!pb.playing) {
      _release_source(v);
      v.fresh = false;
      continue;
    }
    const AudioStream* stream = pb.stream.get();
    // Nothing to play ends the sound at once.
    if (!stream || stream->frame_count() == 0) {
      _release_source(v);
      ended.push_back({v.node, v.positional});
      continue;
    }
    v.running = n->can_process();
    const double length = stream->length_seconds();

    // Where the sound is now: the mixer's word while it holds a voice, else its own clock.
    if (v.source && !v.fresh && v.al_playing) {
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) {
        _release_source(v);
        ended.push_back({v.node, v.positional});
        continue;
      }
      ALfloat offset = 0.0f;
      alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
      pb.position = offset;
    } else if (!v.source && !v.fresh && v.running) {
      // Half a second at pitch 2 advances 1 second. The clamp matches _apply_source(), so parked
      // and mixed sounds move at the same rate.
      pb.position += dt * std::clamp(pb.pitch_scale, 0.01f, 16.0f);
      if (stream->is_looping()) {
        const double rate = stream->sample_rate();
        const double begin = stream->loop_begin() / rate, end = stream->loop_end() / rate;
        // Wraps into the loop: with a loop from 2 to 5, position 5.5 becomes 2 + fmod(3.5, 3) =
        // 2.5.
        if (pb.position >= end && end > begin) pb.position = begin + std::fmod(pb.position - begin, end - begin);
      } else if (pb.position >= length) {
        ended.push_back({v.node, v.positional});
        continue;
      }
    }

    const float gain = AudioPlayback::db_to_gain(pb.volume_db);
    bool hearable = gain > 0.0f;
    float attenuation = 1.0f;
    if (v.positional) {
      const auto* p = static_cast<const AudioPlayer3D*>(n);
      const float d = glm::length(p->global_position() - ear);
      if (p->max_distance() > 0.0f && d > p->max_distance()) hearable = false;  // the hard cut-off
      attenuation = distance_gain(d, p->unit_size(), p->max_distance());
    }
    // A 0 dB sound at twice its unit size scores 0.5, below a 0 dB non-positional one at 1.
    v.priority = gain * attenuation;
    if (hearable) _audible.push_back(i);
    else _release_source(v);
  }

  // The loudest players get the mixer voices; the rest are parked.
  std::stable_sort(_audible.begin(), _audible.end(),
                   [&](std::size_t a, std::size_t b) { return _voices[a].priority > _voices[b].priority; });
  const std::size_t limit = _al ? std::size_t(_max_sources) : 0;
  // The quieter players give up their sources first, so the louder ones below can take them.
  for (std::size_t k = limit; k < _audible.size(); ++k) _release_source(_voices[_audible[k]]);
  for (std::size_t k = 0; k < _audible.size() && k < limit; ++k) {
    Voice& v = _voices[_audible[k]];
    AudioPlayback& pb = *_playback_of(v);
    // A voice that kept its source plays on untouched; only a new or returning one is set up here.
    // If a buffer or source cannot be had, it stays parked and tries again next update.
    if (!v.source) {
      const unsigned buffer = _buffer_for(pb.stream);
      if (!buffer) continue;
      v.source = _take_source();
      if (!v.source) continue;
      alSourcei(v.source, AL_BUFFER, ALint(buffer));
      alSourcei(v.source, AL_LOOPING, pb.stream->is_looping() ? AL_TRUE : AL_FALSE);
      const double len = pb.stream->length_seconds();
      // A returning voice resumes where its own clock has got to.
      if (pb.position > 0.0 && pb.position < len) alSourcef(v.source, AL_SEC_OFFSET, float(pb.position));
      v.al_playing = false;
    }
    _apply_source(v, pb);
  }
  for (Voice& v : _voices) v.fresh = false;

  // Erasing waits until here because _audible holds indices into _voices.
  if (any_gone) {
    _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                 [](const Voice& v) { return !v.node.get() || !v.node->is_inside_tree(); }),
                  _voices.end());
  }
  if (_al && _frames % 120 == 0) _prune_buffers();
  _check_errors();

  // The handle is looked up again, since an earlier handler may have destroyed this player.
  for (const Ended& e : ended) {
    Node* n = e.node.get();
    if (!n) continue;
    if (e.positional) _player_finish(*static_cast<AudioPlayer3D*>(n));
    else _player_finish(*static_cast<AudioPlayer*>(n));
  }
}

void AudioServer::_check_errors() {
  if (!_al) return;
  if (alGetError() != AL_NO_ERROR) ++_al_errors;
}

}  // namespace eng
