// The audio service of a scene tree: mixes every sound player of the tree through OpenAL
// Soft, places the listener, applies the master volume, and hands the limited mixer voices to
// the players that can be heard (loudest first); the others are parked and keep their place
// in time, so a world of many looping sources never runs out of voices.
//
//   tree.add_service(std::make_unique<AudioServer>(options));
//   tree.service<AudioServer>()->set_listener_node(camera);
//
// Players register themselves when they enter the tree. Without a device (the dedicated
// server, Output::NONE) players still run their clocks, end and free themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "engine/core/object.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node3d.h"
#include "engine/scene/tree_service.h"

namespace eng {

class AlOutput;
class AudioPlayer;
class AudioPlayer3D;
struct AudioPlayback;

class AudioServer : public TreeService {
 public:
  enum class Output {
    AUTO,      // SDL audio, else the OpenAL device, else none
    SDL,       // an OpenAL loopback device rendered in SDL's audio callback
    DEVICE,    // OpenAL Soft's own output device
    LOOPBACK,  // rendered by the caller through render() (tests, offline mixing)
    NONE,      // no device at all
  };
  struct Options {
    Output output = Output::AUTO;
    int sample_rate = 44100;
    // Upper bound on simultaneous mixer voices (further bounded by the device).
    int max_sources = 64;
  };

  explicit AudioServer(const Options& options);
  AudioServer() : AudioServer(Options{}) {}
  ~AudioServer() override;
  AudioServer(const AudioServer&) = delete;
  AudioServer& operator=(const AudioServer&) = delete;

  // The output actually opened (NONE when none could be).
  Output output() const { return _output; }
  bool has_device() const { return _output != Output::NONE; }
  // Why the requested output could not be opened (empty when it was).
  const std::string& open_error() const { return _open_error; }
  int sample_rate() const;
  // LOOPBACK only: mixes frames of interleaved stereo floats. False for other outputs.
  bool render(float* stereo, int frames);

  void set_master_volume_db(float db);
  float master_volume_db() const { return _master_db; }

  // The listener's place and facing (-z forward, +y up), used while no listener node is set.
  void set_listener_transform(const Transform3D& t) { _listener_transform = t; }
  // The listener follows this node's global transform while it is alive and in a tree
  // (the current camera). nullptr returns to the fixed transform.
  void set_listener_node(const Node3D* node) { _listener_node = Handle<Node3D>(node); }
  // The transform the listener has this frame.
  Transform3D listener_transform() const;

  // Players registered (in the tree).
  std::size_t player_count() const { return _voices.size(); }
  // Players holding a mixer voice now.
  std::size_t active_voice_count() const;
  // Playing players without a mixer voice (out of earshot or beyond the voice limit).
  std::size_t parked_count() const;
  // The most mixer voices this service will use.
  int max_sources() const { return _max_sources; }
  // OpenAL errors seen since start (a healthy run has none).
  int al_error_count() const { return _al_errors; }

  // Brings every player's mixer voice up to date (the service's per-frame step).
  void update(double dt);
  void on_frame(SceneTree& tree, double dt) override;
  void on_tree_shutdown(SceneTree& tree) override;

 private:
  friend class AudioPlayer;
  friend class AudioPlayer3D;

  struct Voice {
    Handle<Node> node;
    bool positional = false;
    unsigned source = 0;               // OpenAL source, 0 when parked
    std::uint64_t serial = ~std::uint64_t(0);
    bool al_playing = false;           // the source was started and not paused
    bool fresh = false;                // (re)started this frame: the source begins at position
    bool running = false;              // its node can process this frame (set for playing ones)
    float priority = 0.0f;             // audible gain estimate, for handing out voices
  };
  struct Buffer {
    std::weak_ptr<const AudioStream> stream;
    unsigned id = 0;
  };

  void _attach(Node* player, bool positional);
  void _detach(Node* player);
  // What both player nodes do on play(), on entering and leaving a tree, and at the end of
  // their sound.
  template <class P>
  static void _player_play(P& player, double from_seconds);
  template <class P>
  static void _player_entered(P& player, bool positional);
  static void _player_exited(Node& player);
  template <class P>
  static void _player_finish(P& player);
  template <class P>
  static void finish_without_service(P& player);

  AudioPlayback* _playback_of(const Voice& v) const;
  unsigned _buffer_for(const std::shared_ptr<const AudioStream>& stream);
  void _prune_buffers();
  unsigned _take_source();
  void _release_source(Voice& v);
  void _apply_source(Voice& v, const AudioPlayback& pb);
  void _check_errors();

  Output _output = Output::NONE;
  std::string _open_error;
  std::unique_ptr<AlOutput> _al;
  int _max_sources = 0;
  float _master_db = 0.0f;
  Transform3D _listener_transform;
  Handle<Node3D> _listener_node;
  std::vector<Voice> _voices;
  std::vector<std::size_t> _audible;  // update()'s scratch: indices of the voices that can be heard
  std::vector<unsigned> _free_sources;
  int _sources_made = 0;
  std::unordered_map<const AudioStream*, Buffer> _buffers;
  std::uint64_t _frames = 0;
  int _al_errors = 0;
};

template <class P>
void AudioServer::_player_play(P& player, double from_seconds) {
  player._playback.play(from_seconds);
  if (player.is_inside_tree() && !player.tree()->template service<AudioServer>()) finish_without_service(player);
}

template <class P>
void AudioServer::_player_entered(P& player, bool positional) {
  if (AudioServer* server = player.tree()->template service<AudioServer>()) server->_attach(&player, positional);
  if (player._playback.autoplay) _player_play(player, 0.0);
  else if (player._playback.playing && !player.tree()->template service<AudioServer>()) finish_without_service(player);
}

template <class P>
void AudioServer::_player_finish(P& player) {
  player._playback.end();
  player.finished.emit();
  if (player._playback.free_when_finished) player.queue_free();
}

template <class P>
void AudioServer::finish_without_service(P& player) {
  if (!player._playback.stream || !player._playback.stream->is_looping()) _player_finish(player);
}

}  // namespace eng
