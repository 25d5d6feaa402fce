// The daemon seen by a client written against sd-bus: its methods, and a recorder of its
// signals on a connection and thread of its own.
#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace revovu::test {

struct SendReply {
    int32_t status = -99;  // -99: the call itself failed
    int32_t id = 0;
    std::string error;  // the D-Bus error of a failed call
};

struct StoredOutcome {
    int32_t status = -99;
    std::string state;
    int32_t sendStatus = 0;
    int32_t parts = 0;
};

struct StoredIncoming {
    int64_t id = 0;
    std::string originator;
    std::string text;
    int64_t unixTime = 0;
};

class BusClient {
  public:
    // Throws std::runtime_error when it cannot connect.
    explicit BusClient(const std::string& address);
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    SendReply MessageSend(const std::string& destination, const std::string& text,
                          double sendTime = 0, const std::string& service = "");
    StoredOutcome MessageGetOutcome(int32_t id);
    // ServiceGetNames or DeviceGetPorts: the status and the names.
    std::pair<int32_t, std::vector<std::string>> Names(const char* member);
    // The outbox's waiting messages (SpoolerGetStatus), -99 when the call failed.
    int32_t OutboxCount();
    std::vector<StoredIncoming> InboxList();
    int32_t InboxDelete(int64_t id);

  private:
    sd_bus* bus_ = nullptr;
};

// Every signal of the component interface, as {"member": ..., and the fields that tests read}.
class SignalRecorder {
  public:
    explicit SignalRecorder(const std::string& address);
    ~SignalRecorder();
    SignalRecorder(const SignalRecorder&) = delete;
    SignalRecorder& operator=(const SignalRecorder&) = delete;

    // The first recorded signal of that member for which match holds.
    std::optional<nlohmann::json> WaitFor(
        const std::string& member, const std::function<bool(const nlohmann::json&)>& match,
        std::chrono::milliseconds timeout = std::chrono::seconds(20));

  private:
    static int OnSignal(sd_bus_message* m, void* userdata, sd_bus_error*);
    void Run();

    sd_bus* bus_ = nullptr;
    std::atomic<bool> ending_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<nlohmann::json> signals_;
    std::thread thread_;
};

}  // namespace revovu::test
