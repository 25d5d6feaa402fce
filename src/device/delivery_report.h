// One delivery report (an SMS-STATUS-REPORT, GSM 03.40 9.2.2.3) as a device gave it: pushed
// with "+CDS:" or listed from its store as a status record. Kept apart from messages.
#pragma once

#include <cstdint>
#include <string>

#include "device/stored_message.h"
#include "platform/ole_date.h"

namespace revovu {

struct DeliveryReport {
    int32_t index = kPushedMessageIndex;     // its place in the store; -1 when pushed
    int32_t status = kStatusReceivedUnread;  // the store's <stat>
    std::string port;                        // the port name of the device that read it
    int32_t messageReference = -1;           // TP-MR: the reference "+CMGS:" gave
    std::string recipient;                   // TP-RA: whom the message went to
    OleDate submitted;                       // TP-SCTS: when the centre took the message
    OleDate discharged;                      // TP-DT: when it was delivered or given up
    int32_t dischargeZone = 0;               // quarters of an hour, as transmitted
    int32_t reportStatus = -1;               // TP-ST
};

}  // namespace revovu
