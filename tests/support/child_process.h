// A program the test starts beside itself and ends when it likes (a bus, the daemon): stdout
// and stderr go to a log file the test can read while it runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace revovu::test {

class ChildProcess {
  public:
    // Starts argv[0] (searched on PATH) with the test's environment; throws
    // std::runtime_error when it cannot start.
    ChildProcess(std::vector<std::string> argv, std::string logFile);
    // SIGKILL when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void Signal(int number) const;
    // The exit status (128 + the signal when one ended it) once it ended within the time.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    std::string Log() const;
    // Waits until the log holds the text; false on time-out or when the program ended.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout);

  private:
    std::string logFile_;
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

}  // namespace revovu::test
