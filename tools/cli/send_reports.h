// revovu send --report: the delivery reports of the parts of the one message this process
// sent, collected as the library hands them over (in any order, before or after the outcome),
// and what they say once every part has its final one.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host_session.h"
#include "json_style.h"

namespace revovu::cli {

class PartReports {
  public:
    // In the report callback: true when the report is one of this process's (then it is
    // taken); the last one of a part counts, a final one over a temporary one.
    bool Take(const DeliveryNote& note);
    // Every part of the message has its final report.
    bool Complete(int32_t id, int32_t parts) const;
    // Every part was delivered.
    bool AllDelivered(int32_t id, int32_t parts) const;
    // "part 1/2: delivered (status 0) at 2026-12-25 12:30:00", one line a part, with the parts
    // still waiting named.
    void Print(int32_t id, int32_t parts) const;
    json_style::json AsJson(int32_t id, int32_t parts) const;

  private:
    const DeliveryNote* Final(int32_t id, int32_t part) const;

    std::map<std::pair<int32_t, int32_t>, DeliveryNote> notes_;  // (id, part)
};

}  // namespace revovu::cli
