// One fault run: a registry with short timings, a device (revovu-sim, behind a line proxy when
// the fault is the line's), and a spooler on it that can be stopped and started again. It
// queues messages by phase and keeps the outcome of each, across the spooler's lives.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fault_table.h"
#include "line_proxy.h"
#include "manual_clock.h"
#include "recording_spooler.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu::test {

class FaultRig {
  public:
    // simArgs start the device; proxied puts the proxy between it and the port; a pin is
    // stored with the port.
    FaultRig(std::vector<std::string> simArgs, bool proxied, std::string pin);
    ~FaultRig();

    SimProcess& sim() { return *sim_; }
    LineProxy& proxy() { return *proxy_; }
    const std::string& port() const;
    // Stored with the port, and entered at every bring-up from now on.
    void SetPin(const std::string& pin);
    void BringUpAgain();

    // A new spooler whose port is added and brought up, whatever the device answers.
    void StartComponent();
    void StopComponent();

    void Queue(const std::string& phase, int count);
    // Waits until every message queued so far has an outcome; false when the time ran out.
    bool WaitForOutcomes(std::chrono::milliseconds timeout);
    PhaseRow Count(const std::string& fault, const std::string& phase);

    // Texts reported more than once, and texts the device took more than once.
    std::vector<std::string> ReportedTwice();
    std::vector<std::string> SubmittedTwice() const;
    // Texts reported sent that the device never took.
    std::vector<std::string> SentButNeverSubmitted();

  private:
    struct Outcome {
        int32_t status;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<std::string> AcceptedTexts() const;

    TempRegistry registry_;
    ManualClock clock_;
    std::unique_ptr<SimProcess> sim_;  // outlives the proxy and the port on it
    std::unique_ptr<LineProxy> proxy_;
    std::optional<RecordingSpooler> spooler_;
    std::string pin_;

    std::mutex mutex_;
    std::multimap<std::string, Outcome> outcomes_;  // by text
    std::map<std::string, std::chrono::steady_clock::time_point> phaseStart_;
    std::map<std::string, int> queued_;
    int queuedTotal_ = 0;
    std::chrono::steady_clock::time_point lastWaitEnd_;
};

}  // namespace revovu::test
