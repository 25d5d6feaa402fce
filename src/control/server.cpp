/*
 * Registers, unregisters and serves the control's one class. Registration and removal expand the
 * same script with the library's own path, which also goes to the type library registration. Class
 * requests end in a factory built on PviCtl::Create, and the module lock count decides whether
 * unloading is allowed.
 */
#include "control/server.h"

#include <dlfcn.h>

#include <filesystem>

#include "control/com/class_factory.h"
#include "control/com/module_lock.h"
#include "control/com/registrar_script.h"
#include "control/com/type_library_registration.h"
#include "control/pvi_ctl.h"
#include "control/pvi_type_library.h"
#include "control/registration_script.h"

namespace revovu::control {
namespace {

ParsedScript Script() {
    return ParseRegistrarScript(kRegistrationScript, {{"MODULE", ModulePath()}});
}

}  // namespace

std::string ModulePath() {
    Dl_info info{};
    // The lookup uses an address inside this library, so it finds this module and not the host
    // program.
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::error_code ignored;
    auto path = std::filesystem::absolute(info.dli_fname, ignored);
    // An empty path means the absolute form could not be made; the loader's own name then serves.
    return path.empty() ? std::string(info.dli_fname) : path.string();
}

HRESULT RegisterServer() {
    const ParsedScript script = Script();
    if (!script.error.empty() || !RegisterScript(script.roots)) {
        return SELFREG_E_CLASS;
    }
    return RegisterTypeLibrary(PviTypeLibrary(), ModulePath()) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterServer() {
    UnregisterScript(Script().roots);
    return S_OK;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (clsid != CLSID_PVICtl) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return GetClassFactory(&PviCtl::Create, riid, out);
}

HRESULT CanUnloadNow() {
    return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

}  // namespace revovu::control
