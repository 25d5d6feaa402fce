// Ties the device to the outside: the pty, the paced output, the control socket and the
// signals that end it.
#pragma once

#include <memory>

#include "control_server.h"
#include "modem.h"
#include "output_queue.h"
#include "pty_link.h"
#include "recorder.h"
#include "sim_options.h"

namespace revovu::sim {

class SimServer : private ModemOutput {
  public:
    // Makes the pty, the link and the control socket and loads the stores. Throws
    // std::runtime_error on any failure.
    explicit SimServer(const SimOptions& options);
    ~SimServer() override;

    // Serves until SIGTERM or SIGINT, or the configured hang-up. Returns the exit status.
    int Run();

  private:
    void Echo(std::string_view bytes) override;
    void Answer(std::string_view bytes) override;
    void Push(std::string_view bytes) override;
    nlohmann::json OnControl(const nlohmann::json& request);
    bool ReadFromHost();
    int PollTimeoutMs() const;
    bool ReadyToHangUp();
    void Replug();

    const SimOptions& options_;
    Recorder recorder_;
    OutputQueue output_;
    Modem modem_;
    PtyLink pty_;
    ControlServer control_;
    int signalFd_ = -1;
    std::optional<Clock::time_point> hangupDeadline_;
    Clock::time_point hangupSettled_;
};

}  // namespace revovu::sim
