// A received message as the message-received notification hands it to the host.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ole_date.h"

namespace revovu {

struct ReceivedMessage {
    virtual ~ReceivedMessage() = default;

    std::string originator;
    std::string recipient;  // the port's own number
    std::string port;
    OleDate timeStamp;
    int32_t timeStampStatus = 0;
    std::string info;  // "8bit;" for 8-bit data, then " SMSC:", the service centre and ";"
    std::string text;
    int32_t unknownLanguage = 0;  // a national language table the PDU named but not known here
};

}  // namespace revovu
