// Families whose work is still being built: they link, and answer -1 (failed) until then.
#include "core/component.h"
#include "revovu/revovu.h"

extern "C" {

// The checks before the sheet opens hold already: -1 without component, 5 before the start,
// 3 for a type other than 1 or 3. The sheet itself still answers -1.
int32_t PVLibraryConfigDlg(int32_t, int32_t type, const char*, int32_t*) {
    revovu::CComponent* component = revovu::TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    if (!component->IsInitialised()) {
        return REVOVU_NOT_INITIALISED;
    }
    return type == 1 || type == 3 ? REVOVU_FAILED : REVOVU_NOT_SUPPORTED;
}
int32_t PVILibraryConfigDlg(int32_t, int32_t*) {
    return REVOVU_FAILED;
}
int32_t PVILibraryConfigDlgEx(int32_t, int32_t, const char*, int32_t*) {
    return REVOVU_FAILED;
}

}  // extern "C"
