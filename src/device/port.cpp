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

// An empty PIN can only be refused. Every refused PIN costs the SIM one of its tries, and a few
// block it: a stored PIN the SIM refused once is not sent again until a person types a PIN.
int CPort::EnterStoredPin() {
    if (!savePin_ || pin_.empty()) {
        return kNoStoredPin;
    }
    if (pinRefused_) {
        LogPinNote("the SIM refused the stored PIN before; it waits for a typed PIN");
        return kStoredPinRefused;
    }
    if (EnterPin(pin_)) {
        return kStoredPinAccepted;
    }
    StorePinRefused(true);
    LogPinNote("the SIM refused the stored PIN; it is not entered again until a PIN is typed");
    return kStoredPinRefused;
}

int CPort::SetPin(bool save, std::string pin) {
    savePin_ = save ? 1 : 0;
    pin_ = std::move(pin);
    pinRefused_ = 0;
    return SaveSettings();
}

bool CPort::ForgetPinRefusal() {
    return StorePinRefused(false);
}

void CPort::LogPinNote(std::string_view text) {
    LogCom("EnterStoredPin(" + GetPortName() + "): " + std::string(text) + "\n");
}

}  // namespace revovu
