// The embedded store: one SQLite database in WAL mode, beside the registry, for a daemon that
// shares its messages with no other host.
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "store.h"

namespace revovu::daemon {

class SqliteStore : public Store {
  public:
    // Opens or makes the database; throws std::runtime_error naming the cause.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // The file the daemon keeps by default: daemon.db beside the registry database.
    static std::string DefaultPath();

    bool AddOutgoing(std::vector<Outgoing>& messages) override;
    bool RecordOutcome(int32_t id, const Outcome& outcome) override;
    std::optional<Outcome> OutcomeOf(int32_t id) override;
    // The messages without a final outcome, oldest first.
    std::vector<Outgoing> Unfinished();

    std::optional<int64_t> AddIncoming(const Incoming& message) override;
    std::vector<Incoming> ListIncoming() override;
    std::optional<Incoming> FetchIncoming(int64_t id) override;
    bool DeleteIncoming(int64_t id) override;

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
