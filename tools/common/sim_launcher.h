// revovu-sim as a child process, for the tests, the benchmarks and the demo: where the program
// is, starting it with its link, record file and control socket in one directory, waiting for
// its "ready" line, ending it, and the two ways besides the line to learn what it did.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace revovu::simlaunch {

// $REVOVU_SIM when set; else built (the sim of the caller's own build) when it is given and
// executable; else beside this program, in ../sim beside its directory (the build tree of the
// revovu command) or in tools/sim of a directory above it (a test's build tree); else on PATH.
// Empty when there is none.
std::string FindSim(const std::string& built = {});

class LaunchedSim {
  public:
    // The link, record file and control socket are files of the directory; extraArgs follow
    // --link, --record and --control. Nothing runs until Start.
    LaunchedSim(std::string program, const std::string& directory, const std::string& linkName,
                std::vector<std::string> extraArgs);
    ~LaunchedSim();
    LaunchedSim(const LaunchedSim&) = delete;
    LaunchedSim& operator=(const LaunchedSim&) = delete;

    // Starts the program; true once it reported "ready" within 10 s. Otherwise it is ended
    // and why says what went wrong.
    bool Start(std::string& why);
    // SIGTERM, then SIGKILL when it has not ended within 5 s. Nothing when it is not running.
    void Stop();
    // The exit status once it ended on its own within the time (128 + signal when killed);
    // nothing while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& program() const { return argv_.front(); }
    const std::string& link() const { return link_; }

    // One request line on the control socket; the reply line, or {"ok": false, "error": ...}
    // when there is none within 5 s.
    nlohmann::json Control(const nlohmann::json& request) const;
    // The record file so far, one object a line; a line the sim is still writing is left out.
    std::vector<nlohmann::json> Records() const;
    // The "submit" objects of the record, in order.
    std::vector<nlohmann::json> Submits() const;

  private:
    std::string link_;
    std::string record_;
    std::string control_;
    std::vector<std::string> argv_;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;  // kept open while it runs, so its writes never fail
};

}  // namespace revovu::simlaunch
