#include "telephony/provider_library.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <string>
#include <string_view>

namespace revovu::telephony {
namespace {

constexpr const char* kProviderVariable = "REVOVU_TELEPHONY_PROVIDER";
// Unresolved names would fail at an arbitrary later call: resolve all at the open instead.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;

// The provider's path in the folder of the library or program that holds this code; empty
// when that object's path has no folder in it.
std::string PathBesideThisCode() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LookUpProviderFunction), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    const std::string_view object = info.dli_fname;
    const std::size_t slash = object.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return std::string(object.substr(0, slash + 1)) + kProviderFileName;
}

void* OpenProvider() {
    // Not taken from the environment of a set-user-ID program: it names code to run.
    const char* chosen = secure_getenv(kProviderVariable);
    if (chosen != nullptr && *chosen != '\0') {
        return dlopen(chosen, kOpenFlags);
    }
    const std::string beside = PathBesideThisCode();
    if (!beside.empty()) {
        if (void* handle = dlopen(beside.c_str(), kOpenFlags)) {
            return handle;
        }
    }
    return dlopen(kProviderFileName, kOpenFlags);
}

void* ProviderHandle() {
    // Opened once; a failure is remembered as well. Never closed: the stubs keep addresses in it.
    static void* const handle = OpenProvider();
    return handle;
}

}  // namespace

void* LookUpProviderFunction(const char* name) {
    void* handle = ProviderHandle();
    return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace revovu::telephony
