/*
 * Finds the PostgreSQL programs, makes a throwaway cluster in a temporary directory and controls
 * it with pg_ctl. The constructor, Start, Stop and the destructor go through RunAsServerUser,
 * which picks the user and keeps the output of failed commands for Log. Stop leaves the data in
 * place, so Start brings the same cluster back; the destructor removes it.
 */
#include "pg_server.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "run_program.h"

namespace revovu::test {
namespace {

namespace fs = std::filesystem;

// Must agree with the ids passed to setpriv in RunAsServerUser, or the server could not use the
// directory it is given.
constexpr uid_t kNobody = 65534;
constexpr const char* kUser = "revovu";

bool HasServer(const fs::path& bin) {
    return access((bin / "initdb").c_str(), X_OK) == 0 &&
           access((bin / "pg_ctl").c_str(), X_OK) == 0;
}

// The version directories, newest first ("15" after "9.6" by their number).
std::vector<fs::path> InstalledVersions() {
    std::vector<fs::path> versions;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        versions.push_back(entry.path());
    }
    // A name that is no number counts as 0.
    const auto number = [](const fs::path& p) {
        return std::strtod(p.filename().c_str(), nullptr);
    };
    std::sort(versions.begin(), versions.end(),
              [&](const fs::path& a, const fs::path& b) { return number(a) > number(b); });
    return versions;
}

// Walks the PATH entries: for "/a:/b" it tries "/a" (start 0, colon 2), then "/b" (start 3, colon
// taken as the length 5), and stops at start 6. Empty entries are skipped.
std::optional<std::string> OnPath() {
    const char* path = getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    for (size_t start = 0; start <= rest.size();) {
        const size_t colon = std::min(rest.find(':', start), rest.size());
        const fs::path dir = rest.substr(start, colon - start);
        if (!dir.empty() && HasServer(dir)) {
            return dir.string();
        }
        start = colon + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PgServer::Binaries() {
    if (const char* given = getenv("REVOVU_PG_BIN"); given != nullptr && *given) {
        // A directory given by hand is final: when it lacks the programs, no other place is
        // searched. An empty variable counts as unset.
        return HasServer(given) ? std::optional<std::string>(given) : std::nullopt;
    }
    for (const fs::path& version : InstalledVersions()) {
        if (HasServer(version / "bin")) {
            return (version / "bin").string();
        }
    }
    return OnPath();
}

PgServer::PgServer() : bin_(Binaries().value_or("")) {
    char pattern[] = "/tmp/revovu-pg-XXXXXX";
    if (bin_.empty() || mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("no PostgreSQL server programs or no temporary directory");
    }
    directory_ = pattern;
    data_ = directory_ + "/data";
    // mkdtemp makes the directory for its owner alone, so under root the server's user could not
    // enter it without this.
    if (geteuid() == 0 && chown(directory_.c_str(), kNobody, kNobody) != 0) {
        throw std::runtime_error("cannot give " + directory_ + " to the server's user");
    }
    // No sync: the cluster lives as long as the test, and a stop still writes everything.
    if (RunAsServerUser("initdb", {"-D", data_, "-U", kUser, "--auth=trust", "--no-sync",
                                   "--locale=C", "-E", "UTF8"}) != 0 ||
        !Start()) {
        throw std::runtime_error("the PostgreSQL server did not start:\n" + Log());
    }
}

PgServer::~PgServer() {
    // An immediate stop skips the orderly shutdown, which is no loss as the data is deleted next.
    RunAsServerUser("pg_ctl", {"stop", "-D", data_, "-m", "immediate", "-w"});
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

// With -w pg_ctl waits, here up to 30 seconds, until the server is ready, so true means that
// clients can connect. The socket goes into directory_, where Conninfo and Uri point.
bool PgServer::Start() {
    const std::string options =
        "-c listen_addresses='' -k " + directory_ + " -c fsync=off -c max_connections=50";
    return RunAsServerUser("pg_ctl", {"start", "-D", data_, "-l", directory_ + "/server.log", "-w",
                                      "-t", "30", "-o", options}) == 0;
}

bool PgServer::Stop() {
    return RunAsServerUser("pg_ctl", {"stop", "-D", data_, "-m", "fast", "-w", "-t", "30"}) == 0;
}

std::string PgServer::Conninfo() const {
    return "host=" + directory_ + " dbname=postgres user=" + kUser;
}

std::string PgServer::Uri() const {
    // The socket directory stands in the query, because its slashes would not fit the host part of
    // a URI.
    return "postgresql:///postgres?host=" + directory_ + "&user=" + kUser;
}

// Under root the command becomes "env -C / setpriv --reuid=65534 --regid=65534 --clear-groups
// <bin>/initdb ..."; for other users the setpriv part is left out.
int PgServer::RunAsServerUser(const std::string& program, std::vector<std::string> args) {
    // From / : the server's user may not read the test's working directory.
    std::vector<std::string> argv = {"env", "-C", "/"};
    if (geteuid() == 0) {
        argv.insert(argv.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    argv.push_back(bin_ + "/" + program);
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramResult result = RunProgram(argv, std::chrono::seconds(60));
    if (result.exitCode != 0) {
        std::ofstream(directory_ + "/failures.log", std::ios::app) << result.output;
    }
    return result.exitCode;
}

// A file that does not exist adds nothing, so this also works when initdb failed before there was
// a server log.
std::string PgServer::Log() const {
    std::string text;
    for (const char* name : {"/failures.log", "/server.log"}) {
        std::ifstream in(directory_ + name);
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

}  // namespace revovu::test
