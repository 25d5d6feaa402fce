// What an outbox entry goes out as on one port: its parts, and for a concatenated message the
// user data header of each, tied together by the destination's next reference.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "spool/outbox_entry.h"

namespace revovu {

class CNbsHeader;

struct OutgoingParts {
    int32_t count = 0;  // the splitter's result, for the entry's parts
    std::vector<std::string> texts;
    // The header element octets of each part; empty when the parts go without headers.
    std::vector<std::string> headers;

    const std::string& HeaderOf(int32_t number) const;  // number from 1; empty for none
};

// A line for the port's log, ending in a line break.
using PortLog = std::function<void(const std::string& line)>;

// The parts of the entry for a port in PDU mode or in text mode. A service that concatenates
// ignores enumerate and socket splitting (and logs so); a long text of it takes the next
// reference of its destination. Text mode carries no header: the parts are then numbered
// "k/n " as a splitting service numbers them, and the log says so.
OutgoingParts MakeOutgoingParts(const COutboxEntry& entry, bool pduMode, CNbsHeader& nbs,
                                const PortLog& log);

}  // namespace revovu
