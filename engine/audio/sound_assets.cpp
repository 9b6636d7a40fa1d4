/*
 * Turns a sound name into a packaged WAV path, reads the bytes and decodes them into a shared
 * stream; a failure at any of these steps gives nullptr.
 */
#include "engine/audio/sound_assets.h"

#include <optional>
#include <vector>

#include "engine/audio/wav_reader.h"
#include "engine/storage/assets.h"

namespace eng {

std::string SoundAssets::asset_name(std::string_view sound) {
  if (sound.empty() || sound.size() > 64) return {};
  // No '.' or '/' passes, so "boom" gives "audio/boom.wav" and the file sits directly in that
  // folder.
  for (char c : sound) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return {};
  }
  return "audio/" + std::string(sound) + ".wav";
}

std::shared_ptr<AudioStream> SoundAssets::load(std::string_view sound, std::string* error) {
  const std::string name = asset_name(sound);
  if (name.empty()) {
    if (error) *error = "not a sound name: " + std::string(sound);
    return nullptr;
  }
  std::optional<std::vector<std::uint8_t>> bytes = Assets::read_bytes(name, error);
  if (!bytes) return nullptr;
  std::string why;
  std::optional<AudioStream> stream = WavReader::parse(bytes->data(), bytes->size(), &why);
  if (!stream) {
    // The reader's reason names no file, so the path goes in front.
    if (error) *error = name + ": " + why;
    return nullptr;
  }
  return std::make_shared<AudioStream>(std::move(*stream));
}

}  // namespace eng
