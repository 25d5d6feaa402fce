/*
 * Wraps a libpq connection so that a failed call yields false or null and leaves its reason in
 * error_. Statements with values go through Run, scripts through ExecuteScript, and both let
 * Checked judge the result; PgTransaction builds on Execute and rolls back when it goes out of
 * scope uncommitted. The free functions read text-format columns and write array values.
 */
#include "pg_connection.h"

#include <cstdlib>

namespace revovu::daemon {
namespace {

// libpq's message without its closing line break.
std::string Trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

PgConnection::~PgConnection() {
    Close();
}

bool PgConnection::Connect() {
    Close();
    conn_ = PQconnectdb(conninfo_.c_str());
    // PQconnectdb returns an object even for most failures, and it must still be finished; its
    // message is copied before Close frees it. PQstatus reports a null one as bad.
    if (PQstatus(conn_) != CONNECTION_OK) {
        error_ = conn_ != nullptr ? Trimmed(PQerrorMessage(conn_)) : "out of memory";
        Close();
        return false;
    }
    // Notices (an IF NOT EXISTS that found the object) are not the log's business.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    return true;
}

void PgConnection::Close() {
    if (conn_ != nullptr) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

bool PgConnection::connected() const {
    // This asks libpq what it last saw and sends nothing, so a lost server shows only after a
    // statement or read has failed.
    return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

int PgConnection::socket() const {
    return connected() ? PQsocket(conn_) : -1;
}

PgResult PgConnection::Run(const char* sql, const PgParams& params) {
    if (conn_ == nullptr) {
        error_ = "not connected";
        return nullptr;
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::optional<std::string>& p : params) {
        // The pointers borrow from params, which outlives the call; a null pointer is sent as SQL
        // NULL. The closing 0 asks for results as text, which Int and Double parse.
        values.push_back(p ? p->c_str() : nullptr);
    }
    return Checked(PgResult(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr,
                                         values.data(), nullptr, nullptr, 0)));
}

bool PgConnection::ExecuteScript(const char* sql) {
    if (conn_ == nullptr) {
        error_ = "not connected";
        return false;
    }
    // PQexec takes several statements in one string, which PQexecParams refuses.
    return Checked(PgResult(PQexec(conn_, sql))) != nullptr;
}

PgResult PgConnection::Checked(PgResult result) {
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    error_ = Trimmed(PQerrorMessage(conn_));
    return nullptr;
}

bool PgConnection::Execute(const char* sql, const PgParams& params) {
    return Run(sql, params) != nullptr;
}

std::string PgConnection::Shown() const {
    if (conn_ == nullptr) {
        return "PostgreSQL";
    }
    const std::string host = PQhost(conn_) != nullptr ? PQhost(conn_) : "";
    return "PostgreSQL database " + std::string(PQdb(conn_)) + " on " +
           (host.starts_with('/') ? host : host + ":" + PQport(conn_)) + " as " + PQuser(conn_);
}

std::string Text(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column),
                       static_cast<size_t>(PQgetlength(result, row, column)));
}

int32_t Int(const PGresult* result, int row, int column) {
    return static_cast<int32_t>(std::strtol(PQgetvalue(result, row, column), nullptr, 10));
}

double Double(const PGresult* result, int row, int column) {
    return std::strtod(PQgetvalue(result, row, column), nullptr);
}

std::string ArrayLiteral(const std::vector<std::string>& items) {
    std::string literal = "{";
    for (const std::string& item : items) {
        if (literal.size() > 1) {
            literal += ',';
        }
        // Quoting each item keeps commas, braces and the word NULL literal: the items a,b and c"d
        // become {"a,b","c\"d"}, and no items give {}.
        literal += '"';
        for (const char c : item) {
            if (c == '"' || c == '\\') {
                literal += '\\';
            }
            literal += c;
        }
        literal += '"';
    }
    return literal + "}";
}

PgTransaction::PgTransaction(PgConnection& connection)
    : connection_(connection), begun_(connection.Execute("BEGIN")) {}

PgTransaction::~PgTransaction() {
    if (begun_ && !done_ && connection_.connected()) {
        connection_.Execute("ROLLBACK");
    }
}

bool PgTransaction::Commit() {
    // Set before the outcome is known, so the destructor sends no ROLLBACK after a COMMIT that
    // failed.
    done_ = true;
    return begun_ && connection_.Execute("COMMIT");
}

}  // namespace revovu::daemon
