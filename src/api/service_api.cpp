// The service functions. They need no initialisation: they read the component's service list,
// or, when there is no component object, the profiles in the registry for this call only.
#include <shared_mutex>
#include <string>
#include <utility>

#include "api/copy_rule.h"
#include "core/component.h"
#include "revovu/revovu.h"
#include "services/service_list.h"

namespace {

template <typename Use>
auto WithServiceList(Use use) {
    if (revovu::CComponent* component = revovu::TheComponent()) {
        std::shared_lock lock(component->servicesLock());  // a start may reload the list
        return use(std::as_const(component->services()));
    }
    revovu::CServiceList temporary;
    temporary.LoadAll();
    return use(temporary);
}

}  // namespace

extern "C" {

int32_t PVServiceGetNames(char* buffer, int32_t* size, int32_t* count) {
    if (buffer == nullptr || size == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    int32_t services = 0;
    const std::string names = WithServiceList([&](const revovu::CServiceList& list) {
        services = static_cast<int32_t>(list.count());
        return list.NamesText();
    });
    if (count != nullptr) {
        *count = services;
    }
    return revovu::api::CopyOut(names, buffer, size);
}

int32_t PVServiceGetProps(const char* service, int32_t* messageType, char* buffer, int32_t* size) {
    if (service == nullptr || messageType == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    revovu::api::In in;
    const std::string name = in(service);
    if (!in.valid()) {
        return REVOVU_MALFORMED;
    }
    *messageType = 0;
    revovu::CService profile;
    const bool found =
        WithServiceList([&](const revovu::CServiceList& list) { return list.Find(name, profile); });
    if (!found) {
        if (size != nullptr) {
            *size = 0;
        }
        return REVOVU_FAILED;
    }
    *messageType = static_cast<int32_t>(profile.componentType);
    if (buffer == nullptr) {
        return REVOVU_OK;  // the caller asked for the message type only
    }
    if (size == nullptr) {
        return REVOVU_MISSING_POINTER;
    }
    return revovu::api::CopyOut(profile.PropertiesText(), buffer, size);
}

int32_t PVIServiceGetNames(char* buffer, int32_t* size, int32_t* count) {
    return PVServiceGetNames(buffer, size, count);
}

int32_t PVIServiceGetProps(const char* service, int32_t* messageType, char* buffer, int32_t* size) {
    return PVServiceGetProps(service, messageType, buffer, size);
}

}  // extern "C"
