/*
 * Keeps the loaded profiles in step with the registry, where each profile has a subkey, "Services"
 * lists the names and a further value holds the default name. LoadAll fills the list from there,
 * and Add, Modify and Delete then change both sides. Lookups in the list compare names byte for
 * byte, while IsNameTaken folds them first, because two spellings can mean one subkey. Loading
 * reads a name list through a limited buffer, so AppendToStoredList refuses one that would outgrow
 * it.
 */
#include "services/service_list.h"

#include <algorithm>
#include <limits>

#include "platform/name_list.h"
#include "platform/registry.h"
#include "platform/registry_names.h"
#include "services/service_key.h"

namespace revovu {
namespace {

constexpr const char* kServicesValue = "Services";
constexpr const char* kOlderServicesValue = "Velto Services";
constexpr const char* kDefaultServiceValue = "Default Service";

// Rewrites of "Services" read the whole stored text, so that a list which outgrew the read
// buffer is never cut back to nothing.
constexpr size_t kWholeValue = std::numeric_limits<size_t>::max();

std::optional<reg::Key> OpenServicesKey() {
    return reg::Key::Open(reg::Root::LocalMachine, kServicesKey);
}

std::string ReadList(const reg::Key& key, const char* valueName) {
    std::string list;
    key.ReadString(valueName, list, reg::kListBuffer);
    return list;
}

std::vector<std::string> StoredNames() {
    const auto key = OpenServicesKey();
    return key ? SplitNameList(ReadList(*key, kServicesValue)) : std::vector<std::string>{};
}

bool SameSubkey(std::string_view a, std::string_view b) {
    return reg::FoldName(a) == reg::FoldName(b);
}

}  // namespace

bool CServiceList::LoadAll() {
    profiles_.clear();
    defaultName_.clear();
    const auto key = OpenServicesKey();
    if (!key) {
        return false;
    }
    // Read before the conversion, which itself appends to "Services". Converted profiles are in
    // the list by the time LoadNamed runs, so it needs only the names that were there before, and
    // the converted ones come first in memory.
    const std::string current = ReadList(*key, kServicesValue);
    const std::string older = ReadList(*key, kOlderServicesValue);
    if (!older.empty()) {
        key->DeleteValue(kOlderServicesValue);
        ConvertOlderList(SplitNameList(older));
    }
    LoadNamed(SplitNameList(current), true);
    key->ReadString(kDefaultServiceValue, defaultName_);
    return true;
}

void CServiceList::ConvertOlderList(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        CService profile;
        if (profile.Load(name, false)) {  // saves it in the current form
            // Add refuses a name that "Services" already holds. LoadNamed then picks that profile
            // up, since Load has just saved it with its component type.
            Add(profile);
        }
    }
}

void CServiceList::LoadNamed(const std::vector<std::string>& names, bool requireType) {
    for (const std::string& name : names) {
        CService profile;
        // The first profile of a name wins; one that does not load is dropped.
        if (profile.Load(name, requireType) && !Listed(profile.name)) {
            profiles_.push_back(std::move(profile));
        }
    }
}

std::vector<CService>::iterator CServiceList::Position(std::string_view name) {
    return std::find_if(profiles_.begin(), profiles_.end(),
                        [name](const CService& p) { return p.name == name; });
}

// The pointer holds only until profiles_ gains or loses an element, so use it before any call to
// Add or Delete.
CService* CServiceList::Listed(std::string_view name) {
    auto found = Position(name);
    return found == profiles_.end() ? nullptr : &*found;
}

const CService* CServiceList::Listed(std::string_view name) const {
    // The other overload only searches, so nothing is modified through the cast.
    return const_cast<CServiceList*>(this)->Listed(name);
}

bool CServiceList::Find(std::string_view name, CService& target) const {
    const CService* listed = Listed(name);
    if (!listed) {
        return false;
    }
    target = *listed;
    return true;
}

