#include "device/character_set_scope.h"

#include "device/at_parse.h"
#include "device/device_charset.h"
#include "device/gsm_device.h"

namespace revovu {
namespace {

// Names of one set: the same name, or two names of a set known here in another letter case.
bool SameSet(std::string_view a, std::string_view b) {
    const auto known = charset::CharacterSetNamed(a);
    return a == b || (known && known == charset::CharacterSetNamed(b));
}

}  // namespace

CharacterSetScope::CharacterSetScope(CGsmDevice& device, std::string_view set) : device_(device) {
    std::string own = device.DeviceCharacterSet();
    if (own.empty()) {
        own = device.GetCharacterSet();
    }
    if (own.empty() || !at::IsSafeQuotedText(own)) {
        return;
    }
    if (SameSet(own, set)) {
        inForce_ = true;
        return;
    }
    if (device.SetCharacterSet(set)) {
        own_ = std::move(own);
        inForce_ = true;
    }
}

CharacterSetScope::~CharacterSetScope() {
    if (!own_.empty()) {
        device_.SetCharacterSet(own_);
    }
}

}  // namespace revovu
