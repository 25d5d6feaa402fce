/*
 * Builds a profile's registry path by plain joining, which checks nothing, so callers test the
 * name with IsStorableServiceName first.
 */
#include "services/service_key.h"

#include "platform/registry.h"

namespace revovu {

std::string ServiceKeyPath(std::string_view name) {
    return std::string(kServicesKey) + "\\" + std::string(name);
}

bool IsStorableServiceName(std::string_view name) {
    return !name.empty() && name.size() < reg::kStringBuffer &&
           name.find_first_of("\\|") == std::string_view::npos;
}

}  // namespace revovu
