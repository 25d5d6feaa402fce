// How a port notices that it must be brought up again: its line went away, or its device
// restarted and lost what the start-up sequence had set (its SIM locked again, its message
// format back at the default, or it said so itself with its start-up lines).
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

// A device that restarted is back in its default message format and refuses a send as a
// parameter of the other format: "+CMS ERROR: 304" (invalid PDU mode parameter) while the
// port is in text mode, 305 (invalid text mode parameter) while it is in PDU mode.
bool SaysOtherMessageFormat(std::string_view response, int32_t format) {
    const std::string_view error =
        format == kFormatText ? "+CMS ERROR: 304\r" : "+CMS ERROR: 305\r";
    return response.find(error) != std::string_view::npos;
}

}  // namespace

void CPort::SetFaultCallback(std::function<void()> callback) {
    std::lock_guard lock(faultMutex_);
    onFault_ = std::move(callback);
}

void CPort::OnLineLost() {
    MarkFault();
}

void CPort::AwaitRecovery() {
    MarkFault();
}

void CPort::OnResponse(std::string_view response) {
    lastAnswerWantedPin_ = SaysSimPinRequired(response);
    if (broughtUp_ &&
        (lastAnswerWantedPin_ || SaysOtherMessageFormat(response, CurrentMessageFormat()))) {
        MarkFault();
    }
}

// A device that announces its start has forgotten the start-up sequence, also when its SIM
// stayed unlocked and its message format is the one the port uses.
void CPort::OnReceivedFor(std::string_view command, std::string_view bytes) {
    if (announcements_.Take(command, bytes) && broughtUp_) {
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
