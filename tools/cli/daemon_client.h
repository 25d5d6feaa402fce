// The revovu daemon as the commands see it. While a daemon owns org.revovu.Daemon, the modems
// are its: send, inbox and the port and service lists go through it instead of hosting the
// library, which would find every line taken. The bus is $REVOVU_BUS_ADDRESS (an address, or
// "session"), else the system bus; REVOVU_NO_DAEMON=1 makes every command host the library.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_session.h"

namespace revovu::cli {

// A message the daemon keeps in its store.
struct StoredMessage {
    int64_t id = 0;
    Received message;
};

// What the store says of a message queued through the daemon.
struct StoredOutcome {
    std::string state;  // queued, sent, failed, refused, deleted
    SentOutcome outcome;
};

// A value of the daemon's component key, as the registry's two readings give it.
struct ConfigValue {
    std::optional<std::string> text;  // internal text
    std::optional<uint32_t> number;
};

class DaemonClient {
  public:
    // The daemon when one runs, else nothing. Either way one line on stderr says which,
    // unless quiet (the line about hosting the library appears only on a terminal).
    static std::unique_ptr<DaemonClient> Find(bool quiet = false);
    ~DaemonClient();
    DaemonClient(const DaemonClient&) = delete;
    DaemonClient& operator=(const DaemonClient&) = delete;

    // PVMessageSend's status; the identifier the daemon gave in id.
    int32_t Send(const std::string& service, const std::string& destination, double sendTime,
                 int32_t options, const std::string& text, int32_t& id);
    // Waits for the outcome of the message (subscribed before Send), until SIGINT or SIGTERM
    // or the daemon goes: nothing then.
    std::optional<SentOutcome> WaitForOutcome(int32_t id);
    std::optional<StoredOutcome> OutcomeOf(int32_t id);

    std::vector<StoredMessage> Inbox();
    bool DeleteStored(int64_t id);
    // Hands every message the daemon receives to onMessage, until SIGINT or SIGTERM (true) or
    // the daemon goes (false).
    bool Watch(const std::function<void(const StoredMessage&)>& onMessage);

    // ServiceGetNames or DeviceGetPorts.
    std::vector<std::string> Names(const char* member);
    // ServiceGetProps: "SMS|country;prefix|port|SMSC|splitting bits", empty when none.
    std::string ServiceProps(const std::string& name);
    ConfigValue Config(const std::string& name);

  private:
    explicit DaemonClient(sd_bus* bus);
    static int OnSignal(sd_bus_message* m, void* userdata, sd_bus_error*);
    // Runs the bus until done() holds; false when interrupted or the connection failed.
    bool RunUntil(const std::function<bool()>& done);

    sd_bus* bus_;
    std::vector<SentOutcome> outcomes_;
    std::vector<StoredMessage> arrived_;
};

}  // namespace revovu::cli
