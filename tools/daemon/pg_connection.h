// One connection to PostgreSQL through libpq. Every value reaches the server as a parameter of
// its statement, never inside the statement's text. Not safe for two threads at once.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace revovu::daemon {

struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ClearResult>;

// A statement's values in order; nothing stands for NULL.
using PgParams = std::vector<std::optional<std::string>>;

class PgConnection {
  public:
    explicit PgConnection(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // (Re)connects; false with the reason in error().
    bool Connect();
    void Close();
    // False once the server went away (or before Connect).
    bool connected() const;
    int socket() const;
    PGconn* raw() const { return conn_; }

    // The result of a statement that succeeded, or null with the reason in error().
    PgResult Run(const char* sql, const PgParams& params = {});
    // A statement whose result is not needed; false when it failed.
    bool Execute(const char* sql, const PgParams& params = {});
    // Several statements without values (a migration).
    bool ExecuteScript(const char* sql);
    const std::string& error() const { return error_; }

    // Where the connection goes, for a log line: server, database and user, never the
    // password.
    std::string Shown() const;

  private:
    // The result when it succeeded; else null and the reason kept.
    PgResult Checked(PgResult result);

    std::string conninfo_;
    PGconn* conn_ = nullptr;
    std::string error_;
};

// Column values of a result row.
std::string Text(const PGresult* result, int row, int column);
int32_t Int(const PGresult* result, int row, int column);
double Double(const PGresult* result, int row, int column);

// A text[] value that holds the items as they are.
std::string ArrayLiteral(const std::vector<std::string>& items);

// BEGIN ... COMMIT around what the caller runs; rolled back unless committed.
class PgTransaction {
  public:
    explicit PgTransaction(PgConnection& connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    bool begun() const { return begun_; }
    bool Commit();

  private:
    PgConnection& connection_;
    bool begun_ = false;
    bool done_ = false;
};

}  // namespace revovu::daemon
