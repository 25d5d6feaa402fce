// The store several daemons share: the outbox and the inbox in PostgreSQL (schema "revovu",
// see pg_schema.cpp). Any client queues a message by inserting a row into revovu.outbox; a
// trigger NOTIFYs "revovu_outbox", which every daemon LISTENs to. A daemon claims due rows of
// the services its ports serve (FOR UPDATE SKIP LOCKED) under a lease it renews while they are
// its, and writes the outcome back from the sent callback. When the database goes away the
// store is down: no claims; an outcome that cannot be written is kept and written once the
// connection is back.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pg_connection.h"
#include "store.h"

namespace revovu::daemon {

// When the next claim pass is due, as far as the database knows.
struct NextDue {
    std::optional<int64_t> queuedMs;  // the earliest waiting message's send time
    std::optional<int64_t> leaseMs;   // the earliest end of another daemon's lease
};

class PgStore : public Store {
  public:
    // Connects, makes or migrates the schema and listens; throws std::runtime_error with the
    // reason (never the connection string). The machine's name goes into the rows this
    // daemon writes.
    explicit PgStore(const std::string& conninfo);
    ~PgStore() override = default;

    bool AddOutgoing(std::vector<Outgoing>& messages) override;
    // Written, or kept for later while the database is away (false then).
    bool RecordOutcome(int32_t id, const Outcome& outcome) override;
    std::optional<Outcome> OutcomeOf(int32_t id) override;
    std::optional<int64_t> AddIncoming(const Incoming& message) override;
    std::vector<Incoming> ListIncoming() override;
    std::optional<Incoming> FetchIncoming(int64_t id) override;
    bool DeleteIncoming(int64_t id) override;

    // Takes waiting rows that no daemon holds out of the outbox, as the library's delete does
    // with its entries: the identifier or -1 for any, the workstation or "" for any. Their
    // number, -1 when the database failed.
    int32_t DeleteWaiting(int32_t id, const std::string& workstation);

    // The main loop's side. Claims up to limit due messages of these services ("" for the
    // default service) for the port; they count as in flight on it until their outcome.
    std::vector<Outgoing> Claim(const std::string& port, const std::vector<std::string>& services,
                                int limit);
    int InFlight(const std::string& port);
    bool HoldsClaims();
    // Moves the lease of every claim of this daemon on; false when the database failed.
    bool RenewLeases();
    NextDue Next(const std::vector<std::string>& services);
    // Gives back the claims not sent yet (at a clean stop), once the kept outcomes are written.
    void ReleaseClaims();
    // Counts each outcome recorded: a claim pass may follow.
    uint64_t outcomes() const { return outcomes_; }

    static std::chrono::milliseconds lease();
    bool up() const { return up_; }
    // Connects again; true when up, with the kept outcomes written (their number in written).
    bool Reconnect(size_t& written);
    std::string error();
    // The LISTEN connection's socket, -1 while down.
    int ListenSocket() const;
    // Reads what arrived on it; true when a message was queued (or the connection failed, so
    // the caller looks at up()).
    bool TakeNotifications();
    const std::string& shown() const { return shown_; }

  private:
    bool ConnectAll();
    // Writes the outcome; under mutex_.
    bool WriteOutcome(int32_t id, const Outcome& outcome);
    size_t WriteKept();
    // Marks the store down when the statement failed because the connection did.
    void Check(bool succeeded);

    std::mutex mutex_;
    PgConnection connection_;  // statements, any thread (under mutex_)
    PgConnection listener_;    // LISTEN, the main loop's thread
    std::string host_;
    std::string claimer_;  // this daemon among all: host and process
    std::string shown_;
    std::string error_;
    std::map<int32_t, std::string> inFlight_;  // claimed identifier and its port
    std::vector<std::pair<int32_t, Outcome>> kept_;
    std::atomic<bool> up_{false};
    std::atomic<uint64_t> outcomes_{0};
    // After a reconnect, the claims of others whose lease ran out during the outage stay
    // theirs for one more lease, so that a daemon that lived through it writes its outcomes
    // before another sends the same message.
    std::chrono::steady_clock::time_point othersExpiredFrom_{};
};

}  // namespace revovu::daemon
