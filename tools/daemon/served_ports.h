// The ports in the library's list and the services that send through each, as the daemon's
// registry has them: a daemon sharing an outbox claims only messages that its own ports can
// send, and a received message is known by its port's own number.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace revovu::daemon {

struct ServedPort {
    std::string name;
    std::string ownNumber;
    // The services whose "Port" is this one; "" stands for the default service.
    std::vector<std::string> services;
};

// Service names compare as the registry's key names do, ignoring letter case.
bool SameServiceName(const std::string& a, const std::string& b);

class ServedPorts {
  public:
    // Reads them again (at start and after a reload).
    void Reload();
    std::vector<ServedPort> All() const;
    // The port whose own number this is; empty when none or several have it.
    std::string PortOf(const std::string& ownNumber) const;

  private:
    mutable std::mutex mutex_;
    std::vector<ServedPort> ports_;
};

}  // namespace revovu::daemon
