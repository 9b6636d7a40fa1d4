// A texture resource: an image plus how it is sampled. Exists without GL; a backend uploads
// it on first use and again when the image is replaced.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/gpu_resource.h"
#include "engine/render/image.h"

namespace eng {

class Texture {
 public:
  Texture() = default;
  explicit Texture(Image image) : _image(std::move(image)) {}
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> make(Image image) { return std::make_shared<Texture>(std::move(image)); }

  const Image& image() const { return _image; }
  void set_image(Image image) {
    _image = std::move(image);
    ++_version;
  }
  int width() const { return _image.width(); }
  int height() const { return _image.height(); }

  // Linear filtering with mipmaps (else nearest, for pixel art and masks).
  bool filter = true;
  // Wraps around at the edges (else clamps).
  bool repeat = true;
  // Colour data authored in sRGB (converted to linear when sampled); false for masks and data.
  bool srgb = true;

  std::uint64_t version() const { return _version; }
  GpuResource* gpu() const { return _gpu.get(); }
  void set_gpu(std::unique_ptr<GpuResource> data) const { _gpu = std::move(data); }

 private:
  Image _image;
  std::uint64_t _version = 1;
  mutable std::unique_ptr<GpuResource> _gpu;
};

}  // namespace eng
