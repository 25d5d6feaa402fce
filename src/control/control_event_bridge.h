// The component's notifications reach a control through this bridge. The component holds the
// bridge while it fires, never the control: each event takes a reference to the control for
// as long as it is fired, and one that is already on its way out hears nothing.
#pragma once

#include <mutex>

#include "core/control_events.h"
#include "revovu/com.h"

namespace revovu::control {

class PviCtl;

class ControlEventBridge final : public ControlEvents {
  public:
    explicit ControlEventBridge(PviCtl& control) : control_(&control) {}
    // The control is going: no event reaches it from now on.
    void Detach();

    void MessageSent(int32_t messageId, int32_t messageType, const std::string& workstation,
                     int32_t status, int32_t protocolResult, int32_t parts, int32_t resendAttempts,
                     int32_t duration, double transmissionTime, const std::string& info) override;
    void MessageIncoming(int32_t messageType, const std::string& originator,
                         const std::string& recipient, double timeStamp, const std::string& text,
                         const std::string& info) override;
    void MessageInfo(int32_t status, const std::string& text,
                     const std::string& workstation) override;

  private:
    // The control with a reference for the caller, or nullptr.
    PviCtl* Take();
    template <size_t N>
    void Fire(com::DISPID id, com::VARIANT (&&arguments)[N]);

    std::mutex mutex_;
    PviCtl* control_;
};

}  // namespace revovu::control
