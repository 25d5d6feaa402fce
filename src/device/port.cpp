// The port object's state word, the hooks its device asks, and its PIN handling.
#include "device/port.h"

namespace revovu {

bool CPort::IsValidPortName(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("\\|\0", 3)) == std::string::npos;
}

void CPort::MarkPortState(bool ready) {
    if (ready) {
        int32_t state = state_.load();
        while (!state_.compare_exchange_weak(state, (state & ~kPortFailed) | kPortReady)) {
        }
        // Initialize ends with the service centre, which lives on the SIM: a locked SIM
        // refuses it, and a port that came up so is not one that can restart.
        broughtUp_ = !lastAnswerWantedPin_;
        needsRecovery_ = false;
    } else {
        broughtUp_ = false;
        state_.fetch_or(kPortFailed);
    }
}

std::string CPort::ModelList(int which) {
    return GetModelList(which);
}

int CPort::ClosePort() {
    Disconnect();
    return SaveSettings();
}

// An empty PIN can only be refused, and a refused PIN costs the SIM one of its tries.
int CPort::EnterStoredPin() {
    if (!savePin_ || pin_.empty()) {
        return 0;
    }
    return EnterPin(pin_);
}

int CPort::SetPin(bool save, std::string pin) {
    savePin_ = save ? 1 : 0;
    pin_ = std::move(pin);
    return SaveSettings();
}

}  // namespace revovu
