// Joining the parts of a concatenated message in one port's store: which parts are handed to
// the host as one message, which alone because their siblings did not come in time, and which
// wait in the store for the rest. The device store is the buffer: nothing is held here but the
// time each part was first seen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "device/stored_message.h"
#include "platform/ole_date.h"

namespace revovu {

// The "Join Timeout" when none is set: a day.
inline constexpr uint32_t kDefaultJoinTimeout = 86400;

struct JoinRules {
    bool join = true;                        // "Inbox Join Parts"
    uint32_t timeout = kDefaultJoinTimeout;  // "Join Timeout", seconds from the oldest part
};

// A listed message with the time the spooler first saw it in the store.
struct ListedMessage {
    StoredMessage message;
    OleDate arrived;
};

// What the host is told of, and the store places that go once it took it.
struct HandOver {
    StoredMessage message;  // a joined message carries its first part's fields
    // Appended to the info: " Parts:3;" for a joined message, " Part:2 of 3;" for a part handed
    // over alone; empty for a message that is no part.
    std::string partNote;
    std::vector<int32_t> indexes;  // ascending; the first is where it stands in store order
};

// The hand-overs of one port's listing (ascending index, one record an index) at now, in store
// order of their first place. Without joining, every message alone, as listed. With it, a
// complete group (sender, reference, total, 8/16-bit) becomes one message whose text joins the
// parts in order; a group whose oldest part is older than the timeout, or the oldest group of a
// store that is full of waiting parts (nothing else would make room), gives its parts alone;
// the other groups wait. A second copy of a part is never handed over; it goes with the first.
std::vector<HandOver> PlanHandOvers(const std::vector<ListedMessage>& listed, OleDate now,
                                    const JoinRules& rules, bool storeFull);

// When each part in the stores was first seen, kept between polls. A restart starts the count
// again: the service centre's time stamp tells when the network took a part, not when it
// reached the device, and parts the network held back while the device was away would
// otherwise be out of time as they arrive.
class PartArrivals {
  public:
    // The listing of a port with the time each part was first seen (now for those new to it);
    // parts no longer listed are forgotten. An empty listing (a store that could not be read
    // looks the same) forgets nothing.
    std::vector<ListedMessage> Note(const std::string& port,
                                    const std::vector<StoredMessage>& listing, OleDate now);

  private:
    // Port, index, sender, reference, total, sequence, 16-bit.
    using Key = std::tuple<std::string, int32_t, std::string, uint16_t, uint8_t, uint8_t, bool>;
    std::map<Key, OleDate> firstSeen_;
};

}  // namespace revovu
