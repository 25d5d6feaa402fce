/*
 * Keeps outgoing and received messages in PostgreSQL tables that several daemons can share. A
 * queued row is claimed for a limited lease, handed to the library, and closed by its outcome;
 * leases are renewed meanwhile, and claims that run out can be taken by another daemon. One
 * connection runs the statements and a second one only listens for notifications. When either is
 * lost, up_ falls, outcomes gather in kept_, and Reconnect writes them before it renews the
 * claims.
 */
#include "pg_store.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "bus_text.h"
#include "pg_schema.h"
#include "platform/host_text.h"
#include "platform/timing.h"

namespace revovu::daemon {
namespace {

// How long a claim stays this daemon's without a renewal: a daemon that dies leaves its claims
// to the others after at most this time. Renewed at a third of it.
const TimingConstant kStoreLease{"Store Lease", 30000};

// A null $5 makes to_timestamp null, so COALESCE falls through to the server's now().
constexpr const char* kInsert =
    "INSERT INTO revovu.outbox (service, workstation, destination, originator, send_at, "
    "options, text) VALUES ($1, $2, $3, $4, COALESCE(to_timestamp($5::double precision), "
    "now()), $6::integer, $7) RETURNING id";

// A message given an identifier takes the place of the row with it, unless that one is out
// being sent; the count of the others goes on after it.
constexpr const char* kInsertGiven =
    "INSERT INTO revovu.outbox (id, service, workstation, destination, originator, send_at, "
    "options, text) VALUES ($8::integer, $1, $2, $3, $4, "
    "COALESCE(to_timestamp($5::double precision), now()), $6::integer, $7) "
    "ON CONFLICT (id) DO UPDATE SET service = EXCLUDED.service, "
    "workstation = EXCLUDED.workstation, destination = EXCLUDED.destination, "
    "originator = EXCLUDED.originator, send_at = EXCLUDED.send_at, options = EXCLUDED.options, "
    "text = EXCLUDED.text, queued_at = now(), state = 'queued', claimed_by = NULL, "
    "lease_until = NULL, host = NULL, port = NULL, status = NULL, protocol_result = NULL, "
    "parts = NULL, tries = NULL, duration = NULL, action_time = NULL, info = NULL, "
    "finished_at = NULL WHERE revovu.outbox.state <> 'claimed' RETURNING id";
// The sequence only moves forward: at a last value of 10, a given 15 makes the next identifier 16,
// while a given 7 selects no row and leaves it alone. Both count as success.
constexpr const char* kCountAfterGiven =
    "SELECT setval(pg_get_serial_sequence('revovu.outbox', 'id'), $1::integer) "
    "FROM revovu.outbox_id_seq WHERE $1::integer >= last_value";

// The state filter lets the first outcome stand: a row already finished or deleted is left as it
// is, and the statement still succeeds with no row changed.
constexpr const char* kOutcome =
    "UPDATE revovu.outbox SET state = $2, status = $3::integer, protocol_result = $4::integer, "
    "parts = $5::integer, tries = $6::integer, duration = $7::integer, "
    "action_time = $8::double precision, info = $9, finished_at = now(), claimed_by = NULL, "
    "lease_until = NULL WHERE id = $1::integer AND state IN ('queued', 'claimed')";

// The services compare as the registry's key names do, ignoring letter case.
constexpr const char* kServed = "lower(service) IN (SELECT lower(s) FROM unnest($1::text[]) s)";

// The inner SELECT locks the due rows and skips those another daemon has locked, so daemons
// claiming at once neither wait for each other nor take the same row. Claims whose lease ran out
// join in only when $6 is true.
const std::string kClaim =
    "UPDATE revovu.outbox o SET state = 'claimed', claimed_by = $2, "
    "lease_until = now() + $3::integer * interval '1 millisecond', host = $4, port = $5 "
    "FROM (SELECT id FROM revovu.outbox WHERE (state = 'queued' OR (state = 'claimed' AND "
    "$6::boolean AND lease_until < now())) AND send_at <= now() AND " +
    std::string(kServed) +
    " ORDER BY send_at, id LIMIT $7::integer FOR UPDATE SKIP LOCKED) due WHERE o.id = due.id "
    "RETURNING o.id, o.service, o.workstation, o.destination, o.originator, o.options, o.text";

// Gives two waits in milliseconds: until the earliest queued send time and until the earliest
// lease of another daemon ends. Each is null when there is no such row and negative when the
// moment has passed. Rounding up, 1.2 to 2, keeps a timer from firing before the row is due.
const std::string kNext =
    "SELECT ceil(EXTRACT(EPOCH FROM (SELECT min(send_at) FROM revovu.outbox WHERE state = "
    "'queued' AND " +
    std::string(kServed) +
    ") - now()) * 1000)::bigint, ceil(EXTRACT(EPOCH FROM (SELECT min(lease_until) FROM "
    "revovu.outbox WHERE state = 'claimed' AND claimed_by <> $2 AND " +
    std::string(kServed) + ") - now()) * 1000)::bigint";

constexpr const char* kRenew =
    "UPDATE revovu.outbox SET lease_until = now() + $2::integer * interval '1 millisecond' "
    "WHERE claimed_by = $1 AND state = 'claimed'";
// Clearing the claim puts the rows back as if never taken, so another daemon can claim them at
// once instead of waiting for the lease to end.
constexpr const char* kRelease =
    "UPDATE revovu.outbox SET state = 'queued', claimed_by = NULL, lease_until = NULL, "
    "host = NULL, port = NULL WHERE claimed_by = $1 AND state = 'claimed'";

// IncomingAt reads these columns by position, so the two must change together.
constexpr const char* kIncomingColumns =
    "SELECT id, originator, recipient, time_stamp, text, info, port FROM revovu.inbox ";

std::string Number(int64_t value) {
    return std::to_string(value);
}

// The send time as the database takes it: nothing for "now".
std::optional<std::string> SendAt(double oleDate) {
    // A date that is zero, negative or not after the Unix epoch becomes null, which the insert
    // statements turn into now().
    const int64_t unix = oleDate > 0 ? UnixTime(oleDate) : 0;
    return unix > 0 ? std::optional<std::string>(Number(unix)) : std::nullopt;
}

// Reads row 0 unchecked, so the caller must first make sure that the result has a row.
std::optional<int64_t> OptionalNumber(const PGresult* r, int column) {
    if (PQgetisnull(r, 0, column)) {
        return std::nullopt;
    }
    return std::strtoll(PQgetvalue(r, 0, column), nullptr, 10);
}

// Text read back as the daemon holds it everywhere: in the host code page.
std::string Held(const PGresult* r, int row, int column) {
    return InternalToHost(Text(r, row, column));
}

Incoming IncomingAt(const PGresult* r, int row) {
    return {std::strtoll(PQgetvalue(r, row, 0), nullptr, 10),
            Held(r, row, 1),
            Held(r, row, 2),
            Double(r, row, 3),
            Held(r, row, 4),
            Held(r, row, 5),
            Held(r, row, 6)};
}

// The database holds UTF-8, as the bus does; the library's callbacks give text in the host
// code page.
std::string Stored(const std::string& host) {
    return BusText(host);
}

// The services as the database compares them.
std::string ServiceArray(const std::vector<std::string>& services) {
    std::vector<std::string> stored;
    for (const std::string& service : services) {
        stored.push_back(Stored(service));
    }
    return ArrayLiteral(stored);
}

std::string HostName() {
    char name[256] = {};
    // The last byte of the zeroed array is held back, so the name ends in a null even when it is
    // cut short.
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

// The claimer is host and process, such as alpha:812, so two daemons on one host keep their claims
// apart. The tables are migrated before anything listens or claims; ConnectAll then finds
// connection_ already up and opens just the listener. A failure at any of these steps throws, so a
// constructed store has been connected once.
PgStore::PgStore(const std::string& conninfo)
    : connection_(conninfo),
      listener_(conninfo),
      host_(HostName()),
      claimer_(host_ + ":" + std::to_string(getpid())) {
    std::lock_guard lock(mutex_);
    std::string why;
    if (!connection_.Connect()) {
        throw std::runtime_error("cannot connect to the PostgreSQL store: " + connection_.error());
    }
    if (!MigrateSchema(connection_, why)) {
        throw std::runtime_error("the PostgreSQL store: " + why);
    }
    if (!ConnectAll()) {
        throw std::runtime_error("cannot listen on the PostgreSQL store: " + error_);
    }
    shown_ = connection_.Shown();
}

std::chrono::milliseconds PgStore::lease() {
    return kStoreLease.Duration();
}

// Needs mutex_ held. The store counts as up only when both connections work, since without the
// listener newly queued rows would go unannounced.
bool PgStore::ConnectAll() {
    if (!(connection_.connected() || connection_.Connect())) {
        error_ = connection_.error();
        return false;
    }
    if (!listener_.Connect() || !listener_.Execute("LISTEN revovu_outbox")) {
        error_ = listener_.error();
        listener_.Close();
        return false;
    }
    // After an outage, leases may have run out in the database although their daemons are alive.
    // Waiting one full lease from here gives those daemons time to reconnect and renew before
    // Claim takes expired rows.
    othersExpiredFrom_ = std::chrono::steady_clock::now() + kStoreLease.Duration();
    up_ = true;
    return true;
}

// Needs mutex_ held. A statement the server merely refused leaves the store up; only a failure
// that also lost the connection takes it down and records the reason.
void PgStore::Check(bool succeeded) {
    if (!succeeded && !connection_.connected()) {
        error_ = connection_.error();
        up_ = false;
    }
}

bool PgStore::AddOutgoing(std::vector<Outgoing>& messages) {
    std::lock_guard lock(mutex_);
    if (!up_) {
        return false;
    }
    // Declared after the lock, so on an early return its ROLLBACK runs while the mutex is still
    // held.
    PgTransaction transaction(connection_);
    std::vector<int32_t> ids;
    bool stored = transaction.begun();
    for (const Outgoing& m : messages) {
        if (!stored) {
            break;
        }
        PgParams params = {m.service,          m.workstation,     m.destination, m.originator,
                           SendAt(m.sendTime), Number(m.options), m.text};
        // Only kInsertGiven has an $8; the server would refuse the extra value for kInsert.
        if (m.id >= 1) {
            params.push_back(Number(m.id));
        }
        PgResult r = connection_.Run(m.id >= 1 ? kInsertGiven : kInsert, params);
        // No row comes back when the given identifier belongs to a claimed row, and that fails the
        // whole batch.
        stored = r && PQntuples(r.get()) == 1 &&
                 (m.id < 1 || connection_.Execute(kCountAfterGiven, {Number(m.id)}));
        if (stored) {
            ids.push_back(Int(r.get(), 0, 0));
        }
    }
    stored = stored && transaction.Commit();
    Check(stored);
    if (!stored) {
        return false;
    }
    // Identifiers are handed out only after the commit, so a failed batch leaves the caller's
    // messages unchanged.
    for (size_t i = 0; i < messages.size(); ++i) {
        messages[i].id = ids[i];
    }
    return true;
}

// Needs mutex_ held. While the store is down it sends nothing and returns false, which makes
// RecordOutcome keep the outcome.
bool PgStore::WriteOutcome(int32_t id, const Outcome& o) {
    const bool written =
        up_ &&
        connection_.Execute(kOutcome, {Number(id), o.state, Number(o.status),
                                       Number(o.protocolResult), Number(o.parts), Number(o.tries),
                                       Number(o.duration), std::to_string(o.time), Stored(o.info)});
    Check(written);
    return written;
}

bool PgStore::RecordOutcome(int32_t id, const Outcome& outcome) {
    std::lock_guard lock(mutex_);
    // The library is done with the message whether or not the write works, so it stops counting as
    // in flight before the write is tried.
    inFlight_.erase(id);
    outcomes_ += 1;
    if (WriteOutcome(id, outcome)) {
        return true;
    }
    // Kept in memory until Reconnect or ReleaseClaims writes it; false tells the caller that it is
    // not in the database yet.
    kept_.emplace_back(id, outcome);
    return false;
}

std::optional<Outcome> PgStore::OutcomeOf(int32_t id) {
    std::lock_guard lock(mutex_);
    // A claimed row is reported as queued, so a claim does not show to the caller, and the
    // COALESCE defaults stand in until an outcome exists. An unknown identifier and a failed query
    // both give nothing.
    PgResult r = connection_.Run(
        "SELECT CASE state WHEN 'claimed' THEN 'queued' ELSE state END, COALESCE(status, 0), "
        "COALESCE(protocol_result, -1), COALESCE(parts, 0), COALESCE(tries, 0), "
        "COALESCE(duration, 0), COALESCE(action_time, 0), COALESCE(info, '') "
        "FROM revovu.outbox WHERE id = $1::integer",
        {Number(id)});
    Check(r != nullptr);
    if (!r || PQntuples(r.get()) != 1) {
        return std::nullopt;
    }
    const PGresult* p = r.get();
    return Outcome{Text(p, 0, 0), Int(p, 0, 1), Int(p, 0, 2),    Int(p, 0, 3),
                   Int(p, 0, 4),  Int(p, 0, 5), Double(p, 0, 6), Held(p, 0, 7)};
}

std::optional<int64_t> PgStore::AddIncoming(const Incoming& m) {
    std::lock_guard lock(mutex_);
    // Run outside a transaction, the INSERT commits by itself, so a returned identifier means the
    // message is stored. The library's callback relies on that when it lets the device delete its
    // copy.
    PgResult r = up_ ? connection_.Run(
                           "INSERT INTO revovu.inbox (host, port, originator, recipient, "
                           "time_stamp, text, info) VALUES ($1, $2, $3, $4, $5::double "
                           "precision, $6, $7) RETURNING id",
                           {host_, Stored(m.port), Stored(m.originator), Stored(m.recipient),
                            std::to_string(m.timeStamp), Stored(m.text), Stored(m.info)})
                     : nullptr;
    Check(r != nullptr);
    if (!r || PQntuples(r.get()) != 1) {
        return std::nullopt;
    }
    return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
}

std::vector<Incoming> PgStore::ListIncoming() {
    std::lock_guard lock(mutex_);
    // The reads do not look at up_, so they still work when only the listener was lost; a failed
    // query gives an empty list, the same as an empty inbox.
    PgResult r = connection_.Run((std::string(kIncomingColumns) + "ORDER BY id").c_str());
    Check(r != nullptr);
    std::vector<Incoming> messages;
    for (int row = 0; r && row < PQntuples(r.get()); ++row) {
        messages.push_back(IncomingAt(r.get(), row));
    }
    return messages;
}

std::optional<Incoming> PgStore::FetchIncoming(int64_t id) {
    std::lock_guard lock(mutex_);
    PgResult r = connection_.Run((std::string(kIncomingColumns) + "WHERE id = $1::bigint").c_str(),
                                 {Number(id)});
    Check(r != nullptr);
    if (!r || PQntuples(r.get()) != 1) {
        return std::nullopt;
    }
    return IncomingAt(r.get(), 0);
}

bool PgStore::DeleteIncoming(int64_t id) {
    std::lock_guard lock(mutex_);
    PgResult r = connection_.Run("DELETE FROM revovu.inbox WHERE id = $1::bigint", {Number(id)});
    Check(r != nullptr);
    // PQcmdTuples gives the number of deleted rows as text, so an unknown identifier yields "0"
    // and false.
    return r && std::string(PQcmdTuples(r.get())) == "1";
}

// Returns how many rows were marked, or -1 when the statement could not run. Claimed rows are left
// alone because the library may already be sending them, and marked rows stay in the table.
int32_t PgStore::DeleteWaiting(int32_t id, const std::string& workstation) {
    std::lock_guard lock(mutex_);
    PgResult r = up_ ? connection_.Run(
                           "UPDATE revovu.outbox SET state = 'deleted', finished_at = now() "
                           "WHERE state = 'queued' AND ($1::integer = -1 OR id = $1::integer) "
                           "AND ($2 = '' OR workstation = $2)",
                           {Number(id), workstation})
                     : nullptr;
    Check(r != nullptr);
    return r ? static_cast<int32_t>(std::strtol(PQcmdTuples(r.get()), nullptr, 10)) : -1;
}

std::vector<Outgoing> PgStore::Claim(const std::string& port,
                                     const std::vector<std::string>& services, int limit) {
    std::lock_guard lock(mutex_);
    std::vector<Outgoing> claimed;
    if (!up_ || limit < 1 || services.empty()) {
        return claimed;
    }
    // Until a full lease has passed since the last connect, only queued rows are taken.
    const bool takeExpired = std::chrono::steady_clock::now() >= othersExpiredFrom_;
    PgResult r = connection_.Run(kClaim.c_str(),
                                 {ServiceArray(services), claimer_, Number(kStoreLease.Ms()), host_,
                                  Stored(port), takeExpired ? "true" : "false", Number(limit)});
    Check(r != nullptr);
    for (int row = 0; r && row < PQntuples(r.get()); ++row) {
        const PGresult* p = r.get();
        // Handed to the library, which takes host text.
        claimed.push_back({Int(p, row, 0), Held(p, row, 1), Held(p, row, 2), Held(p, row, 3),
                           Held(p, row, 4), 0, Int(p, row, 5), Held(p, row, 6)});
        // Remembered under the port as the caller spelled it, which is the form InFlight compares
        // with.
        inFlight_[claimed.back().id] = port;
    }
    // UPDATE ... RETURNING promises no order. The ORDER BY inside the statement only picks which
    // rows fit the limit; this sort sets the order in which they are handed on.
    std::sort(claimed.begin(), claimed.end(),
              [](const Outgoing& a, const Outgoing& b) { return a.id < b.id; });
    return claimed;
}

int PgStore::InFlight(const std::string& port) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(inFlight_.begin(), inFlight_.end(),
                                          [&](const auto& claim) { return claim.second == port; }));
}

bool PgStore::HoldsClaims() {
    std::lock_guard lock(mutex_);
    return !inFlight_.empty();
}

bool PgStore::RenewLeases() {
    std::lock_guard lock(mutex_);
    // One statement extends all of this daemon's claims, and having none still counts as success.
    const bool renewed = up_ && connection_.Execute(kRenew, {claimer_, Number(kStoreLease.Ms())});
    Check(renewed);
    return renewed;
}

NextDue PgStore::Next(const std::vector<std::string>& services) {
    std::lock_guard lock(mutex_);
    NextDue next;
    if (!up_ || services.empty()) {
        return next;
    }
    PgResult r = connection_.Run(kNext.c_str(), {ServiceArray(services), claimer_});
    Check(r != nullptr);
    if (r && PQntuples(r.get()) == 1) {
        next.queuedMs = OptionalNumber(r.get(), 0);
        next.leaseMs = OptionalNumber(r.get(), 1);
        const auto untilOthersExpired = std::chrono::duration_cast<std::chrono::milliseconds>(
                                            othersExpiredFrom_ - std::chrono::steady_clock::now())
                                            .count();
        if (next.leaseMs) {
            // Another daemon's claim cannot be taken before othersExpiredFrom_, so waking sooner
            // would be useless: a lease ending in 2000 ms with 12000 ms of waiting left gives
            // 12000.
            next.leaseMs = std::max<int64_t>(*next.leaseMs, untilOthersExpired);
        }
    }
    return next;
}

void PgStore::ReleaseClaims() {
    std::lock_guard lock(mutex_);
    WriteKept();
    // If an outcome is still unwritten, nothing is released: its row is still marked claimed, and
    // requeuing it could send a finished message a second time.
    if (up_ && kept_.empty()) {
        Check(connection_.Execute(kRelease, {claimer_}));
    }
}

// Needs mutex_ held. Works from the oldest outcome on, drops each only once it is written, and
// stops at the first failure so the rest wait for the next try.
size_t PgStore::WriteKept() {
    size_t written = 0;
    while (!kept_.empty() && WriteOutcome(kept_.front().first, kept_.front().second)) {
        kept_.erase(kept_.begin());
        ++written;
    }
    return written;
}

bool PgStore::Reconnect(size_t& written) {
    std::lock_guard lock(mutex_);
    // Closed even if it still looks connected, so that ConnectAll opens a fresh connection instead
    // of reusing this one.
    connection_.Close();
    if (!ConnectAll()) {
        return false;
    }
    // Outcomes go first: they end the claims of finished messages, so the renewal after them
    // touches only rows still claimed. The count is set only once both connections are back.
    written = WriteKept();
    Check(connection_.Execute(kRenew, {claimer_, Number(kStoreLease.Ms())}));
    // Either write may have lost the connection again, in which case Check has already cleared
    // up_.
    return up_;
}

std::string PgStore::error() {
    std::lock_guard lock(mutex_);
    return error_;
}

int PgStore::ListenSocket() const {
    // A descriptor of -1 is ignored by poll, so a store that is down causes no wake-ups through
    // it.
    return up_ ? listener_.socket() : -1;
}

bool PgStore::TakeNotifications() {
    PGconn* conn = listener_.raw();
    // PQnotifies reports only what has already been read, so the input must be consumed first. A
    // lost connection also returns true, with up_ cleared and the reason in error_.
    if (conn == nullptr || PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK) {
        std::lock_guard lock(mutex_);
        error_ = "the server closed the connection";
        up_ = false;
        return true;
    }
    bool queued = false;
    // Several notifications fold into one answer, since a single look at the outbox covers them
    // all; libpq leaves freeing each one to the caller.
    while (PGnotify* n = PQnotifies(conn)) {
        queued = true;
        PQfreemem(n);
    }
    return queued;
}

}  // namespace revovu::daemon
