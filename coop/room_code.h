// Room codes: a host's IPv4 address, and how far its port lies from the game port, in four,
// five or seven readable symbols that a player can read out across the room ("K7QM",
// "5HX2A-2"), and the reading of whatever a player types into the join field: a code, a
// dotted address with an optional port, "localhost" or a host name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tez {

class RoomCode {
 public:
  // The game port; rooms that could not open it sit 2, 4 or 6 above.
  static constexpr int PORT = 24680;
  // The symbols of a code: digits 2..9 and A..Z without I and O; symbol k stands for the value k.
  static constexpr std::string_view ALPHABET = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
  // Mixed into the address bits of each class so that neighbouring addresses look unalike.
  static constexpr std::uint64_t CODE_MASK_4 = 0x5A3C7;        // 19 bits
  static constexpr std::uint64_t CODE_MASK_5 = 0x1B7E4D3;      // 25 bits
  static constexpr std::uint64_t CODE_MASK_7 = 0x2D9B3E6A5ULL; // 34 bits

  struct Address {
    std::string ip;  // empty when the text could not be read
    int port = PORT;
    bool operator==(const Address&) const = default;
  };

  // The code of a dotted address and port; empty for anything but a dotted IPv4 address.
  static std::string encode(std::string_view ip, int port = PORT);
  // What a typed text names. Ports must be 1..65535 and octets 0..255, else the text is
  // unreadable. A host name comes back upper-cased, as the text was read.
  static Address parse(std::string_view text);
};

}  // namespace tez
