// The revovu command run as a user runs it: in a temporary registry, against sims started for
// the test, with stdout and stderr kept apart and stdin given.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/timing.h"
#include "run_program.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu::test {

using nlohmann::json;
using Args = std::vector<std::string>;

// Runs the command as a child process and gives tests three views of what it did: its output and
// exit code, the values it left in the registry, and the commands the simulated device received.
// ConfiguredSim prepares the usual starting point by starting a sim and then calling the command
// itself to add a port and a default service. Run waits for the command to end, while
// RunUntilSignalled keeps it running beside the test until a signal stops it. The files for stdin,
// stderr and the process id lie in the temporary registry's directory and are reused by later
// runs.
inline constexpr const char* kServicesKey =
    "Software\\Ostrevan Software Engineering\\Parvela Services";

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;

    // Every line of stdout that holds a JSON object.
    std::vector<json> JsonLines() const {
        std::vector<json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            // Other lines are skipped as plain text. A line that starts like JSON but is malformed
            // makes parse throw, which fails the test.
            if (line.starts_with('{') || line.starts_with('[')) {
                lines.push_back(json::parse(line));
            }
        }
        return lines;
    }
};

class CliOnSim : public ::testing::Test {
  protected:
    CliOnSim() {
        // Sets these pauses to 0, so that tests do not spend time on waits meant for a real
        // device.
        for (const char* delay : {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle",
                                  "Resend Pause", "After PIN Entered", "Wizard After PIN"}) {
            registry_.SetTiming(delay, 0);
        }
    }

    static std::string Revovu() {
        // REVOVU_BINARY_DIR must be set in the environment, as the path is built from it
        // unchecked.
        return std::string(std::getenv("REVOVU_BINARY_DIR")) + "/tools/cli/revovu";
    }

    std::string File(const std::string& name) const { return registry_.dir() + "/" + name; }

    // Runs revovu with the arguments; stdin holds input.
    CliRun Run(const Args& args, const std::string& input = "",
               std::chrono::seconds timeout = std::chrono::seconds(60)) {
        // The temporary stream is closed at the end of this statement, so the input is on disk
        // before the shell opens it.
        std::ofstream(File("stdin")) << input;
        // The shell takes the two file names as $1 and $2, shifts them away and replaces itself
        // with the command, so the exit code is the command's own. The quoted "$@" keeps arguments
        // with spaces whole.
        Args argv = {
            "/bin/sh", "-c",          "i=$1; e=$2; shift 2; exec \"$@\" < \"$i\" 2> \"$e\"",
            "sh",      File("stdin"), File("stderr"),
            Revovu()};
        argv.insert(argv.end(), args.begin(), args.end());
        ProgramResult result = RunProgram(argv, timeout);
        std::ifstream errors(File("stderr"));
        return {result.exitCode, result.output,
                std::string(std::istreambuf_iterator<char>(errors), {})};
    }

    // Runs revovu beside the test (stdout and stderr together); once meanwhile has returned,
    // the command gets the signal. Its result.
    ProgramResult RunUntilSignalled(const Args& args, const std::function<void()>& meanwhile,
                                    int signal) {
        const std::string pidFile = File("pid");
        // A file left by an earlier call would end the wait below at once, and the signal would go
        // to an old process id.
        std::filesystem::remove(pidFile);
        // The command runs in the background so that the shell can write down its process id.
        // `wait $!` then passes on its exit status, which is above 128 if the signal killed it.
        Args argv = {"/bin/sh", "-c",    "p=$1; shift; \"$@\" 2>&1 & echo $! > \"$p\"; wait $!",
                     "sh",      pidFile, Revovu()};
        argv.insert(argv.end(), args.begin(), args.end());
        // The thread uses argv by reference, so the result has to be collected before this
        // function returns.
        auto running = std::async(std::launch::async, [&] { return RunProgram(argv); });
        meanwhile();
        pid_t pid = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Extraction fails while the file is missing or still empty, and pid stays 0 until the
        // shell has written it.
        while (!(std::ifstream(pidFile) >> pid) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GT(pid, 0);
        // kill with a pid of 0 would signal the whole process group, the test included.
        if (pid > 0) {
            kill(pid, signal);
        }
        return running.get();
    }
    // Waits until the device has seen count commands that begin with prefix.
    static bool WaitForCommand(const SimProcess& sim, const std::string& prefix, size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Counts from the full list of commands, so a test waiting for a further command passes
        // the total and not the increase.
        while (CountOf(sim, prefix) < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    SimProcess& StartSim(std::vector<std::string> args = {}, std::vector<json> inbox = {}) {
        // Each sim is held by pointer, so references given out earlier stay valid when the vector
        // grows.
        sims_.push_back(std::make_unique<SimProcess>(std::move(args), std::move(inbox)));
        return *sims_.back();
    }

    // A port configured with revovu port add, and a splitting service "Sms" on it as the
    // default.
    SimProcess& ConfiguredSim(std::vector<std::string> args = {}, std::vector<json> inbox = {}) {
        SimProcess& sim = StartSim(std::move(args), std::move(inbox));
        CliRun added = Run({"port", "add", sim.port(), "--own-number", "+4917000001"});
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(added.exitCode, 0) << added.err;
        CliRun service = Run({"service", "add", "Sms", "--port", sim.port(), "--splitting"});
        EXPECT_EQ(service.exitCode, 0) << service.err;
        EXPECT_EQ(Run({"service", "default", "Sms"}).exitCode, 0);
        return sim;
    }

    // A missing key and a missing value both give nullopt, which keeps "not stored" apart from a
    // stored 0.
    static std::optional<uint32_t> Number(const std::string& key, const std::string& name) {
        uint32_t value = 0;
        auto opened = reg::Key::Open(reg::Root::LocalMachine, key);
        if (!opened || !opened->ReadNumber(name, value)) {
            return std::nullopt;
        }
        return value;
    }
    static std::optional<std::string> String(const std::string& key, const std::string& name) {
        std::string value;
        auto opened = reg::Key::Open(reg::Root::LocalMachine, key);
        if (!opened || !opened->ReadString(name, value, reg::kListBuffer)) {
            return std::nullopt;
        }
        return value;
    }
    static std::optional<uint32_t> Component(const std::string& name) {
        return Number(kComponentKey, name);
    }
    static std::string PortKey(const std::string& port) {
        return std::string(kComponentKey) + "\\" + port;
    }
    static size_t CountOf(const SimProcess& sim, const std::string& prefix) {
        size_t count = 0;
        for (const std::string& command : sim.Commands()) {
            count += command.starts_with(prefix) ? 1 : 0;
        }
        return count;
    }

    // Declared before the sims and so destroyed after them: the registry outlives every sim of the
    // test.
    TempRegistry registry_;
    std::vector<std::unique_ptr<SimProcess>> sims_;
};

}  // namespace revovu::test
