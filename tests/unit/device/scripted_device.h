// A device the test scripts on the master side of a pseudo-terminal: it waits for each command
// the host is to write and answers it with the exact bytes a real phone sends, whole or one
// byte at a time (devices split their answers anywhere), and a fixture that connects a device
// to it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../serial/pty_pair.h"
#include "hooked_device.h"

namespace revovu::test {

struct Step {
    std::string command;  // what the host must write next
    std::string answer;   // what the device then sends; empty: silence
};

enum class Pace { Whole, ByteByByte };

inline const char* PaceName(Pace pace) {
    return pace == Pace::Whole ? "Whole" : "ByteByByte";
}

// Every case of a table in both paces, named after the case's name and the pace.
template <class Case, size_t N>
auto InBothPaces(const Case (&cases)[N]) {
    return ::testing::Combine(::testing::ValuesIn(cases),
                              ::testing::Values(Pace::Whole, Pace::ByteByByte));
}
struct PacedCaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + PaceName(std::get<1>(info.param));
    }
};

class ScriptedDevice {
  public:
    explicit ScriptedDevice(PtyPair& pty) : pty_(pty) {}
    ~ScriptedDevice() { Finish(); }
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    // Starts a script; what the host wrote before is forgotten.
    void Play(std::vector<Step> steps, Pace pace) {
        Finish();
        {
            std::lock_guard lock(mutex_);
            received_.clear();
            missing_.clear();
        }
        player_ = std::thread([this, steps = std::move(steps), pace] { Run(steps, pace); });
    }
    // Sends bytes unasked, as an indication.
    void Push(const std::string& bytes, Pace pace) { SendPaced(bytes, pace); }
    // Waits for the script to end; false when a command did not come as scripted.
    bool Finish() {
        if (player_.joinable()) {
            player_.join();
        }
        std::lock_guard lock(mutex_);
        return missing_.empty();
    }
    // Everything the host wrote so far, and the first command that did not come.
    std::string Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::string Missing() {
        std::lock_guard lock(mutex_);
        return missing_;
    }
    // Bytes sent to the host so far, answers and pushed ones.
    size_t Sent() const { return sent_.load(); }
    // What the host wrote after the script's last command, until quiet for the time given.
    std::string Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) {
        Finish();
        std::string rest = pty_.ReceiveUntil(std::string(1, '\0'), quiet);
        std::lock_guard lock(mutex_);
        received_ += rest;
        return rest;
    }

  private:
    void Run(const std::vector<Step>& steps, Pace pace) {
        for (const Step& step : steps) {
            std::string got = pty_.ReceiveUntil(step.command);
            bool arrived = got.find(step.command) != std::string::npos;
            {
                std::lock_guard lock(mutex_);
                received_ += got;
                if (!arrived) {
                    missing_ = step.command;
                    return;
                }
            }
            SendPaced(step.answer, pace);
        }
    }

    void SendPaced(const std::string& bytes, Pace pace) {
        sent_ += bytes.size();
        if (pace == Pace::Whole) {
            pty_.Send(bytes);
            return;
        }
        for (char c : bytes) {
            pty_.Send(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    PtyPair& pty_;
    std::thread player_;
    std::mutex mutex_;
    std::string received_;
    std::string missing_;
    std::atomic<size_t> sent_{0};
};

class ScriptedDeviceTest : public ::testing::Test {
  protected:
    ScriptedDeviceTest() {
        UseShortTimings(registry_);
        device_.SetPortName(pty_.slavePath());
        device_.SetOwnNumber("+491709999999");
    }
    void SetUp() override { ASSERT_EQ(device_.Connect(), 1); }

    // Plays the steps while run talks to the device, then checks every command came.
    template <class Run>
    void Dialogue(std::vector<Step> steps, Pace pace, Run run) {
        script_.Play(std::move(steps), pace);
        run();
        EXPECT_TRUE(script_.Finish())
            << "missing command: " << script_.Missing() << "\nreceived: " << script_.Received();
    }

    TempRegistry registry_;
    PtyPair pty_;
    ScriptedDevice script_{pty_};
    HookedDevice device_;
};

}  // namespace revovu::test
