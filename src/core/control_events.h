// The events of the most recently created control object. A control registers itself when
// it is made and withdraws when it goes away; a notification holds a reference while it
// fires, so it never reaches a destroyed control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace revovu {

class ControlEvents {
  public:
    virtual ~ControlEvents() = default;
    virtual void MessageSent(int32_t messageId, int32_t messageType, const std::string& workstation,
                             int32_t status, int32_t protocolResult, int32_t parts,
                             int32_t resendAttempts, int32_t duration, double transmissionTime,
                             const std::string& info) = 0;
    virtual void MessageIncoming(int32_t messageType, const std::string& originator,
                                 const std::string& recipient, double timeStamp,
                                 const std::string& text, const std::string& info) = 0;
    virtual void MessageInfo(int32_t status, const std::string& text,
                             const std::string& workstation) = 0;
};

void SetActiveControl(const std::shared_ptr<ControlEvents>& control);
// Withdraws the control if it is still the active one.
void WithdrawControl(const ControlEvents* control);
std::shared_ptr<ControlEvents> ActiveControl();

}  // namespace revovu
