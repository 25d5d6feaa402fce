// The configuration dialog: the settings sheet, shown modally on the calling thread through
// the dialog backend (the headless one ends it as cancelled).
#include "core/component.h"
#include "revovu/revovu.h"
#include "ui/configuration_dialog.h"

extern "C" {

int32_t PVLibraryConfigDlg(int32_t parent, int32_t type, const char*, int32_t* changes) {
    return revovu::ui::ConfigurationDialog(revovu::TheComponent(), parent, type, changes);
}

int32_t PVILibraryConfigDlg(int32_t parent, int32_t* changes) {
    return PVLibraryConfigDlg(parent, revovu::ui::kAllPages, "", changes);
}

int32_t PVILibraryConfigDlgEx(int32_t parent, int32_t type, const char* parameter,
                              int32_t* changes) {
    return PVLibraryConfigDlg(parent, type, parameter, changes);
}

}  // extern "C"
