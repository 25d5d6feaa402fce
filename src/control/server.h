// The in-process server: its registry entries, its class object and whether it may go.
#pragma once

#include <string>

#include "revovu/com.h"

namespace revovu::control {

// Writes the registrar script's entries (%MODULE% the library's path) and registers the type
// library; SELFREG_E_CLASS or SELFREG_E_TYPELIB when the store refused a write.
com::HRESULT RegisterServer();
// Removes the script's entries as its marks allow; the type library stays registered.
com::HRESULT UnregisterServer();
com::HRESULT GetClassObject(com::REFCLSID clsid, com::REFIID riid, void** out);
com::HRESULT CanUnloadNow();

// The full path of the library that holds this code.
std::string ModulePath();

}  // namespace revovu::control
