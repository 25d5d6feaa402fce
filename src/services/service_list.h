// The service profiles of the machine and the name of the default service, as one list kept
// in step with the registry. The list has no lock: it is used on the host's threads only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/service.h"

namespace revovu {

class CServiceList {
  public:
    // Reloads every profile named in "Services" (after converting the older "Velto Services"
    // list) and the default name. False when the services key cannot be opened; the list is
    // then empty.
    bool LoadAll();

    size_t count() const { return profiles_.size(); }
    // Copies of the profiles, in list order; changes go through Add, Modify and Delete.
    std::vector<CService> profiles() const { return profiles_; }

    // Names compare exactly, byte for byte.
    bool Find(std::string_view name, CService& target) const;
    // Also true for a name that the stored "Services" value lists but that did not load.
    bool Exists(std::string_view name) const;

    // Refused: a name that cannot be stored, that exists, or that the registry would take for
    // another profile's subkey (key names ignore letter case).
    bool Add(const CService& profile);
    // Gives the profile under oldName the new values; a new name renames it, unless that name
    // is refused as for Add.
    bool Modify(std::string_view oldName, const CService& profile);
    // Removes the profile, its subkey and its name in "Services"; true if it was in the list.
    bool Delete(std::string_view name);

    // Whether the name is that of a profile other than keep (listed or stored), or would take
    // such a profile's subkey: the registry's key names ignore letter case.
    bool IsNameTaken(std::string_view name, std::optional<std::string_view> keep) const;

    // Every name followed by "|".
    std::string NamesText() const;

    const std::string& defaultName() const { return defaultName_; }
    // Holds the name and writes "Default Service"; false when the key cannot be created or
    // the name could not be read back.
    bool SetDefault(std::string_view name);

  private:
    std::vector<CService>::iterator Position(std::string_view name);
    CService* Listed(std::string_view name);
    const CService* Listed(std::string_view name) const;
    void LoadNamed(const std::vector<std::string>& names, bool requireType);
    void ConvertOlderList(const std::vector<std::string>& names);
    bool AppendToStoredList(std::string_view name) const;

    std::vector<CService> profiles_;
    std::string defaultName_;
};

}  // namespace revovu
