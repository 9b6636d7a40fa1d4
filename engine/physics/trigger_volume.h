// A trigger volume (checkpoints, camera zones, wind zones): no contact response; it reports
// the bodies whose shapes truly overlap its own (not only their bounding boxes) after each
// physics step, by entering and leaving. Handlers may free or move bodies, the volume included.
#pragma once

#include <vector>

#include "engine/core/signal.h"
#include "engine/physics/collision_object.h"

namespace eng {

class TriggerVolume : public CollisionObject {
 public:
  explicit TriggerVolume(std::string name = "TriggerVolume");

  // Whether it watches bodies and fires its events.
  bool is_monitoring() const { return _monitoring; }
  void set_monitoring(bool monitoring);
  // Whether queries that include trigger volumes find it.
  bool is_monitorable() const { return _monitorable; }
  void set_monitorable(bool monitorable) { _monitorable = monitorable; }

  // Bodies inside after the last step, in the order they entered (a snapshot).
  std::vector<CollisionObject*> overlapping_bodies() const;
  bool overlaps(const CollisionObject* body) const;

  Signal<CollisionObject*> body_entered;
  Signal<CollisionObject*> body_exited;

 protected:
  std::unique_ptr<btCollisionObject> _create_bt_object(btCollisionShape* shape) override;
  void _exit_tree() override;

 private:
  friend class PhysicsWorld;

  bool _monitoring = true;
  bool _monitorable = true;
  std::vector<Handle<CollisionObject>> _inside;
};

}  // namespace eng
