/*
 * Answers questions about the library itself from constants and the string table, so nothing here
 * needs the component or a start. Texts leave through CopyOut, whose status is handed back
 * unchanged. The PVI functions forward to their PV namesakes.
 */
#include "api/copy_rule.h"
#include "platform/string_table.h"
#include "revovu/revovu.h"

namespace {
constexpr unsigned kLibraryNameEntry = 148;  // "Parvela GSM/PCS"
}

extern "C" {

int32_t PVLibraryGetInfoString(int32_t, int32_t, int32_t, int32_t) {
    return REVOVU_NOT_SUPPORTED;
}

int32_t PVLibraryGetName(char* buffer, int32_t* size) {
    return revovu::api::CopyOut(revovu::LoadString(kLibraryNameEntry), buffer, size);
}

int32_t PVLibraryGetAPIVersion(int32_t* version) {
    if (version == nullptr) {
        return REVOVU_FAILED;
    }
    *version = 1;
    return REVOVU_OK;
}

int32_t PVComponentGetNames(char* buffer, int32_t* size, int32_t* count) {
    // The list holds one name, closed by "|".
    int32_t status =
        revovu::api::CopyOut(revovu::LoadString(kLibraryNameEntry) + "|", buffer, size);
    // Written whatever the copy gave, so a call that only asks for the size learns the count too.
    if (count != nullptr) {
        *count = 1;
    }
    return status;
}

int32_t PVILibraryGetInfoString(int32_t a, int32_t b, int32_t c, int32_t d) {
    return PVLibraryGetInfoString(a, b, c, d);
}
int32_t PVILibraryGetName(char* buffer, int32_t* size) {
    return PVLibraryGetName(buffer, size);
}
int32_t PVILibraryGetAPIVersion(int32_t* version) {
    return PVLibraryGetAPIVersion(version);
}

}  // extern "C"
