// The functions that depart from the header's general rules, each as the header says beside
// it: what a null pointer or a port that does not exist gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "revovu/revovu.h"

namespace {

int32_t OnInfo(int32_t, const char*, const char*) {
    return 0;
}
int32_t OnSent(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, PVDATE,
               const char*) {
    return 0;
}
int32_t OnReceived(int32_t, const char*, const char*, PVDATE, const char*, const char*) {
    return 0;
}
int32_t OnQueued(int32_t, const char*, const char*, int32_t) {
    return 0;
}
int32_t OnDeleted(int32_t, const char*, int32_t) {
    return 0;
}

// Whatever the call, -1 and no callback registered.
TEST(Departures, NullRegisteredPointerFailsAndRegistersNothing) {
    int32_t registered = -7;
    ASSERT_EQ(PVRegisterCallbacks(nullptr, nullptr, nullptr, &registered), REVOVU_OK);
    ASSERT_EQ(registered, 0);
    EXPECT_EQ(PVRegisterCallbacks(OnInfo, OnSent, OnReceived, nullptr), REVOVU_FAILED);
    EXPECT_EQ(PVIRegisterCallbacks(OnInfo, OnSent, OnReceived, nullptr), REVOVU_FAILED);
    EXPECT_EQ(PVRegisterCallbackMsgSending(OnQueued, nullptr), REVOVU_FAILED);
    EXPECT_EQ(PVRegisterCallbackMsgDeleted(OnDeleted, nullptr), REVOVU_FAILED);
    EXPECT_EQ(PVRegisterCallbackMsgDeleted(nullptr, &registered), REVOVU_OK);
    EXPECT_EQ(registered, 0) << "a call without the registered pointer registered something";
}

// A null identifier is -1, not the 1 of a missing pointer; the destination is checked first.
TEST(Departures, NullIdentifierInMessageSendFails) {
    ASSERT_EQ(PVSyncInit(0), REVOVU_OK);
    EXPECT_EQ(PVMessageSend(nullptr, "", "", "+4917012345", "", 0.0, 0, "Hi"), REVOVU_FAILED);
    EXPECT_EQ(PVIMessageSend(nullptr, "", "+4917012345", "", 0.0, 0, "Hi"), REVOVU_FAILED);
    EXPECT_EQ(PVMessageSend(nullptr, "", "", nullptr, "", 0.0, 0, "Hi"), REVOVU_MISSING_POINTER);
    ASSERT_EQ(PVSyncExit(0), REVOVU_OK);
    EXPECT_EQ(PVMessageSend(nullptr, "", "", "+4917012345", "", 0.0, 0, "Hi"),
              REVOVU_NOT_INITIALISED);
}

// Every function that names a port: a name no port has gives 0 and writes nothing, before
// PVSyncInit (no port is in service then) and after it.
TEST(Departures, APortThatDoesNotExistGivesZeroAndWritesNothing) {
    constexpr int32_t kUnset = -7;
    char buffer[32];
    char text[32];
    int32_t size = kUnset, textSize = kUnset, count = kUnset, index = 3;
    int32_t first = kUnset, last = kUnset, numberLength = kUnset, textLength = kUnset;
    const char* port = "/dev/revovu-no-such-port";
    const std::pair<const char*, std::function<int32_t()>> calls[] = {
        {"PVIPBReadEntry", [&] { return PVIPBReadEntry(port, 1, buffer, text, &size, &textSize); }},
        {"PVIPBWriteEntry", [&] { return PVIPBWriteEntry(port, "+4917012345", "Anna", &index); }},
        {"PVIPBDeleteEntry", [&] { return PVIPBDeleteEntry(port, 1); }},
        {"PVIPBSetCurrentMemoryStorage", [&] { return PVIPBSetCurrentMemoryStorage(port, "SM"); }},
        {"PVIPBGetAllMemoryStorages",
         [&] { return PVIPBGetAllMemoryStorages(port, buffer, &size, &count); }},
        {"PVIPBGetCurrentMemoryStorage",
         [&] { return PVIPBGetCurrentMemoryStorage(port, buffer, &size); }},
        {"PVIPBGetProperties",
         [&] { return PVIPBGetProperties(port, &first, &last, &numberLength, &textLength); }},
        {"PVIDeviceSetCurrentCharSet", [&] { return PVIDeviceSetCurrentCharSet(port, "GSM"); }},
        {"PVIDeviceGetCurrentCharSet",
         [&] { return PVIDeviceGetCurrentCharSet(port, buffer, &size); }},
        {"PVIDeviceGetAllCharSets",
         [&] { return PVIDeviceGetAllCharSets(port, buffer, &size, &count); }},
    };
    for (bool initialised : {false, true}) {
        ASSERT_EQ(initialised ? PVSyncInit(0) : PVSyncExit(0), REVOVU_OK);
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(std::string(name) + (initialised ? " after init" : " before init"));
            std::memset(buffer, '#', sizeof buffer);
            std::memset(text, '#', sizeof text);
            size = textSize = sizeof buffer;
            EXPECT_EQ(call(), REVOVU_OK);
            EXPECT_EQ(size, static_cast<int32_t>(sizeof buffer));
            EXPECT_EQ(textSize, static_cast<int32_t>(sizeof text));
            EXPECT_EQ(buffer[0], '#');
            EXPECT_EQ(text[0], '#');
            EXPECT_EQ(count, kUnset);
            EXPECT_EQ(index, 3);
            EXPECT_EQ(first, kUnset);
            EXPECT_EQ(last, kUnset);
            EXPECT_EQ(numberLength, kUnset);
            EXPECT_EQ(textLength, kUnset);
        }
    }
    // The list of ports is the exception to the exception: no port at all is a failure.
    size = sizeof buffer;
    EXPECT_EQ(PVIDeviceGetPorts(buffer, &size, &count), REVOVU_FAILED);
    EXPECT_EQ(size, static_cast<int32_t>(sizeof buffer));
    EXPECT_EQ(count, kUnset);
    EXPECT_EQ(PVSyncExit(0), REVOVU_OK);
}

}  // namespace
