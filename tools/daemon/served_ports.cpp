/*
 * Builds the table of local ports, each with its own number and the services that send through it,
 * from the library's lists and the registry. Reload assembles a new table and swaps it in under
 * the mutex; All and PortOf read under the same mutex, so they see the old table or the new one,
 * never a mixture.
 */
#include "served_ports.h"

#include <algorithm>
#include <optional>

#include "bus_text.h"
#include "library_text.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "revovu/revovu.h"
#include "services/service_key.h"

namespace revovu::daemon {
namespace {

// A missing key and a missing value both give an empty string.
std::string Value(const std::string& key, const char* name) {
    std::string value;
    const std::optional<reg::Key> opened = reg::Key::Open(reg::Root::LocalMachine, key);
    return opened && opened->ReadString(name, value) ? value : std::string();
}

// A service's port: the third field of its properties ("SMS|code;prefix|port|SMSC|n").
std::string PortOfService(const std::string& service) {
    int32_t messageType = 0;
    const auto [status, props] = CopiedText([&](char* buffer, int32_t* size) {
        return PVServiceGetProps(service.c_str(), &messageType, buffer, size);
    });
    std::vector<std::string> fields;
    size_t start = 0;
    // Only text followed by a bar becomes a field: "SMS|code;prefix|COM1|SMSC|n" gives four, with
    // COM1 at index 2, and the trailing "n" is dropped.
    for (size_t bar; (bar = props.find('|', start)) != std::string::npos; start = bar + 1) {
        fields.push_back(props.substr(start, bar - start));
    }
    return status == REVOVU_OK && fields.size() >= 3 ? fields[2] : std::string();
}

}  // namespace

bool SameServiceName(const std::string& a, const std::string& b) {
    // Names of different lengths are unequal. The casts matter because tolower is undefined for
    // negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

void ServedPorts::Reload() {
    std::vector<ServedPort> ports;
    const auto [portsStatus, portList] = CopiedText(
        [](char* buffer, int32_t* size) { return PVIDeviceGetPorts(buffer, size, nullptr); });
    for (const std::string& name : ListItems(portList)) {
        ports.push_back({name, Value(std::string(kComponentKey) + "\\" + name, "Own Number"), {}});
    }
    const auto [namesStatus, names] = CopiedText(
        [](char* buffer, int32_t* size) { return PVServiceGetNames(buffer, size, nullptr); });
    const std::string defaultService = Value(kServicesKey, "Default Service");
    for (const std::string& service : ListItems(names)) {
        const std::string port = PortOfService(service);
        auto served = std::find_if(ports.begin(), ports.end(),
                                   [&](const ServedPort& p) { return p.name == port; });
        if (served == ports.end()) {
            continue;  // a port of another host, or none
        }
        served->services.push_back(service);
        // The default service is listed twice, by name and as "", so messages that name no service
        // match its port too.
        if (SameServiceName(service, defaultService)) {
            served->services.push_back("");
        }
    }
    // The library and registry calls are done by now, so readers wait only for the move.
    std::lock_guard lock(mutex_);
    ports_ = std::move(ports);
}

std::vector<ServedPort> ServedPorts::All() const {
    std::lock_guard lock(mutex_);
    return ports_;
}

std::string ServedPorts::PortOf(const std::string& ownNumber) const {
    std::lock_guard lock(mutex_);
    std::string found;
    for (const ServedPort& p : ports_) {
        if (!ownNumber.empty() && p.ownNumber == ownNumber) {
            // A second port with the same number makes the answer ambiguous, so neither is
            // returned.
            if (!found.empty()) {
                return std::string();
            }
            found = p.name;
        }
    }
    return found;
}

}  // namespace revovu::daemon
