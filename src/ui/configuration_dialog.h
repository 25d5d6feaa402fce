// The settings sheet as the exported PVLibraryConfigDlg opens it: one at a time per process.
#pragma once

#include <cstdint>

namespace revovu {
class CComponent;
}

namespace revovu::ui {

inline constexpr int32_t kAllPages = 1;
inline constexpr int32_t kPortsAndServicesPages = 3;

// -1 without a component, 5 while it is not initialised, 3 for a type other than 1 (all
// pages) and 3 (Ports and Services), 60 when a sheet is open already (it is brought to the
// front); otherwise 0 once the sheet has been shown modally, with its changes flag stored
// through changes (which may be null).
int32_t ConfigurationDialog(CComponent* component, int32_t parent, int32_t type, int32_t* changes);

}  // namespace revovu::ui
