// The C host against revovu-sim: a temporary registry configured the way the settings pages
// and the service sheet write it, sims as a test needs them, and the host's output read back
// as the steps it made and the callbacks it saw.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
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
using Steps = std::vector<std::string>;

inline constexpr const char* kServicesKey =
    "Software\\Ostrevan Software Engineering\\Parvela Services";

// What a service profile holds, as the service sheet writes it.
struct Profile {
    std::string name;
    std::string port;
    bool splitting = false;
    bool optimize = false;
    bool enumerate = false;
    bool nbs = false;
    uint32_t resendAttempts = 0;
    std::string smsc;
    std::string addBefore;
    uint32_t defaultOptions = 0;
    std::optional<uint32_t> alphabet;     // none: a profile stored before there was a choice
    std::optional<uint32_t> concatenate;  // none: a profile stored before there was a choice
};

inline Steps Join(std::initializer_list<Steps> pieces) {
    Steps all;
    for (const Steps& piece : pieces) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

// A send step: service, workstation, destination, options, when, identifier, text.
inline Steps Send(const std::string& text, const std::string& options = "0",
                  const std::string& when = "now", const std::string& service = "",
                  const std::string& workstation = "ws1", const std::string& id = "0",
                  const std::string& destination = "+4917012345") {
    return {"send", service, workstation, destination, options, when, id, text};
}

// The host's output: its steps and the callbacks' events, in the order printed.
class HostRun {
  public:
    HostRun(ProgramResult result) : result_(std::move(result)) {
        size_t start = 0;
        while (start < result_.output.size()) {
            size_t end = result_.output.find('\n', start);
            if (end == std::string::npos) {
                end = result_.output.size();
            }
            const std::string line = result_.output.substr(start, end - start);
            if (!line.empty() && line.front() == '{') {
                lines_.push_back(json::parse(line));
            }
            start = end + 1;
        }
    }
    int exitCode() const { return result_.exitCode; }
    const std::string& output() const { return result_.output; }
    const std::vector<json>& lines() const { return lines_; }
    // The step objects of that name, in order.
    std::vector<json> Steps(const std::string& name) const { return Of("step", name); }
    json Step(const std::string& name, size_t n = 0) const {
        auto all = Steps(name);
        return n < all.size() ? all[n] : json();
    }
    std::vector<json> Events(const std::string& kind) const { return Of("event", kind); }

  private:
    std::vector<json> Of(const std::string& tag, const std::string& name) const {
        std::vector<json> found;
        for (const json& line : lines_) {
            if (line.value(tag, "") == name) {
                found.push_back(line);
            }
        }
        return found;
    }
    ProgramResult result_;
    std::vector<json> lines_;
};

class CHostOnSim : public ::testing::Test {
  protected:
    CHostOnSim() {
        for (const char* delay : {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle",
                                  "Resend Pause", "After PIN Entered"}) {
            registry_.SetTiming(delay, 0);
        }
    }

    // A sim for the test; its port is not configured yet.
    SimProcess& StartSim(std::vector<std::string> args = {}, std::vector<json> inbox = {}) {
        sims_.push_back(std::make_unique<SimProcess>(std::move(args), std::move(inbox)));
        return *sims_.back();
    }

    static std::optional<reg::Key> ComponentKey() {
        return reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    }
    static void SetNumber(const std::string& name, uint32_t value) {
        ComponentKey()->WriteNumber(name, value);
    }
    static void SetString(const std::string& name, const std::string& value) {
        ComponentKey()->WriteString(name, value);
    }
    static std::optional<uint32_t> Number(const std::string& name) {
        uint32_t value = 0;
        auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
        if (!key || !key->ReadNumber(name, value)) {
            return std::nullopt;
        }
        return value;
    }
    static std::string String(const std::string& name) {
        std::string value;
        if (auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey)) {
            key->ReadString(name, value, reg::kListBuffer);
        }
        return value;
    }

    // The port's key as the port wizard leaves it, and the name appended to "Ports".
    static void ConfigurePort(const std::string& port, uint32_t queryPin = 0,
                              const std::string& ownNumber = "") {
        auto key =
            reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + port);
        key->WriteString("Port", port);
        key->WriteString("Own Number", ownNumber);
        key->WriteNumber("Query PIN", queryPin);
        key->WriteNumber("Save PIN", 1);
        key->WriteNumber("Baud Rate", 115200);
        SetString("Ports", String("Ports") + port + "|");
    }

    static void AddService(const Profile& p, bool makeDefault = false) {
        auto root = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
        auto key =
            reg::Key::Create(reg::Root::LocalMachine, std::string(kServicesKey) + "\\" + p.name);
        key->WriteNumber("Component Type", 1);
        key->WriteString("Name", p.name);
        key->WriteString("Port", p.port);
        key->WriteString("SMSC", p.smsc);
        key->WriteNumber("Splitting", p.splitting);
        key->WriteNumber("Optimize Splitting", p.optimize);
        key->WriteNumber("Enumerate Splitting", p.enumerate);
        key->WriteNumber("NBS Splitting", p.nbs);
        key->WriteNumber("Resend Attempts", p.resendAttempts);
        key->WriteString("Add Before Message", p.addBefore);
        key->WriteNumber("Use Notification String", 0);
        key->WriteNumber("Default Options", p.defaultOptions);
        if (p.alphabet) {
            key->WriteNumber("Alphabet", *p.alphabet);
        }
        if (p.concatenate) {
            key->WriteNumber("Concatenate", *p.concatenate);
        }
        std::string names;
        root->ReadString("Services", names, reg::kListBuffer);
        root->WriteString("Services", names + p.name + "|");
        if (makeDefault) {
            root->WriteString("Default Service", p.name);
        }
    }

    // Ends the sims and leaves no port configured, for the next case of a table.
    void ForgetDevices() {
        sims_.clear();
        SetString("Ports", "");
    }

    // A configured port on a fresh sim, with a splitting service "Sms" on it as the default.
    SimProcess& ReadyDevice(std::vector<std::string> simArgs = {}, Profile profile = {}) {
        SimProcess& sim = StartSim(std::move(simArgs));
        ConfigurePort(sim.port());
        if (profile.name.empty()) {
            profile.name = "Sms";
            profile.splitting = true;
        }
        profile.port = sim.port();
        AddService(profile, true);
        return sim;
    }

    static HostRun RunHost(const Steps& steps,
                           std::chrono::seconds timeout = std::chrono::seconds(60)) {
        const char* host = std::getenv("C_HOST");  // set by CTest
        if (host == nullptr) {
            ADD_FAILURE() << "C_HOST names no program";
            return HostRun(ProgramResult{});
        }
        std::vector<std::string> argv{host};
        argv.insert(argv.end(), steps.begin(), steps.end());
        return HostRun(RunProgram(argv, timeout));
    }

    // Runs the host; once it has made the marker file (its "touch" step) the action runs
    // beside it.
    HostRun RunHostBeside(const Steps& steps, const std::string& marker,
                          const std::function<void()>& action) {
        auto run = std::async(std::launch::async, [&] { return RunHost(steps); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(std::filesystem::exists(marker)) << "the host never reached " << marker;
        action();
        return run.get();
    }
    std::string Marker(const std::string& name) const { return registry_.dir() + "/" + name; }

    // The submissions the device accepted.
    static std::vector<json> Accepted(const SimProcess& sim) {
        std::vector<json> accepted;
        for (const json& submit : sim.Submits()) {
            if (submit.value("accepted", false)) {
                accepted.push_back(submit);
            }
        }
        return accepted;
    }

    TempRegistry registry_;
    std::vector<std::unique_ptr<SimProcess>> sims_;
};

}  // namespace revovu::test
