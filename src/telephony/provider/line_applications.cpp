/*
 * Hands out application handles and takes them back, with one shared set as the record of those
 * connected. Both calls hold its mutex throughout, so threads may connect and disconnect at the
 * same time.
 */
#include "provider/line_applications.h"

#include <mutex>
#include <set>

namespace revovu::telephony::provider {
namespace {

struct Applications {
    std::mutex mutex;
    std::set<LineAppHandle> connected;
    LineAppHandle last = 0;
};

Applications& TheApplications() {
    static Applications applications;
    return applications;
}

}  // namespace

LineAppHandle ConnectApplication() {
    Applications& applications = TheApplications();
    std::lock_guard lock(applications.mutex);
    // 0 is no handle; a handle still connected is not given twice, even after a wrap.
    do {
        // After 0xFFFFFFFF this unsigned counter wraps to 0, which the loop passes over to try 1.
        ++applications.last;
    } while (applications.last == 0 || applications.connected.contains(applications.last));
    applications.connected.insert(applications.last);
    return applications.last;
}

bool DisconnectApplication(LineAppHandle app) {
    Applications& applications = TheApplications();
    std::lock_guard lock(applications.mutex);
    return applications.connected.erase(app) == 1;
}

}  // namespace revovu::telephony::provider
