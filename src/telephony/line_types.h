// The binary interface between the telephony stubs and a provider library: handles, the
// country list structure and the result codes, in the layout of the published telephony
// interface, so a provider built elsewhere for it answers our stubs unchanged.
#pragma once

#include <cstdint>

namespace revovu::telephony {

using LineAppHandle = uint32_t;  // one application's connection, from lineInitialize
using LineHandle = uint32_t;     // an opened line device
using CallHandle = uint32_t;     // a call on a line

// Line events of an application: device, message, callback instance, three parameters.
using LineCallback = void (*)(uint32_t device, uint32_t message, uintptr_t instance,
                              uintptr_t param1, uintptr_t param2, uintptr_t param3);

// Structures that only a provider with line devices fills; the stubs pass them through.
struct LineDevCaps;
struct LineAddressStatus;
struct LineCallStatus;
struct LineCallParams;
struct LineExtensionId;
struct VarString;

// The fixed part of the country list. The caller sets totalSize to the bytes it provides;
// the provider reports neededSize for the whole list and fills the entries only when they
// fit. Offsets count from the start of this structure.
struct LineCountryList {
    uint32_t totalSize;
    uint32_t neededSize;
    uint32_t usedSize;
    uint32_t numCountries;
    uint32_t countryListSize;  // bytes of the entry array
    uint32_t countryListOffset;
};
static_assert(sizeof(LineCountryList) == 24);

// One country of the list. Each text is a size (bytes with the terminating zero, 0 for no
// text) and an offset from the start of the list.
struct LineCountryEntry {
    uint32_t countryId;
    uint32_t countryCode;    // the international dialling code: 49 for Germany
    uint32_t nextCountryId;  // the entry that follows in the provider's order, 0 after the last
    uint32_t countryNameSize;
    uint32_t countryNameOffset;
    uint32_t sameAreaRuleSize;
    uint32_t sameAreaRuleOffset;
    uint32_t longDistanceRuleSize;
    uint32_t longDistanceRuleOffset;
    uint32_t internationalRuleSize;
    uint32_t internationalRuleOffset;
};
static_assert(sizeof(LineCountryEntry) == 44);

inline constexpr uint32_t kAllCountries = 0;             // lineGetCountry: every country
inline constexpr uint32_t kLineApiVersion = 0x00030000;  // the version we ask for
inline constexpr uint32_t kOldestLineApiVersion = 0x00010004;

// Results: 0 is success, failures have the top bit set.
inline constexpr int32_t kLineOk = 0;
inline constexpr int32_t kLineErrIncompatibleApiVersion = static_cast<int32_t>(0x8000000C);
inline constexpr int32_t kLineErrInvalAppHandle = static_cast<int32_t>(0x80000014);
inline constexpr int32_t kLineErrInvalCountryCode = static_cast<int32_t>(0x80000022);
inline constexpr int32_t kLineErrInvalPointer = static_cast<int32_t>(0x80000035);
inline constexpr int32_t kLineErrNoDevice = static_cast<int32_t>(0x80000042);
inline constexpr int32_t kLineErrNoMem = static_cast<int32_t>(0x80000044);
inline constexpr int32_t kLineErrOperationFailed = static_cast<int32_t>(0x80000048);
inline constexpr int32_t kLineErrOperationUnavail = static_cast<int32_t>(0x80000049);
inline constexpr int32_t kLineErrReinit = static_cast<int32_t>(0x80000052);
inline constexpr int32_t kLineErrStructureTooSmall = static_cast<int32_t>(0x8000004D);

}  // namespace revovu::telephony
