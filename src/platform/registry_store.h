// The SQLite database behind the registry: one connection per process, shared by its threads.
// Every operation runs as one transaction: writes under BEGIN IMMEDIATE (a deferred one that
// reads first gets SQLITE_BUSY that the busy time-out does not cure), reads as one snapshot.
// The -wal and -shm files stay beside the database, with its mode: a user who may read but
// not write it (nor its directory) can read it only through them.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_location.h"
#include "platform/registry_names.h"

namespace revovu::reg {

class Store {
  public:
    // Opens the database at the location; nullptr with the reason in error when that fails.
    // A database this user may not write is opened read-only: reads work, writes fail. One
    // that is not there yet reads as an empty registry, and is made (mode 0600, with its
    // tables and the per-user directory) by the first write.
    static std::shared_ptr<Store> Open(const Location& location, std::string& error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    pid_t owner() const { return owner_; }
    // Empty when a write can be tried: the database is there, or made now, and may be
    // written; else the reason.
    std::string WriteProblem();

    // Run body in one transaction, committed when body returns true and no step failed.
    // Bodies must not start another transaction (that fails instead of deadlocking).
    bool Write(const std::function<bool()>& body, std::string* error = nullptr);
    bool Read(const std::function<bool()>& body, std::string* error = nullptr);

    // Steps, only inside a body. Missing rows and failures both give nullopt or false; a
    // failure also dooms the transaction.
    std::optional<int64_t> FindKey(Root root, std::string_view foldedPath);
    std::optional<int64_t> CreateKey(Root root, const KeyPath& path);
    std::vector<std::pair<int64_t, std::string>> Subkeys(int64_t key);  // by folded name
    bool HasSubkeys(int64_t key);
    std::optional<Value> FindValue(int64_t key, std::string_view name);
    std::vector<Value> Values(int64_t key);  // by folded name
    bool PutValue(int64_t key, const Value& value);
    bool RemoveValue(int64_t key, std::string_view name);  // false when there was none
    bool RemoveKey(int64_t key);                           // the key must have no subkeys

  private:
    enum StatementId {
        kFindKey,
        kInsertKey,
        kSubkeys,
        kHasSubkeys,
        kFindValue,
        kValues,
        kPutValue,
        kRemoveValue,
        kRemoveValues,
        kRemoveKey,
        kStatementCount
    };
    class Statement;

    explicit Store(sqlite3* db);
    static std::shared_ptr<Store> OpenFile(const std::string& path, std::string& error);
    static std::shared_ptr<Store> OpenEmpty(const Location& location, std::string& error);
    bool UseFile(bool make, std::string& error);
    std::string ProblemFor(bool write);
    bool Prepare(std::string& error);
    bool SetUp();
    int Layout();
    bool UpgradeLayout();
    void ReadLegacyText();
    // Text as the database stores it and as the store gives it: the same UTF-8, except in a
    // database of the first layout that this user only reads.
    std::optional<std::string> StoredText(std::string_view text) const;
    std::string ShownText(std::string bytes) const;
    Value ShownValue(Value value) const;
    bool Locked(bool write, const std::function<bool()>& body, std::string* error);
    bool Run(const char* beginSql, const std::function<bool()>& body, std::string* error);
    bool Execute(const char* sql);
    Statement Use(StatementId id);
    void NoteFailure();

    sqlite3* db_;
    pid_t owner_;
    bool readOnly_ = false;    // the user may read the database but not write it
    bool legacyText_ = false;  // read-only and of the first layout, in this transaction
    std::string path_;
    std::optional<Location> missing_;  // where the database will be; db_ stands in meanwhile
    std::array<sqlite3_stmt*, kStatementCount> statements_{};
    std::mutex mutex_;
    bool failed_ = false;  // a step of the current transaction failed
    std::string failure_;
    int failureCode_ = SQLITE_OK;
};

// The store of this process for DatabasePath(), opened on first use (and again after
// ResetConnection or in a forked child); nullptr when it cannot be opened.
std::shared_ptr<Store> CurrentStore();

}  // namespace revovu::reg
