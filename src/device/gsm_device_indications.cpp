// Asking the device for the indications it offers (GSM 07.05 3.4.1 AT+CNMI), for the host that
// wants to hear of stored messages and delivery reports at once.
#include "device/gsm_device.h"
#include "device/indication_choice.h"

namespace revovu {

void CGsmDevice::SetDeliveryReportCallback(DeliveryReportCallback callback) {
    std::lock_guard lock(sharedMutex_);
    deliveryReportCallback_ = std::move(callback);
}

void CGsmDevice::SetStoreNoticeCallback(StoreNoticeCallback callback) {
    std::lock_guard lock(sharedMutex_);
    storeNoticeCallback_ = std::move(callback);
}

bool CGsmDevice::WantsIndications() const {
    std::lock_guard lock(sharedMutex_);
    return deliveryReportCallback_ || storeNoticeCallback_;
}

// A device that offers nothing, or refuses what it offered, keeps its own setting: messages
// and reports then wait in its store for the next listing.
void CGsmDevice::AskForIndications() {
    if (std::optional<std::string> command = IndicationCommand(Transact("AT+CNMI=?\r"))) {
        TransactOk(*command);
    }
}

}  // namespace revovu
