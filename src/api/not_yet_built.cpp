// Families whose work is still being built: they link, and answer -1 (failed) until then.
#include "revovu/revovu.h"

extern "C" {

int32_t PVLibraryConfigDlg(int32_t, int32_t, const char*, int32_t*) {
    return REVOVU_FAILED;
}
int32_t PVILibraryConfigDlg(int32_t, int32_t*) {
    return REVOVU_FAILED;
}
int32_t PVILibraryConfigDlgEx(int32_t, int32_t, const char*, int32_t*) {
    return REVOVU_FAILED;
}

}  // extern "C"