bool CServiceList::Exists(std::string_view name) const {
    if (Listed(name)) {
        return true;
    }
    const auto key = OpenServicesKey();
    return key && NameListHolds(ReadList(*key, kServicesValue), name);
}

bool CServiceList::IsNameTaken(std::string_view name, std::optional<std::string_view> keep) const {
    // With keep "Office", the name "OFFICE" folds to the same subkey but is not taken, because the
    // stored "Office" equals keep exactly; a profile may thus change the case of its own name.
    // Without a keep, the second comparison is true for every name.
    auto other = [&](std::string_view taken) { return SameSubkey(taken, name) && taken != keep; };
    return std::any_of(profiles_.begin(), profiles_.end(),
                       [&](const CService& p) { return other(p.name); }) ||
           std::ranges::any_of(StoredNames(), other);
}

bool CServiceList::Add(const CService& profile) {
    if (!IsStorableServiceName(profile.name) || IsNameTaken(profile.name, std::nullopt)) {
        return false;
    }
    // The subkey is written before the name is listed, so a failure here leaves "Services"
    // untouched. The list in memory changes last, once both writes have succeeded.
    if (!profile.Save()) {
        return false;
    }
    if (!AppendToStoredList(profile.name)) {
        profile.DeleteKey();  // not listed, so it would never load
        return false;
    }
    profiles_.push_back(profile);
    return true;
}

bool CServiceList::AppendToStoredList(std::string_view name) const {
    const auto key = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    bool fits = false;
    const bool written =
        key && key->UpdateString(
                   kServicesValue,
                   [&](const std::optional<std::string>& stored) -> std::optional<std::string> {
                       std::string list = AppendToNameList(stored.value_or(""), name);
                       // A list that would not fit the read buffer could not be loaded again.
                       fits = list.size() < reg::kListBuffer;
                       return fits ? std::optional(list) : std::nullopt;
                   },
                   kWholeValue);
    // The callback may have declined to write because the list was too long, so fits counts as
    // well as the result of the update.
    return written && fits;
}

bool CServiceList::Modify(std::string_view oldName, const CService& profile) {
    if (!IsStorableServiceName(profile.name) || IsNameTaken(profile.name, oldName)) {
        return false;
    }
    CService* listed = Listed(oldName);
    if (!listed) {
        return false;
    }
    if (profile.name == oldName) {
        *listed = profile;
        return listed->Save();
    }
    // This must be a copy, because Delete erases the element that listed points to. Deleting has
    // to come before Add, which would otherwise find the old name and refuse a rename from
    // "Office" to "OFFICE". A renamed profile moves to the end of the list.
    const CService previous = *listed;
    Delete(oldName);
    if (Add(profile)) {
        return true;
    }
    Add(previous);  // the registry failed: keep the old profile rather than lose it
    return false;
}

bool CServiceList::Delete(std::string_view name) {
    auto found = Position(name);
    const bool listed = found != profiles_.end();
    if (listed) {
        found->DeleteKey();
        profiles_.erase(found);
    }
    // This part also runs for a name that is not in the list, so an entry whose profile did not
    // load can still be taken out of "Services"; the result is false all the same.
    const auto key = OpenServicesKey();
    if (!key) {
        return false;
    }
    key->UpdateString(
        kServicesValue,
        [name](const std::optional<std::string>& stored) -> std::optional<std::string> {
            if (!stored) {
                return std::nullopt;
            }
            return RemoveFromNameList(*stored, name);
        },
        kWholeValue);
    return listed;
}

std::string CServiceList::NamesText() const {
    std::vector<std::string> names;
    for (const CService& profile : profiles_) {
        names.push_back(profile.name);
    }
    return JoinNameList(names);
}

bool CServiceList::SetDefault(std::string_view name) {
    if (name.size() >= reg::kStringBuffer) {
        return false;
    }
    // Memory keeps the new name even when the write below fails. The name is not compared with the
    // profiles, so the default may name none of them.
    defaultName_ = name;
    const auto key = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    return key && key->WriteString(kDefaultServiceValue, defaultName_);
}

}  // namespace revovu
