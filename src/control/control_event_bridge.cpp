/*
 * Turns each notification into an array of VARIANTs and fires it at the control, if there still is
 * one. The arguments stand in the event's declared order; PviCtl::Fire reverses them for the call.
 * The mutex guards the control pointer and is not held while the event runs.
 */
#include "control/control_event_bridge.h"

#include "control/com/variant.h"
#include "control/pvi_ctl.h"

namespace revovu::control {

using namespace revovu::com;

void ControlEventBridge::Detach() {
    // Waits for a Take in progress, so the control cannot finish its destructor while TryAddRef is
    // using it.
    std::lock_guard lock(mutex_);
    control_ = nullptr;
}

PviCtl* ControlEventBridge::Take() {
    std::lock_guard lock(mutex_);
    return control_ != nullptr && control_->TryAddRef() ? control_ : nullptr;
}

template <size_t N>
void ControlEventBridge::Fire(DISPID id, VARIANT (&&arguments)[N]) {
    if (PviCtl* control = Take()) {
        control->Fire(id, arguments, N);
        // This may be the last reference. The control's destructor then calls Detach, which locks
        // the mutex, so it must not be held here.
        control->Release();
    }
    // The control just borrows the arguments. They are cleared here even when no control was there
    // to hear the event, as their BSTRs were already made.
    for (VARIANT& argument : arguments) {
        ClearVariant(argument);
    }
}

void ControlEventBridge::MessageSent(int32_t messageId, int32_t messageType,
                                     const std::string& workstation, int32_t status,
                                     int32_t protocolResult, int32_t parts, int32_t resendAttempts,
                                     int32_t duration, double transmissionTime,
                                     const std::string& info) {
    Fire(DISPID_MessageSent,
         {LongVariant(messageId), LongVariant(messageType), TextVariant(workstation),
          LongVariant(status), LongVariant(protocolResult), LongVariant(parts),
          LongVariant(resendAttempts), LongVariant(duration), DateVariant(transmissionTime),
          TextVariant(info)});
}

void ControlEventBridge::MessageIncoming(int32_t messageType, const std::string& originator,
                                         const std::string& recipient, double timeStamp,
                                         const std::string& text, const std::string& info) {
    Fire(DISPID_MessageIncoming,
         {LongVariant(messageType), TextVariant(originator), TextVariant(recipient),
          DateVariant(timeStamp), TextVariant(text), TextVariant(info)});
}

void ControlEventBridge::MessageInfo(int32_t status, const std::string& text,
                                     const std::string& workstation) {
    Fire(DISPID_MessageInfo, {LongVariant(status), TextVariant(text), TextVariant(workstation)});
}

}  // namespace revovu::control
