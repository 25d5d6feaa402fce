#include "telephony/provider_library.h"

#include <dlfcn.h>

#include "platform/plugin_library.h"

namespace revovu::telephony {
namespace {

void* ProviderHandle() {
    // Opened once; a failure is remembered as well. Never closed: the stubs keep addresses in it.
    static void* const handle = OpenPluginLibrary(kProviderFileName, "REVOVU_TELEPHONY_PROVIDER");
    return handle;
}

}  // namespace

void* LookUpProviderFunction(const char* name) {
    void* handle = ProviderHandle();
    return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace revovu::telephony
