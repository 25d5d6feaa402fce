#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/registry_store_legacy.h"

namespace revovu::reg {
namespace {

// Long enough for another process's burst of writes; short enough that a wedged one is
// reported rather than waited for for ever.
constexpr int kBusyTimeoutMs = 8000;

// Names and paths are UTF-8 (Windows-1252 in the first layout, see registry_store_legacy.h),
// kept as blobs and compared byte for byte. Each root is a row with the empty path; every other key
// knows its parent (for listing and the subkey check) and its whole folded path (for finding it in
// one look-up).
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY,
  root INTEGER NOT NULL,
  parent INTEGER REFERENCES keys(id),
  name BLOB NOT NULL,
  path BLOB NOT NULL,
  UNIQUE(root, path));
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, path);
CREATE TABLE IF NOT EXISTS vals(
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name BLOB NOT NULL,
  fold BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, fold)) WITHOUT ROWID;
INSERT OR IGNORE INTO keys(root, parent, name, path) VALUES (0, NULL, X'', X''), (1, NULL, X'', X'');
)sql";

constexpr const char* kStatementSql[] = {
    "SELECT id FROM keys WHERE root = ?1 AND path = ?2",
    "INSERT INTO keys(root, parent, name, path) VALUES (?1, ?2, ?3, ?4)",
    "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY path",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY fold",
    ("INSERT INTO vals(key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
     "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data"),
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1 AND parent IS NOT NULL",
};

// The transaction running on this thread, so a nested one fails instead of deadlocking.
thread_local const Store* activeStore = nullptr;

// Makes the file first so that it, and the -wal and -shm files SQLite copies the mode to,
// are private to the owner whatever the umask.
bool CreatePrivateFile(const std::string& path, std::string& error) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return true;
        }
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0;
    if (!ok) {
        error = "cannot set the mode of " + path + ": " + std::strerror(errno);
    }
    close(fd);
    return ok;
}

// Readers without write access need the -wal and -shm files, so they are kept and given the
// database's mode, also after the owner changed it. Files of another owner are left as they are.
void ShareModeWithSideFiles(const std::string& path) {
    struct stat database {};
    if (stat(path.c_str(), &database) != 0) {
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        chmod((path + suffix).c_str(), database.st_mode & 0666);
    }
}

