// The simulated modem the demo runs: revovu-sim started in a directory of its own, its control
// socket, and the record of what it received.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace revovu::cli {

class DemoSim {
  public:
    // Starts the program with its link, record and control socket in the directory plus the
    // extra arguments; running() tells whether it reported "ready".
    DemoSim(const std::string& program, const std::string& directory,
            const std::vector<std::string>& extraArgs);
    // Ends it with SIGTERM (SIGKILL if it does not go).
    ~DemoSim();
    DemoSim(const DemoSim&) = delete;
    DemoSim& operator=(const DemoSim&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& link() const { return link_; }

    // One request on the control socket; its reply, or nothing when the socket failed.
    std::optional<nlohmann::json> Control(const nlohmann::json& request) const;
    // The "submit" objects of the record, in order.
    std::vector<nlohmann::json> Submits() const;

    // revovu-sim beside this program (installed or in its build tree), else on PATH; empty
    // when there is none.
    static std::string Find();

  private:
    std::string link_;
    std::string record_;
    std::string control_;
    pid_t pid_ = -1;
};

}  // namespace revovu::cli
