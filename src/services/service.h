// One service profile: through which port a message goes, which service centre it names, how
// a long text is split and how often a failed send is tried again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdu/gsm_text.h"

namespace revovu {

// The only kind of service there is.
inline constexpr uint32_t kSmsComponentType = 1;

class CService {
  public:
    CService() = default;
    CService(const CService&) = default;
    CService& operator=(const CService&) = default;
    virtual ~CService() = default;

    bool operator==(const CService&) const = default;

    // Reads the profile stored under the subkey of that name; a missing value leaves its field
    // at the default, and a missing "Name" value leaves the subkey's name. With requireType a
    // subkey without "Component Type" 1 is not a profile. Without it (profiles of the older
    // layout) the profile is saved at once in the current form. False when not loaded.
    bool Load(std::string_view subkeyName, bool requireType);
    // Writes the values under the subkey named by the profile's name; false when the
    // name cannot be a subkey or the subkey cannot be created.
    bool Save() const;
    // Removes the profile's subkey; true when the registry deleted it.
    bool DeleteKey() const;

    // "SMS|countrycode;prefix|port|SMSC|n", n summing 1 splitting, 2 optimized, 4 enumerated.
    // The alphabet stays out of it: hosts read the last field as that sum.
    std::string PropertiesText() const;

    uint32_t componentType = kSmsComponentType;
    std::string name;
    std::string port;
    std::string smsc;
    // Country code and prefix are kept and shown, but submission completes a destination
    // only from its own fields.
    std::string countryCode;
    std::string prefix;
    bool splitting = false;
    bool optimizeSplitting = false;
    bool enumerateSplitting = false;
    bool nbsSplitting = false;
    int32_t resendAttempts = 0;
    std::string addBeforeMessage;
    // The add-before text only for messages that ask for a delivery notification.
    bool useNotificationString = false;
    // Every part of its messages asks for a delivery report (the option bit
    // kOptionStatusReport), whatever options the message gives.
    bool statusReport = false;
    // Options for a submitted message that gives none.
    int32_t defaultOptions = 0;
    // How the text of its messages may travel. Profiles stored before there was a choice have
    // no value: the fixed default-alphabet table.
    pdu::Alphabet alphabet = pdu::Alphabet::kDefault;
    // A long text goes out as parts that the receiving phone joins into one message, in place
    // of the "k/n " numbering; enumerate and socket splitting are then ignored. Profiles
    // stored before it existed have no value: off.
    bool concatenate = false;
};

}  // namespace revovu
