// Families whose work is still being built: they link, and answer -1 (failed) until then.
#include "revovu/revovu.h"

extern "C" {

int32_t PVMessageSend(int32_t*, const char*, const char*, const char*, const char*, PVDATE,
                      int32_t, const char*) {
    return REVOVU_FAILED;
}
int32_t PVIMessageSend(int32_t*, const char*, const char*, const char*, PVDATE, int32_t,
                       const char*) {
    return REVOVU_FAILED;
}
int32_t PVMessageDelete(int32_t, int32_t*, const char*) { return REVOVU_FAILED; }
int32_t PVIMessageDelete(int32_t, int32_t*) { return REVOVU_FAILED; }


int32_t PVSpoolerStart(int32_t*) { return REVOVU_FAILED; }
int32_t PVSpoolerStop(int32_t*) { return REVOVU_FAILED; }
int32_t PVSpoolerTransmitNow(int32_t*) { return REVOVU_FAILED; }
int32_t PVSpoolerGetStatus(int32_t, int32_t*, int32_t*, int32_t*) { return REVOVU_FAILED; }
int32_t PVISpoolerStart(int32_t*) { return REVOVU_FAILED; }
int32_t PVISpoolerStop(int32_t*) { return REVOVU_FAILED; }
int32_t PVISpoolerTransmitNow(int32_t*) { return REVOVU_FAILED; }
int32_t PVISpoolerGetStatus(int32_t, int32_t*, int32_t*, int32_t*) { return REVOVU_FAILED; }

int32_t PVLibraryConfigDlg(int32_t, int32_t, const char*, int32_t*) { return REVOVU_FAILED; }
int32_t PVILibraryConfigDlg(int32_t, int32_t*) { return REVOVU_FAILED; }
int32_t PVILibraryConfigDlgEx(int32_t, int32_t, const char*, int32_t*) { return REVOVU_FAILED; }

int32_t PVIPBReadEntry(const char*, int32_t, char*, char*, int32_t*, int32_t*) {
    return REVOVU_FAILED;
}
int32_t PVIPBWriteEntry(const char*, const char*, const char*, int32_t*) { return REVOVU_FAILED; }
int32_t PVIPBDeleteEntry(const char*, int32_t) { return REVOVU_FAILED; }
int32_t PVIPBSetCurrentMemoryStorage(const char*, const char*) { return REVOVU_FAILED; }
int32_t PVIPBGetAllMemoryStorages(const char*, char*, int32_t*, int32_t*) { return REVOVU_FAILED; }
int32_t PVIPBGetCurrentMemoryStorage(const char*, char*, int32_t*) { return REVOVU_FAILED; }
int32_t PVIPBGetProperties(const char*, int32_t*, int32_t*, int32_t*, int32_t*) {
    return REVOVU_FAILED;
}
int32_t PVIDeviceSetCurrentCharSet(const char*, const char*) { return REVOVU_FAILED; }
int32_t PVIDeviceGetCurrentCharSet(const char*, char*, int32_t*) { return REVOVU_FAILED; }
int32_t PVIDeviceGetAllCharSets(const char*, char*, int32_t*, int32_t*) { return REVOVU_FAILED; }
int32_t PVIDeviceGetPorts(char*, int32_t*, int32_t*) { return REVOVU_FAILED; }

}  // extern "C"
