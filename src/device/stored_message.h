// One message read from a device store by a listing, or pushed by the device as "+CMT:".
#pragma once

#include <cstdint>
#include <string>

#include "pdu/user_data_header.h"
#include "platform/ole_date.h"

namespace revovu {

// Message status codes of GSM 07.05 3.1 (<stat> in PDU mode).
inline constexpr int32_t kStatusReceivedUnread = 0;
inline constexpr int32_t kStatusReceivedRead = 1;
inline constexpr int32_t kStatusStoredUnsent = 2;
inline constexpr int32_t kStatusStoredSent = 3;
inline constexpr int32_t kStatusAll = 4;

// The index of a message that was pushed, not read from a store.
inline constexpr int32_t kPushedMessageIndex = -1;

struct StoredMessage {
    int32_t index = kPushedMessageIndex;
    int32_t status = kStatusReceivedUnread;
    std::string originator;     // without double quotes
    std::string recipient;      // the port's own number
    std::string port;           // the port name of the device that read it
    OleDate timeStamp;          // service-centre time stamp, or the time of reading
    int32_t timeZone = 0;       // quarters of an hour, as transmitted; 0 when none was read
    std::string text;           // UTF-8 text, or hexadecimal digits for 8-bit data
    int32_t eightBit = 0;       // the data coding of a PDU said 8-bit data
    std::string serviceCentre;  // from a PDU that carries one
    // A national language table the PDU named but that is not known here (0: none).
    int32_t unknownLanguage = 0;
    // The element octets of the PDU's user data header (empty for none) and what they say.
    std::string userDataHeader;
    pdu::HeaderElements header;

    // 0 valid, 1 invalid, as the status of an OLE date.
    int32_t timeStampStatus() const { return timeStamp.valid() ? 0 : 1; }
};

}  // namespace revovu
