// Messages per second against the number of daemons sharing one PostgreSQL store: each daemon
// on a host of its own with one revovu-sim that answers every command after a fixed delay, so
// a daemon sends at the pace of its modem and the store decides how well several add up
// (target: three daemons at least 2.7 times one). The messages are inserted as rows in one
// transaction, as a client of the store queues them; the clock runs from the commit until
// every row holds its outcome. Prints the table.
#include <libpq-fe.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "daemon_host.h"
#include "pg_server.h"

namespace revovu {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMostDaemons = 3;
constexpr int kMessagesPerDaemon = 100;
constexpr int kAnswerDelayMs = 50;

PGconn* Connect(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(conn));
        std::exit(1);
    }
    return conn;
}

// Runs a statement; its first value.
std::string Run(PGconn* conn, const char* sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const std::string& p : params) {
        values.push_back(p.c_str());
    }
    PGresult* r = PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s: %s", sql, PQerrorMessage(conn));
        std::exit(1);
    }
    std::string value = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return value;
}

// The seconds from the commit of count rows until each has its outcome.
double SecondsToSend(PGconn* conn, int count) {
    Run(conn, "TRUNCATE revovu.outbox");
    Run(conn, "BEGIN");
    for (int n = 0; n < count; ++n) {
        Run(conn, "INSERT INTO revovu.outbox (destination, text) VALUES ($1, $2)",
            {"+4917012345", "bench " + std::to_string(n)});
    }
    Run(conn, "COMMIT");
    const auto start = Clock::now();
    const std::string all = std::to_string(count);
    while (Run(conn, "SELECT count(*) FROM revovu.outbox WHERE state = 'sent'") != all) {
        if (Clock::now() - start > std::chrono::minutes(5)) {
            std::fprintf(stderr, "the messages were not sent within five minutes\n");
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace
}  // namespace revovu

int main() {
    using namespace revovu;
    setenv("REVOVU_SOURCE_DIR", REVOVU_SOURCE, 0);
    if (!test::PgServer::Binaries()) {
        std::fprintf(stderr, "no PostgreSQL server programs (initdb, pg_ctl)\n");
        return 1;
    }
    test::PgServer pg;
    std::vector<std::unique_ptr<test::DaemonHost>> hosts;
    for (int h = 0; h < kMostDaemons; ++h) {
        hosts.push_back(std::make_unique<test::DaemonHost>(
            REVOVU_FILE, h, 1, kAnswerDelayMs, std::vector<std::pair<std::string, uint32_t>>{}));
    }
    PGconn* conn = Connect(pg.Conninfo());
    std::printf("daemons  messages  seconds  messages/s  times one\n");
    double one = 0;
    for (int daemons = 1; daemons <= kMostDaemons; ++daemons) {
        for (int h = 0; h < daemons; ++h) {
            if (!hosts[h]->StartDaemon({"--store", pg.Uri()})) {
                std::fprintf(stderr, "a daemon did not start:\n%s",
                             hosts[h]->daemon().Log().c_str());
                return 1;
            }
        }
        const int count = kMessagesPerDaemon * daemons;
        const double seconds = SecondsToSend(conn, count);
        const double rate = count / seconds;
        one = daemons == 1 ? rate : one;
        std::printf("%7d  %8d  %7.2f  %10.1f  %9.2f\n", daemons, count, seconds, rate, rate / one);
        std::fflush(stdout);
        for (int h = 0; h < daemons; ++h) {
            hosts[h]->daemon().Signal(SIGTERM);
            hosts[h]->daemon().WaitForExit(std::chrono::seconds(30));
        }
    }
    std::printf("(each daemon with one revovu-sim answering after %d ms)\n", kAnswerDelayMs);
    PQfinish(conn);
    return 0;
}
