// A private dbus-daemon for one test, with its own configuration: every connection may own
// and call anything, except what the daemon's bus policy file (included as installed)
// restricts. Its socket is open to every local user, so the policy alone refuses a caller.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"

namespace revovu::test {

class DbusDaemon {
  public:
    // Throws std::runtime_error when the bus does not come up within 10 s.
    DbusDaemon();
    ~DbusDaemon();
    DbusDaemon(const DbusDaemon&) = delete;
    DbusDaemon& operator=(const DbusDaemon&) = delete;

    const std::string& address() const { return address_; }
    const std::string& directory() const { return directory_; }

    // packaging/dbus/org.revovu.Daemon.conf of the source tree.
    static std::string PolicyFile();

  private:
    std::string directory_;
    std::string address_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace revovu::test
