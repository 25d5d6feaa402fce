// How a port notices that it must be brought up again: its line went away, or its device
// restarted and lost what the start-up sequence had set.
#include <string_view>

#include "device/port.h"

namespace revovu {
namespace {

// A SIM that was unlocked does not lock itself again while it keeps power: a device that was
// brought up and now says the SIM wants its PIN has restarted, and with it forgotten the
// message format and every other setting of the start-up sequence.
bool SaysSimPinRequired(std::string_view response) {
    for (std::string_view error : {"+CMS ERROR: 311\r", "+CME ERROR: 11\r", "SIM PIN required"}) {
        if (response.find(error) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CPort::SetFaultCallback(std::function<void()> callback) {
    std::lock_guard lock(faultMutex_);
    onFault_ = std::move(callback);
}

void CPort::OnLineLost() {
    MarkFault();
}

void CPort::OnResponse(std::string_view response) {
    lastAnswerWantedPin_ = SaysSimPinRequired(response);
    if (broughtUp_ && lastAnswerWantedPin_) {
        MarkFault();
    }
}

void CPort::MarkFault() {
    broughtUp_ = false;
    state_.fetch_or(kPortFailed);
    if (needsRecovery_.exchange(true)) {
        return;
    }
    std::lock_guard lock(faultMutex_);
    if (onFault_) {
        onFault_();
    }
}

}  // namespace revovu
