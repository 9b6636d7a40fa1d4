// Identity and weak references for engine objects (nodes and everything else that other
// objects refer to across ticks). A Handle never dangles: it resolves to nullptr once the
// object is destroyed.
#pragma once

#include <cstdint>
#include <memory>

namespace eng {

using ObjectId = std::uint64_t;

class Object;

namespace detail {
// Shared between an object and every handle to it; the object clears it when it dies.
struct ObjectToken {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the whole run, never reused.
  ObjectId object_id() const { return _id; }

  const std::shared_ptr<detail::ObjectToken>& token() const { return _token; }

 private:
  ObjectId _id;
  std::shared_ptr<detail::ObjectToken> _token;
};

// Weak reference to an Object of type T (or a subclass).
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* object) {
    if (object) _token = static_cast<const Object*>(object)->token();
  }

  T* get() const {
    if (!_token || !_token->object) return nullptr;
    return static_cast<T*>(_token->object);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool is_valid() const { return get() != nullptr; }
  void reset() { _token.reset(); }

  // Handles compare by the object they were made from, even after it is gone.
  bool operator==(const Handle& other) const { return _token == other._token; }
  bool refers_to(const T* object) const { return object && _token && _token->object == object; }
  const void* key() const { return _token.get(); }

  template <class U>
  Handle<U> cast() const {
    Handle<U> h;
    if (T* p = get()) {
      if (auto* u = dynamic_cast<U*>(p)) h = Handle<U>(u);
    }
    return h;
  }

 private:
  std::shared_ptr<detail::ObjectToken> _token;
};

}  // namespace eng
