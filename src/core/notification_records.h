// What a notification hands to a callback thread or, as the first message parameter, to the
// message window. Texts are internal text; the window handlers and callbacks convert them.
#pragma once

#include <cstdint>
#include <string>

namespace revovu {

inline constexpr uint32_t kWmMessageSent = 0x8000;
inline constexpr uint32_t kWmMessageReceived = 0x8001;
inline constexpr uint32_t kWmMessageInfo = 0x8002;
inline constexpr uint32_t kWmMessageQueued = 0x8003;
inline constexpr uint32_t kWmMessageDeleted = 0x8004;

inline constexpr int32_t kShortMessage = 1;

struct SentRecord {
    int32_t messageId;
    int32_t messageType;
    std::string workstation;
    int32_t status;
    int32_t protocolResult;
    int32_t parts;
    int32_t resendAttempts;
    int32_t duration;
    double transmissionTime;
    std::string info;  // "SMSC: " and the entry's SMSC
    std::string text;
    std::string destination;
    std::string ownNumber;
};

struct ReceivedRecord {
    int32_t messageType;
    std::string originator;
    std::string recipient;
    double timeStamp;
    std::string text;
    std::string info;
};

struct InfoRecord {
    int32_t status;
    std::string text;
    std::string workstation;
};

struct QueuedRecord {
    int32_t messageType;
    std::string messageRecord;
    std::string workstation;
    int32_t messageId;
    std::string text;
    std::string destination;
    std::string ownNumber;
};

struct DeletedRecord {
    int32_t messageType;
    std::string workstation;
    int32_t messageId;
};

}  // namespace revovu
