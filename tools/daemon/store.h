// The daemon's own record of every message it took: the outbox (each message queued through
// the daemon, kept before the call returns, and its outcome) and the inbox (each message
// received, kept before the device may delete it). Every write is one committed transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace revovu::daemon {

// A message as PVMessageSend takes it.
struct Outgoing {
    int32_t id = 0;  // 1 or more; AddOutgoing gives one to those with less
    std::string service;
    std::string workstation;
    std::string destination;
    std::string originator;
    double sendTime = 0;  // OLE date; 0 for now
    int32_t options = 0;
    std::string text;
};

// What became of an outgoing message. "queued" until a final state is recorded: "sent",
// "failed" (the sent callback's status 2), "refused" (PVMessageSend's status in status),
// "deleted" (taken out of the outbox unsent).
struct Outcome {
    std::string state = "queued";
    int32_t status = 0;
    int32_t protocolResult = -1;
    int32_t parts = 0;
    int32_t tries = 0;
    int32_t duration = 0;
    double time = 0;  // OLE date of the last action
    std::string info;
};

struct Incoming {
    int64_t id = 0;
    std::string originator;
    std::string recipient;
    double timeStamp = 0;  // OLE date
    std::string text;
    std::string info;
    std::string port{};  // the port that took it, where its own number tells
};

// Where the daemon keeps what it took. Any thread may call.
class Store {
  public:
    virtual ~Store() = default;

    // Gives an identifier to each message without one and stores them all in one
    // transaction. False (nothing stored) when the database fails.
    virtual bool AddOutgoing(std::vector<Outgoing>& messages) = 0;
    // Records the outcome unless a final one is there already; false when the database fails.
    virtual bool RecordOutcome(int32_t id, const Outcome& outcome) = 0;
    virtual std::optional<Outcome> OutcomeOf(int32_t id) = 0;

    // Stored and committed: its identifier, or nothing when the database fails.
    virtual std::optional<int64_t> AddIncoming(const Incoming& message) = 0;
    virtual std::vector<Incoming> ListIncoming() = 0;
    virtual std::optional<Incoming> FetchIncoming(int64_t id) = 0;
    // True when it was there.
    virtual bool DeleteIncoming(int64_t id) = 0;
};

}  // namespace revovu::daemon
