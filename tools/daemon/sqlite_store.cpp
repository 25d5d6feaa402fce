/*
 * Keeps the outbox and the inbox in one SQLite file, over a single connection that mutex_
 * serializes. The constructor creates the file and tables and works out the next outgoing
 * identifier; AddOutgoing then stores whole batches, RecordOutcome closes a queued row, and
 * Unfinished lists the rows still queued. Received messages stay in the inbox until DeleteIncoming
 * removes them. After construction, database failures come back as false, nullopt or a shorter
 * list, not as exceptions.
 */
#include "sqlite_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/registry_location.h"
#include "platform/timing.h"

namespace revovu::daemon {
namespace {

// How long a write waits for another connection's transaction before it fails.
const TimingConstant kStoreBusyTimeout{"Store Busy Timeout", 5000};
// Runs at every start and leaves existing tables as they are. The outbox gets its identifiers from
// AddOutgoing, while AUTOINCREMENT keeps the inbox from giving a deleted message's identifier to a
// later one. The partial index holds just the queued rows, in the order Unfinished reads them.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS outbox (
    id INTEGER PRIMARY KEY,
    service TEXT NOT NULL, workstation TEXT NOT NULL, destination TEXT NOT NULL,
    originator TEXT NOT NULL, send_time REAL NOT NULL, options INTEGER NOT NULL,
    text TEXT NOT NULL, queued_at INTEGER NOT NULL,
    state TEXT NOT NULL DEFAULT 'queued', status INTEGER, protocol_result INTEGER,
    parts INTEGER, tries INTEGER, duration INTEGER, action_time REAL, info TEXT,
    finished_at INTEGER);
CREATE INDEX IF NOT EXISTS outbox_unfinished ON outbox (id) WHERE state = 'queued';
CREATE TABLE IF NOT EXISTS inbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    originator TEXT NOT NULL, recipient TEXT NOT NULL, time_stamp REAL NOT NULL,
    text TEXT NOT NULL, info TEXT NOT NULL, received_at INTEGER NOT NULL);
)";

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call. Parameters
// count from 1, the columns read below from 0.
void Bind(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// NULL becomes an empty string. The length is asked for after the text, so that it is the length
// of the UTF-8 form.
std::string Column(sqlite3_stmt* s, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    return text != nullptr ? std::string(text, sqlite3_column_bytes(s, index)) : std::string();
}

// The identifier handed out after id. As the library's outbox counter, it wraps to 1 before
// the largest one, so every identifier fits the 32 bits of the bus and the library.
int64_t IdentifierAfter(int64_t id) {
    // 2147483645 is followed by 2147483646, and that by 1, since 2147483647 is never handed out
    // here.
    return id + 1 >= std::numeric_limits<int32_t>::max() ? 1 : id + 1;
}

// Relies on the column order id, originator, recipient, time_stamp, text, info, which the inbox
// queries must keep.
Incoming IncomingAt(sqlite3_stmt* s) {
    return {sqlite3_column_int64(s, 0),  Column(s, 1), Column(s, 2),
            sqlite3_column_double(s, 3), Column(s, 4), Column(s, 5)};
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
    // Message texts are nobody else's business: the file is the owner's alone, as the
    // registry is.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot open the store " + path + ": " + strerror(errno));
    }
    // Closed before SQLite opens the file: closing any descriptor of a file drops the process's
    // POSIX locks on it, and SQLite depends on those.
    close(fd);
    // NOMUTEX turns off SQLite's own locking of the connection, so every method that uses db_
    // after construction must hold mutex_.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; closing null does nothing.
        const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the store " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, static_cast<int>(kStoreBusyTimeout.Ms()));
    // The destructor does not run when a constructor throws, so the handler closes the connection
    // itself. The statement is finalized by then, as leaving the block destroys it; sqlite3_close
    // refuses while one is open.
    try {
        // FULL: a message acknowledged on the bus survives a power cut as well as a crash.
        Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        Execute(kSchema);
        // An empty outbox gives 0 and so a first identifier of 1; a highest one of 41 gives 42.
        // The bound leaves out a row stored under the largest identifier, which would otherwise
        // start the count at 1.
        Statement s(Prepare("SELECT COALESCE(MAX(id), 0) FROM outbox WHERE id < 2147483647"));
        if (s && sqlite3_step(s.get()) == SQLITE_ROW) {
            nextOutgoingId_ = IdentifierAfter(sqlite3_column_int64(s.get(), 0));
        }
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

// Beside the registry's database; empty when that has no path.
std::string SqliteStore::DefaultPath() {
    const std::string registry = reg::DatabaseLocation().path;
    return registry.empty() ? std::string() : reg::DirectoryOf(registry) + "/daemon.db";
}

void SqliteStore::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before it is freed; freeing null is allowed.
        const std::string why = error != nullptr ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw std::runtime_error("the store failed: " + why);
    }
}

