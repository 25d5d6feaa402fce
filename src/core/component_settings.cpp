// The component's own values under its registry key: read by every start, written by every
// stop and by the configuration pages.
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "device/port.h"
#include "platform/registry.h"
#include "platform/timing.h"

namespace revovu {
namespace {

// Bounds the loop in SaveSettings: positions 0 to 1000 are asked, so at most 1001 names are stored
// even if no empty name ends the list sooner.
constexpr size_t kMostPortsSaved = 1001;

// Leaves flag untouched when the value is missing, so a caller can tell an absent value from a
// stored 0. The cast restores negative numbers that SaveSettings wrote as unsigned: 0xFFFFFFFF
// comes back as -1.
bool ReadFlag(const reg::Key& key, std::string_view name, int32_t& flag) {
    uint32_t value = 0;
    if (!key.ReadNumber(name, value)) {
        return false;
    }
    flag = static_cast<int32_t>(value);
    return true;
}

// Missing values give the defaults; so does a timeout of 0, which would join nothing.
JoinRules ReadJoinRules(const reg::Key& key) {
    uint32_t join = 1;
    key.ReadNumber("Inbox Join Parts", join);
    uint32_t timeout = kDefaultJoinTimeout;
    key.ReadNumber("Join Timeout", timeout);
    return {join != 0, timeout == 0 ? kDefaultJoinTimeout : timeout};
}

}  // namespace

// A missing log file, flag or index leaves the present setting alone, while the interval, part
// limit, join rules and parallel mode are set on every call. Start runs this before it adds ports
// or creates the spooler threads.
void CComponent::LoadSettings(const reg::Key& key) {
    std::string logFile;
    if (key.ReadString("Log-File", logFile)) {
        SetLogFileName(logFile);
    }
    int32_t active = 0;
    if (ReadFlag(key, "Inbox Active", active)) {
        inbox().SetActive(active);
    }
    if (ReadFlag(key, "Outbox Active", active)) {
        outbox().SetActive(active);
    }
    uint32_t interval = kDefaultInboxInterval;
    key.ReadNumber("Inbox Interval", interval);
    // A stored 0 counts as missing here, as it does for the part limit below.
    inbox().SetInterval(interval == 0 ? kDefaultInboxInterval : interval);
    uint32_t maxParts = kDefaultMaxParts;
    key.ReadNumber("Max Parts", maxParts);
    outbox().SetMaxParts(maxParts == 0 ? kDefaultMaxParts : maxParts);
    int32_t nextIdentifier = 0;
    if (ReadFlag(key, "Outbox Index", nextIdentifier)) {
        outbox().SetNextIdentifier(nextIdentifier);
    }
    int32_t replaceCrLf = 0;
    if (ReadFlag(key, "Inbox Replace CR LF", replaceCrLf)) {
        inbox().SetReplaceCrLf(replaceCrLf != 0);
    }
    inbox().SetJoinRules(ReadJoinRules(key));
    // Read before the ports are added: the list switches only while it is empty.
    uint32_t parallelPorts = 0;
    key.ReadNumber("Parallel Ports", parallelPorts);
    ports().SetParallel(parallelPorts != 0);
}

// Returns 0 without writing anything when the key cannot be had, else 1. The log file, part limit,
// join values and parallel mode are read by LoadSettings but not written by this method.
int32_t CComponent::SaveSettings(bool includePorts) {
    auto key = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    if (!key) {
        return 0;
    }
    key->WriteNumber("Inbox Active", static_cast<uint32_t>(inbox().Active()));
    key->WriteNumber("Outbox Active", static_cast<uint32_t>(outbox().Active()));
    key->WriteNumber("Inbox Interval", inbox().Interval());
    key->WriteNumber("Outbox Index", static_cast<uint32_t>(outbox().NextIdentifier()));
    key->WriteNumber("Inbox Replace CR LF", inbox().ReplaceCrLf() ? 1 : 0);
    // Stop passes true and calls this before RemoveAllPorts, while the list still has the names to
    // store.
    if (includePorts) {
        std::vector<std::string> names;
        for (size_t position = 0; position < kMostPortsSaved; ++position) {
            std::string name = ports().PortNameAt(position);
            if (name.empty()) {
                break;
            }
            names.push_back(std::move(name));
        }
        CPort::StorePortNames(names);
    }
    return 1;
}

}  // namespace revovu
