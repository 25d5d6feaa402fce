/*
 * Moves one service profile between its fields and the values of its registry subkey. The
 * kStoredFields table pairs each value name with a pointer to the field, and ReadField and
 * WriteField follow it, choosing the conversion from the field's type, so a new field of a type
 * that Member lists needs only a row there. Load fills a separate object and copies it over this
 * one only once the values are accepted, while Save and DeleteKey find the subkey by the current
 * name. All three test the name before a path is built from it.
 */
#include "services/service.h"

#include <span>
#include <type_traits>
#include <variant>

#include "platform/registry.h"
#include "services/service_alphabet.h"
#include "services/service_key.h"

namespace revovu {
namespace {

using Member = std::variant<uint32_t CService::*, std::string CService::*, bool CService::*,
                            int32_t CService::*, pdu::Alphabet CService::*>;

struct StoredField {
    const char* valueName;
    Member member;
};

// The values in the order they are written; loading reads all but the first.
constexpr StoredField kStoredFields[] = {
    {"Component Type", &CService::componentType},
    {"Name", &CService::name},
    {"Port", &CService::port},
    {"SMSC", &CService::smsc},
    {"Countrycode", &CService::countryCode},
    {"Prefix", &CService::prefix},
    {"Splitting", &CService::splitting},
    {"Optimize Splitting", &CService::optimizeSplitting},
    {"Enumerate Splitting", &CService::enumerateSplitting},
    {"NBS Splitting", &CService::nbsSplitting},
    {"Resend Attempts", &CService::resendAttempts},
    {"Add Before Message", &CService::addBeforeMessage},
    {"Use Notification String", &CService::useNotificationString},
    {"Status Report", &CService::statusReport},
    {"Default Options", &CService::defaultOptions},
    {"Alphabet", &CService::alphabet},
    {"Concatenate", &CService::concatenate},
};

void ReadField(const reg::Key& key, const StoredField& field, CService& service) {
    std::visit(
        [&](auto member) {
            // The variant holds a pointer to member, so this reaches the field itself, and the
            // field's type picks the branch at compile time.
            auto& target = service.*member;
            using Field = std::remove_reference_t<decltype(target)>;
            if constexpr (std::is_same_v<Field, std::string>) {
                key.ReadString(field.valueName, target);
            } else if constexpr (std::is_same_v<Field, pdu::Alphabet>) {
                // A number no alphabet has (from a later version, or typed by hand) reads as a
                // missing value.
                uint32_t number = 0;
                if (key.ReadNumber(field.valueName, number)) {
                    target = AlphabetOfNumber(number).value_or(target);
                }
            } else {
                uint32_t number = 0;
                if (key.ReadNumber(field.valueName, number)) {
                    // Signed fields are stored through uint32_t, so 4294967295 comes back as -1;
                    // for a bool, any number but 0 reads as true.
                    target = static_cast<Field>(number);
                }
            }
        },
        field.member);
}

void WriteField(const reg::Key& key, const StoredField& field, const CService& service) {
    std::visit(
        [&](auto member) {
            const auto& value = service.*member;
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>) {
                key.WriteString(field.valueName, value);
            } else {
                key.WriteNumber(field.valueName, static_cast<uint32_t>(value));
            }
        },
        field.member);
}

bool HasSmsComponentType(const reg::Key& key) {
    uint32_t type = 0;
    return key.ReadNumber("Component Type", type) && type == kSmsComponentType;
}

}  // namespace

bool CService::Load(std::string_view subkeyName, bool requireType) {
    if (!IsStorableServiceName(subkeyName)) {
        return false;
    }
    const auto key = reg::Key::Open(reg::Root::LocalMachine, ServiceKeyPath(subkeyName));
    if (!key || (requireType && !HasSmsComponentType(*key))) {
        return false;
    }
    CService loaded;
    loaded.name = subkeyName;
    // The component type was checked, not read: a profile is always of the SMS kind.
    for (const StoredField& field : std::span(kStoredFields).subspan(1)) {
        ReadField(*key, field, loaded);
    }
    // A "Name" value may rename the profile, but never into a name that reaches another key.
    if (!IsStorableServiceName(loaded.name)) {
        return false;
    }
    *this = loaded;
    // The saved copy has component type 1 from its default, so a later Load with requireType
    // accepts it. It goes to the subkey of the loaded name, which a "Name" value may have made
    // different from subkeyName. The result of the save does not change what Load returns.
    if (!requireType) {
        Save();
    }
    return true;
}

bool CService::Save() const {
    if (!IsStorableServiceName(name)) {
        return false;
    }
    const auto key = reg::Key::Create(reg::Root::LocalMachine, ServiceKeyPath(name));
    if (!key) {
        return false;
    }
    // Unlike loading, this includes the first row: the component type is what Load looks for when
    // requireType is set.
    for (const StoredField& field : kStoredFields) {
        WriteField(*key, field, *this);
    }
    return true;
}

bool CService::DeleteKey() const {
    // The name is tested first, so no path is built and no key deleted for a name that is empty or
    // holds a backslash.
    return IsStorableServiceName(name) &&
           reg::DeleteKey(reg::Root::LocalMachine, ServiceKeyPath(name));
}

std::string CService::PropertiesText() const {
    // Splitting with enumeration but without optimizing gives 1 + 4 = 5; with country code 49,
    // prefix 0, port COM1 and no smsc the text is "SMS|49;0|COM1||5".
    const int splittingSum =
        (splitting ? 1 : 0) + (optimizeSplitting ? 2 : 0) + (enumerateSplitting ? 4 : 0);
    return "SMS|" + countryCode + ";" + prefix + "|" + port + "|" + smsc + "|" +
           std::to_string(splittingSum);
}

}  // namespace revovu
