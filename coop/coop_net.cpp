#include "coop/coop_net.h"

#include "coop/coop_session.h"

namespace tez {

CoopNet::CoopNet(std::string name) : eng::Node(std::move(name)) {}

void CoopNet::_enter_tree() { add_to_group(GROUP); }

CoopNet::Error CoopNet::host() { return Error::UNAVAILABLE; }
CoopNet::Error CoopNet::join(std::string_view) { return Error::UNAVAILABLE; }
CoopNet::Error CoopNet::join_address(std::string_view, int) { return Error::UNAVAILABLE; }
void CoopNet::close() {}
void CoopNet::broadcast_roster() {}
void CoopNet::send_outfit(const eng::Dictionary&) {}
void CoopNet::send_start() {}
void CoopNet::hook_climber(Climber*) {}
void CoopNet::on_game_started(const eng::Dictionary&) {}
std::int64_t CoopNet::mech_hash() const { return 0; }

}  // namespace tez
