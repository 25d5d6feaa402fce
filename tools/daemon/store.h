// The daemon's own record of every message it took: the outbox (each message queued through
// the daemon, kept before the call returns, and its outcome) and the inbox (each message
// received, kept before the device may delete it). One SQLite database in WAL mode, beside the
// registry; every write is one committed transaction. Any thread may call.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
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
};

class Store {
  public:
    // Opens or makes the database; throws std::runtime_error naming the cause.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The file the daemon keeps by default: daemon.db beside the registry database.
    static std::string DefaultPath();

    // Gives an identifier to each message without one and stores them all in one
    // transaction. False (nothing stored) when the database fails.
    bool AddOutgoing(std::vector<Outgoing>& messages);
    // Records the outcome unless a final one is there already; false when the database fails.
    bool RecordOutcome(int32_t id, const Outcome& outcome);
    std::optional<Outcome> OutcomeOf(int32_t id);
    // The messages without a final outcome, oldest first.
    std::vector<Outgoing> Unfinished();

    // Stored and committed: its identifier, or nothing when the database fails.
    std::optional<int64_t> AddIncoming(const Incoming& message);
    std::vector<Incoming> ListIncoming();
    std::optional<Incoming> FetchIncoming(int64_t id);
    // True when it was there.
    bool DeleteIncoming(int64_t id);

  private:
    void Execute(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    bool Commit();
    void Rollback();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    int64_t nextOutgoingId_ = 1;
};

}  // namespace revovu::daemon
