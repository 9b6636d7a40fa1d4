// What a backend keeps of a CPU-side resource (buffers, textures) once it uploaded it. The
// resource owns it; the backend recognises its own kind and re-uploads when the resource's
// version moved on.
#pragma once

#include <cstdint>

namespace eng {

class GpuResource {
 public:
  virtual ~GpuResource() = default;
  // Which backend made this (a backend ignores and replaces another backend's data).
  virtual const void* backend_tag() const = 0;
  // The resource version this data was made from.
  std::uint64_t uploaded_version = 0;
};

}  // namespace eng
