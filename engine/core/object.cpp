/*
 * Ids come from an atomic counter starting at 1; clearing the token makes outstanding handles
 * resolve to null.
 */
#include "engine/core/object.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<ObjectId> g_next_id{1};
}

Object::Object() : _id(g_next_id.fetch_add(1)), _token(std::make_shared<detail::ObjectToken>()) {
  _token->object = this;
}

Object::~Object() { _token->object = nullptr; }

}  // namespace eng
