// A running revovu-sim for one test, in a temporary directory of its own that holds the link,
// the record file and the control socket, started by the launcher the demo uses as well. The
// program is $REVOVU_SIM when set, else the sim of the same build (see Executable).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sim_launcher.h"

namespace revovu::test {

class SimProcess {
  public:
    static constexpr const char* kDefaultTimestamp = "24/05/01,12:30:00+08";

    // extraArgs go to revovu-sim after --link, --record and --control; inbox messages (see
    // the sim's --inbox format) are written to a file in the directory and preloaded.
    // Throws std::runtime_error when the sim does not report "ready" within 10 s.
    explicit SimProcess(std::vector<std::string> extraArgs = {},
                        std::vector<nlohmann::json> inbox = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The link to the pty's slave: the port name a test opens.
    const std::string& port() const { return sim_->link(); }
    const std::string& directory() const { return directory_; }
    pid_t pid() const { return sim_->pid(); }

    // The record file so far: every command line ({"cmd": ...}) and every submitted message
    // ({"submit": {...}}), in order.
    std::vector<nlohmann::json> Records() const;
    std::vector<std::string> Commands() const;
    std::vector<nlohmann::json> Submits() const;
    // Waits until at least count command lines are recorded; false on time-out.
    bool WaitForCommands(size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // One request on the control socket; the reply, or {"ok": false, "error": ...}.
    nlohmann::json Control(const nlohmann::json& request) const;
    // Pushes a "+CMT:" indication (text-mode form) at once.
    bool PushCmt(const std::string& from, const std::string& text,
                 const std::string& timestamp = kDefaultTimestamp) const;
    // Pushes a "+CMT:" indication in PDU form (a DELIVER with its SMSC part).
    bool PushCmtPdu(const std::string& pdu) const;
    // Stores a message and announces it with "+CMTI:"; its index, or nothing when refused.
    std::optional<int> PushStored(const std::string& from, const std::string& text,
                                  const std::string& timestamp = kDefaultTimestamp) const;
    std::optional<int> PushStoredPdu(const std::string& pdu) const;

    // Ends the sim: the host's line hangs up and the link disappears.
    void Unplug();
    // Starts it again on the same link with the same arguments (a fresh device: the stores
    // hold the preloaded inbox again). The record file carries on.
    void Replug();
    bool running() const { return sim_->running(); }
    // The sim's exit status once it has ended on its own within the time (a configured
    // hang-up, a failure); nothing while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    // The revovu-sim program the fixture starts.
    static std::string Executable();

  private:
    // Throws std::runtime_error when the sim does not report "ready".
    void Start();
    std::optional<int> StoredIndex(const nlohmann::json& request) const;

    std::string directory_;
    std::optional<simlaunch::LaunchedSim> sim_;
};

}  // namespace revovu::test
