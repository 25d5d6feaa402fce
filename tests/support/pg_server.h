// A PostgreSQL server of the test's own: initdb into a temporary directory, pg_ctl with its
// Unix socket in that directory and no TCP port. The server refuses to run as root, so under
// root it runs as the user nobody (through setpriv), in a directory given to that user. The
// programs are those of $REVOVU_PG_BIN, else of the newest /usr/lib/postgresql/*/bin, else on
// PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace revovu::test {

class PgServer {
  public:
    // The directory of initdb and pg_ctl, or nothing when they are not installed.
    static std::optional<std::string> Binaries();

    // Makes the cluster and starts it; throws std::runtime_error with the server's log when
    // it does not come up. Binaries() must have found the programs.
    PgServer();
    // Stops it at once and removes the directory.
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // A connection string (key=value) and the same as a postgresql:// URI.
    std::string Conninfo() const;
    std::string Uri() const;
    const std::string& directory() const { return directory_; }

    // pg_ctl stop (fast: clients are cut off) and start again; false when it failed.
    bool Stop();
    bool Start();

  private:
    // Runs one of the server's programs as the server's user; its exit status.
    int RunAsServerUser(const std::string& program, std::vector<std::string> args);
    std::string Log() const;

    std::string bin_;
    std::string directory_;
    std::string data_;
};

}  // namespace revovu::test
