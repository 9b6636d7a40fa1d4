// Where a reader or a writer stands inside nested lists and records: how many entries each
// open container still expects, and whether a record's next entry wants its key first. The
// reader and the writer keep the one rule through this.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/net/net_wire.h"

namespace eng {

class NetNesting {
 public:
  // Containers open now.
  std::size_t depth() const { return _open.size(); }
  bool empty() const { return _open.empty(); }
  // The innermost open record wants a key before its next value.
  bool key_pending() const { return !_open.empty() && _open.back().needs_key; }
  // Whether a key of this record kind (TEXT_RECORD or INT_RECORD) belongs here now.
  bool key_expected(NetKind record) const { return key_pending() && _open.back().kind == record; }
  void key_taken() { _open.back().needs_key = false; }
  // A container of count entries begins; an empty one is a finished value at once.
  void open(NetKind kind, std::size_t count) {
    if (count == 0) value_done();
    else _open.push_back(Frame{count, kind, kind != NetKind::LIST});
  }
  // One value finished: closes every container it completes.
  void value_done() {
    while (!_open.empty()) {
      Frame& f = _open.back();
      --f.remaining;
      f.needs_key = f.kind != NetKind::LIST;
      if (f.remaining > 0) return;
      _open.pop_back();
    }
  }
  void clear() { _open.clear(); }

 private:
  struct Frame {
    std::size_t remaining = 0;
    NetKind kind = NetKind::LIST;
    bool needs_key = false;
  };
  std::vector<Frame> _open;
};

}  // namespace eng