// The caller owns the result and wraps it in Statement at once, which also accepts null.
sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    return statement;  // null when the database fails
}

bool SqliteStore::Commit() {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    Rollback();
    return false;
}

void SqliteStore::Rollback() {
    // The result is ignored: SQLite has already rolled back after some errors, and then this
    // merely reports that no transaction is active.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Stores all the messages or none; on failure the caller's identifiers and the counter are
// unchanged.
bool SqliteStore::AddOutgoing(std::vector<Outgoing>& messages) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // halfway through the batch.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    // A message given an identifier already stored takes its place, as it does in the outbox.
    Statement s(
        Prepare("INSERT OR REPLACE INTO outbox (id, service, workstation, destination, originator, "
                "send_time, options, text, queued_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!s) {
        Rollback();
        return false;
    }
    int64_t next = nextOutgoingId_;
    std::vector<int32_t> ids;
    for (const Outgoing& m : messages) {
        // An identifier below 1 asks for a new one, and a given one can only move the counter
        // forward. With next at 10, the identifiers 0, 50, 0 become 10, 50, 51 and leave next at
        // 52; a given 5 would leave it at 10.
        const int64_t id = m.id >= 1 ? m.id : next;
        next = m.id >= 1 ? std::max(next, IdentifierAfter(id)) : IdentifierAfter(id);
        ids.push_back(static_cast<int32_t>(id));
        sqlite3_bind_int64(s.get(), 1, id);
        Bind(s.get(), 2, m.service);
        Bind(s.get(), 3, m.workstation);
        Bind(s.get(), 4, m.destination);
        Bind(s.get(), 5, m.originator);
        sqlite3_bind_double(s.get(), 6, m.sendTime);
        sqlite3_bind_int(s.get(), 7, m.options);
        Bind(s.get(), 8, m.text);
        sqlite3_bind_int64(s.get(), 9, time(nullptr));
        if (sqlite3_step(s.get()) != SQLITE_DONE) {
            Rollback();
            return false;
        }
        // A statement must be reset before it can be bound and run again for the next message.
        sqlite3_reset(s.get());
    }
    if (!Commit()) {
        return false;
    }
    // Identifiers are handed out only once they are stored.
    for (size_t i = 0; i < messages.size(); ++i) {
        messages[i].id = ids[i];
    }
    nextOutgoingId_ = next;
    return true;
}

// The first outcome stays: a row no longer queued is not touched. True means that the statement
// ran, even if it matched no row.
bool SqliteStore::RecordOutcome(int32_t id, const Outcome& o) {
    std::lock_guard lock(mutex_);
    Statement s(Prepare(
        "UPDATE outbox SET state = ?, status = ?, protocol_result = ?, parts = ?, tries = ?, "
        "duration = ?, action_time = ?, info = ?, finished_at = ? "
        "WHERE id = ? AND state = 'queued'"));
    if (!s) {
        return false;
    }
    Bind(s.get(), 1, o.state);
    sqlite3_bind_int(s.get(), 2, o.status);
    sqlite3_bind_int(s.get(), 3, o.protocolResult);
    sqlite3_bind_int(s.get(), 4, o.parts);
    sqlite3_bind_int(s.get(), 5, o.tries);
    sqlite3_bind_int(s.get(), 6, o.duration);
    sqlite3_bind_double(s.get(), 7, o.time);
    Bind(s.get(), 8, o.info);
    sqlite3_bind_int64(s.get(), 9, time(nullptr));
    sqlite3_bind_int(s.get(), 10, id);
    return sqlite3_step(s.get()) == SQLITE_DONE;
}

std::optional<Outcome> SqliteStore::OutcomeOf(int32_t id) {
    std::lock_guard lock(mutex_);
    // A message still queued has NULL in these columns and reads as zeros and empty text, with -1
    // as its protocol result.
    Statement s(Prepare(
        "SELECT state, COALESCE(status, 0), COALESCE(protocol_result, -1), COALESCE(parts, 0), "
        "COALESCE(tries, 0), COALESCE(duration, 0), COALESCE(action_time, 0), "
        "COALESCE(info, '') FROM outbox WHERE id = ?"));
    if (!s) {
        return std::nullopt;
    }
    sqlite3_bind_int(s.get(), 1, id);
    if (sqlite3_step(s.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return Outcome{Column(s.get(), 0),
                   sqlite3_column_int(s.get(), 1),
                   sqlite3_column_int(s.get(), 2),
                   sqlite3_column_int(s.get(), 3),
                   sqlite3_column_int(s.get(), 4),
                   sqlite3_column_int(s.get(), 5),
                   sqlite3_column_double(s.get(), 6),
                   Column(s.get(), 7)};
}

std::vector<Outgoing> SqliteStore::Unfinished() {
    std::lock_guard lock(mutex_);
    Statement s(Prepare(
        "SELECT id, service, workstation, destination, originator, send_time, options, text "
        "FROM outbox WHERE state = 'queued' ORDER BY id"));
    std::vector<Outgoing> messages;
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        messages.push_back({sqlite3_column_int(s.get(), 0), Column(s.get(), 1), Column(s.get(), 2),
                            Column(s.get(), 3), Column(s.get(), 4),
                            sqlite3_column_double(s.get(), 5), sqlite3_column_int(s.get(), 6),
                            Column(s.get(), 7)});
    }
    return messages;
}

std::optional<int64_t> SqliteStore::AddIncoming(const Incoming& m) {
    std::lock_guard lock(mutex_);
    Statement s(
        Prepare("INSERT INTO inbox (originator, recipient, time_stamp, text, info, received_at) "
                "VALUES (?, ?, ?, ?, ?, ?)"));
    if (!s) {
        return std::nullopt;
    }
    Bind(s.get(), 1, m.originator);
    Bind(s.get(), 2, m.recipient);
    sqlite3_bind_double(s.get(), 3, m.timeStamp);
    Bind(s.get(), 4, m.text);
    Bind(s.get(), 5, m.info);
    sqlite3_bind_int64(s.get(), 6, time(nullptr));
    if (sqlite3_step(s.get()) != SQLITE_DONE) {
        return std::nullopt;
    }
    // The lock is still held, so no other insert on this connection can have changed the last
    // row's identifier.
    return sqlite3_last_insert_rowid(db_);
}

std::vector<Incoming> SqliteStore::ListIncoming() {
    std::lock_guard lock(mutex_);
    Statement s(
        Prepare("SELECT id, originator, recipient, time_stamp, text, info FROM inbox ORDER BY id"));
    std::vector<Incoming> messages;
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        messages.push_back(IncomingAt(s.get()));
    }
    return messages;
}

std::optional<Incoming> SqliteStore::FetchIncoming(int64_t id) {
    std::lock_guard lock(mutex_);
    Statement s(Prepare(
        "SELECT id, originator, recipient, time_stamp, text, info FROM inbox WHERE id = ?"));
    if (!s) {
        return std::nullopt;
    }
    sqlite3_bind_int64(s.get(), 1, id);
    if (sqlite3_step(s.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return IncomingAt(s.get());
}

bool SqliteStore::DeleteIncoming(int64_t id) {
    std::lock_guard lock(mutex_);
    Statement s(Prepare("DELETE FROM inbox WHERE id = ?"));
    if (!s) {
        return false;
    }
    sqlite3_bind_int64(s.get(), 1, id);
    // Deleting an identifier that is not there also ends in SQLITE_DONE, so the count of changed
    // rows decides. It is valid only after the step, hence the order.
    return sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

}  // namespace revovu::daemon