// A database not there yet, where it can be made later: the per-user one, whose directory
// is made too, or one in a directory that exists.
bool IsMissing(const Location& location) {
    struct stat info {};
    if (stat(location.path.c_str(), &info) == 0 || errno != ENOENT) {
        return false;
    }
    return location.createDirectory ||
           (stat(DirectoryOf(location.path).c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

}  // namespace

// A prepared statement in use; reset on leaving the scope so it can serve the next caller.
class Store::Statement {
  public:
    Statement(Store& store, sqlite3_stmt* statement) : store_(store), statement_(statement) {}
    ~Statement() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, int64_t number) {
        Check(sqlite3_bind_int64(statement_, index, number));
        return *this;
    }
    Statement& Bind(int index, std::string_view bytes) {
        // A null pointer would bind NULL, not an empty blob.
        Check(sqlite3_bind_blob(statement_, index, bytes.empty() ? "" : bytes.data(),
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True for a row; false at the end or on failure (which dooms the transaction).
    bool Row() {
        int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) {
            return true;
        }
        Check(result);
        return false;
    }
    // Runs a statement that gives no rows; false on failure.
    bool Done() {
        int result = sqlite3_step(statement_);
        Check(result);
        return result == SQLITE_DONE;
    }
    int64_t Number(int column) { return sqlite3_column_int64(statement_, column); }
    std::string Bytes(int column) {
        const void* data = sqlite3_column_blob(statement_, column);
        int size = sqlite3_column_bytes(statement_, column);
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }

  private:
    void Check(int result) {
        if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
            store_.NoteFailure();
        }
    }
    Store& store_;
    sqlite3_stmt* statement_;
};

Store::Store(sqlite3* db) : db_(db), owner_(getpid()) {}

Store::~Store() {
    for (sqlite3_stmt* statement : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

std::shared_ptr<Store> Store::Open(const Location& location, std::string& error) {
    if (IsMissing(location)) {
        return OpenEmpty(location, error);
    }
    if (!PrepareDirectory(location, error)) {
        return nullptr;
    }
    return OpenFile(location.path, error);
}

std::shared_ptr<Store> Store::OpenFile(const std::string& path, std::string& error) {
    // A database this user may only read is opened read-only, and nothing is created.
    bool mayOnlyRead = faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
                       faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
    if (!mayOnlyRead && !CreatePrivateFile(path, error)) {
        return nullptr;
    }
    sqlite3* db = nullptr;
    int access = mayOnlyRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int result = sqlite3_open_v2(path.c_str(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
    std::shared_ptr<Store> store(new Store(db));  // owns db even when the open failed
    store->path_ = path;
    if (result != SQLITE_OK) {
        error = "cannot open " + path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    store->readOnly_ = sqlite3_db_readonly(db, "main") != 0;
    if (!store->Prepare(error)) {
        error = "cannot use " + path + ": " + error;
        if (store->readOnly_) {
            error +=
                " (without write access it is read through its -wal and -shm files, which "
                "must be there and readable: the owner's next use of the registry leaves "
                "them so)";
        }
        return nullptr;
    }
    if (!store->readOnly_) {
        ShareModeWithSideFiles(path);
    }
    return store;
}

// An empty registry in memory, with the tables and roots a new database gets.
std::shared_ptr<Store> Store::OpenEmpty(const Location& location, std::string& error) {
    sqlite3* db = nullptr;
    int result =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::shared_ptr<Store> store(new Store(db));
    store->path_ = location.path;
    if (result != SQLITE_OK || !store->Prepare(error)) {
        error = "cannot make an empty registry: " + std::string(sqlite3_errmsg(db));
        return nullptr;
    }
    store->missing_ = location;
    return store;
}

// Once the database is there, or when make is set and it is not, the stand-in gives way to
// the file.
bool Store::UseFile(bool make, std::string& error) {
    if (!missing_ || (!make && IsMissing(*missing_))) {
        return true;
    }
    if (!PrepareDirectory(*missing_, error)) {
        return false;
    }
    auto file = OpenFile(missing_->path, error);
    if (!file) {
        return false;
    }
    std::swap(db_, file->db_);
    std::swap(statements_, file->statements_);
    readOnly_ = file->readOnly_;
    missing_.reset();
    return true;
}

// Switching a new database to WAL needs it alone for a moment, and SQLite reports a
// competing opener as busy there without calling the busy handler: try again until the
// time-out.
bool Store::Prepare(std::string& error) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    while (!SetUp()) {
        int code = failureCode_ & 0xff;
        bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        if (!busy || std::chrono::steady_clock::now() > deadline) {
            error = failure_;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool Store::SetUp() {
    failed_ = false;
    failure_.clear();
    bool writable = !readOnly_;
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    bool ready =
        Execute("PRAGMA foreign_keys = ON") &&
        // With WAL a commit need not wait for the disk: the database stays consistent, and
        // only the last changes before a power loss can be lost. Every message identifier
        // handed out is written, so a synced commit per identifier would bound submission.
        Execute("PRAGMA synchronous = NORMAL") &&
        (!writable ||
         (Execute("PRAGMA journal_mode = WAL") &&
          Run(
              "BEGIN IMMEDIATE", [this] { return Execute(kSchema) && UpgradeLayout(); }, nullptr)));
    for (int id = 0; ready && id < kStatementCount; ++id) {
        sqlite3_finalize(statements_[id]);
        statements_[id] = nullptr;
        ready = sqlite3_prepare_v3(db_, kStatementSql[id], -1, SQLITE_PREPARE_PERSISTENT,
                                   &statements_[id], nullptr) == SQLITE_OK;
        if (!ready) {
            NoteFailure();
        }
    }
    return ready;
}

// The layout of the database: PRAGMA user_version; -1 when it cannot be read.
int Store::Layout() {
    sqlite3_stmt* statement = nullptr;
    int layout = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        layout = sqlite3_column_int(statement, 0);
    } else {
        NoteFailure();
    }
    sqlite3_finalize(statement);
    return layout;
}

// A database of an older layout is brought to the current one in the transaction that opens
// it for writing; a new one is made in it.
bool Store::UpgradeLayout() {
    const int layout = Layout();
    if (layout < 0 || layout >= kUtf8Layout) {
        return layout >= 0;
    }
    if (!ConvertLegacyText(db_)) {
        NoteFailure();
        return false;
    }
    return Execute(("PRAGMA user_version = " + std::to_string(kUtf8Layout)).c_str());
}

bool Store::Execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    NoteFailure();
    return false;
}

void Store::NoteFailure() {
    if (!failed_) {
        failure_ = sqlite3_errmsg(db_);
        failureCode_ = sqlite3_extended_errcode(db_);
    }
    failed_ = true;
}

bool Store::Write(const std::function<bool()>& body, std::string* error) {
    return Locked(true, body, error);
}

bool Store::Read(const std::function<bool()>& body, std::string* error) {
    return Locked(false, body, error);
}

std::string Store::WriteProblem() {
    std::lock_guard lock(mutex_);
    return ProblemFor(true);
}

// Empty when an operation can run; the stand-in gives way to the database once that is there,
// or for a write.
std::string Store::ProblemFor(bool write) {
    std::string problem;
    if (UseFile(write, problem) && write && readOnly_) {
        problem = "the registry is read-only: this user may not write " + path_;
    }
    return problem;
}

bool Store::Locked(bool write, const std::function<bool()>& body, std::string* error) {
    std::string problem = "a registry transaction is already running on this thread";
    if (activeStore != this) {
        std::lock_guard lock(mutex_);
        problem = ProblemFor(write);
        if (problem.empty()) {
            return Run(write ? "BEGIN IMMEDIATE" : "BEGIN", body, error);
        }
    }
    if (error) {
        *error = problem;
    }
    return false;
}

bool Store::Run(const char* beginSql, const std::function<bool()>& body, std::string* error) {
    failed_ = false;
    failure_.clear();
    bool committed = false;
    if (Execute(beginSql)) {
        if (readOnly_) {
            ReadLegacyText();  // the owner may convert the database at any time
        }
        activeStore = this;
        bool wanted = !failed_ && body();
        activeStore = nullptr;
        committed = wanted && !failed_ && Execute("COMMIT");
        if (!committed) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (error && !committed) {
        *error = failure_;
    }
    return committed;
}

void Store::ReadLegacyText() {
    const int layout = Layout();
    legacyText_ = layout >= 0 && layout < kUtf8Layout;
}

std::optional<std::string> Store::StoredText(std::string_view text) const {
    return legacyText_ ? Utf8ToLegacyText(text) : std::optional<std::string>(text);
}

std::string Store::ShownText(std::string bytes) const {
    return legacyText_ ? LegacyTextToUtf8(bytes) : bytes;
}

Value Store::ShownValue(Value value) const {
    return legacyText_ ? LegacyValueToUtf8(std::move(value)) : value;
}

Store::Statement Store::Use(StatementId id) {
    return Statement(*this, statements_[id]);
}

std::optional<int64_t> Store::FindKey(Root root, std::string_view foldedPath) {
    const std::optional<std::string> stored = StoredText(foldedPath);
    if (!stored) {
        return std::nullopt;
    }
    Statement find = Use(kFindKey);
    find.Bind(1, static_cast<int64_t>(root)).Bind(2, *stored);
    if (!find.Row()) {
        return std::nullopt;
    }
    return find.Number(0);
}

std::optional<int64_t> Store::CreateKey(Root root, const KeyPath& path) {
    if (auto existing = FindKey(root, path.folded)) {
        return existing;
    }
    std::optional<int64_t> parent = FindKey(root, "");
    std::string prefix;
    for (const std::string& name : path.names) {
        if (!parent) {
            return std::nullopt;
        }
        if (!prefix.empty()) {
            prefix += '\\';
        }
        prefix += FoldName(name);
        if (auto existing = FindKey(root, prefix)) {
            parent = existing;
            continue;
        }
        Statement insert = Use(kInsertKey);
        insert.Bind(1, static_cast<int64_t>(root)).Bind(2, *parent).Bind(3, name).Bind(4, prefix);
        if (!insert.Done()) {
            return std::nullopt;
        }
        parent = sqlite3_last_insert_rowid(db_);
    }
    return parent;
}

std::vector<std::pair<int64_t, std::string>> Store::Subkeys(int64_t key) {
    std::vector<std::pair<int64_t, std::string>> subkeys;
    Statement list = Use(kSubkeys);
    list.Bind(1, key);
    while (list.Row()) {
        subkeys.emplace_back(list.Number(0), ShownText(list.Bytes(1)));
    }
    if (legacyText_) {  // stored in the order of the old text
        std::sort(subkeys.begin(), subkeys.end(), [](const auto& a, const auto& b) {
            return FoldName(a.second) < FoldName(b.second);
        });
    }
    return subkeys;
}

bool Store::HasSubkeys(int64_t key) {
    Statement any = Use(kHasSubkeys);
    any.Bind(1, key);
    return any.Row();
}

std::optional<Value> Store::FindValue(int64_t key, std::string_view name) {
    const std::optional<std::string> fold = StoredText(FoldName(name));
    if (!fold) {
        return std::nullopt;
    }
    Statement find = Use(kFindValue);
    find.Bind(1, key).Bind(2, *fold);
    if (!find.Row()) {
        return std::nullopt;
    }
    return ShownValue({find.Bytes(0), static_cast<uint32_t>(find.Number(1)), find.Bytes(2)});
}

std::vector<Value> Store::Values(int64_t key) {
    std::vector<Value> values;
    Statement list = Use(kValues);
    list.Bind(1, key);
    while (list.Row()) {
        values.push_back(
            ShownValue({list.Bytes(0), static_cast<uint32_t>(list.Number(1)), list.Bytes(2)}));
    }
    if (legacyText_) {  // stored in the order of the old text
        std::sort(values.begin(), values.end(), [](const Value& a, const Value& b) {
            return FoldName(a.name) < FoldName(b.name);
        });
    }
    return values;
}

bool Store::PutValue(int64_t key, const Value& value) {
    if (!IsValidValueName(value.name)) {
        return false;
    }
    Statement put = Use(kPutValue);
    put.Bind(1, key)
        .Bind(2, value.name)
        .Bind(3, FoldName(value.name))
        .Bind(4, static_cast<int64_t>(value.type))
        .Bind(5, value.data);
    return put.Done();
}

bool Store::RemoveValue(int64_t key, std::string_view name) {
    Statement remove = Use(kRemoveValue);
    remove.Bind(1, key).Bind(2, FoldName(name));
    return remove.Done() && sqlite3_changes(db_) > 0;
}

bool Store::RemoveKey(int64_t key) {
    Statement values = Use(kRemoveValues);
    values.Bind(1, key);
    if (!values.Done()) {
        return false;
    }
    Statement remove = Use(kRemoveKey);
    remove.Bind(1, key);
    return remove.Done() && sqlite3_changes(db_) > 0;
}

}  // namespace revovu::reg
