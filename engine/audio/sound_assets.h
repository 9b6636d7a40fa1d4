// The game's packaged sounds: one WAV file per sound name under the asset root's
// "audio" folder. A name that has no file gives nothing, quietly.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_stream.h"

namespace eng {

class SoundAssets {
 public:
  // "audio/<sound>.wav", or empty when sound is not a plain name (letters, digits,
  // '_' and '-', at most 64 characters).
  static std::string asset_name(std::string_view sound);
  // The decoded sound, or nullptr when there is no such file or it does not decode (error,
  // when given, says which).
  static std::shared_ptr<AudioStream> load(std::string_view sound, std::string* error = nullptr);
};

}  // namespace eng
