// A client of the test's PostgreSQL, as a script or a web application of the users would be:
// libpq, every value a parameter.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace revovu::test {

using Rows = std::vector<std::vector<std::string>>;

class PgClient {
  public:
    explicit PgClient(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw std::runtime_error("cannot connect: " + why);
        }
    }
    ~PgClient() { PQfinish(conn_); }
    PgClient(const PgClient&) = delete;
    PgClient& operator=(const PgClient&) = delete;

    // The rows of a statement (every value as text, NULL as "NULL"); fails the test and
    // gives none when the statement fails.
    Rows Query(const std::string& sql, const std::vector<std::string>& params = {}) {
        std::vector<const char*> values;
        for (const std::string& p : params) {
            values.push_back(p.c_str());
        }
        PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        Rows rows;
        const ExecStatusType status = PQresultStatus(r);
        EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            << sql << ": " << PQerrorMessage(conn_);
        for (int row = 0; status == PGRES_TUPLES_OK && row < PQntuples(r); ++row) {
            rows.emplace_back();
            for (int column = 0; column < PQnfields(r); ++column) {
                rows.back().push_back(PQgetisnull(r, row, column) ? "NULL"
                                                                  : PQgetvalue(r, row, column));
            }
        }
        PQclear(r);
        return rows;
    }
    // The one value of a statement.
    std::string Value(const std::string& sql, const std::vector<std::string>& params = {}) {
        const Rows rows = Query(sql, params);
        return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : std::string("(none)");
    }

  private:
    PGconn* conn_;
};

}  // namespace revovu::test
