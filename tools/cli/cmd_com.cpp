// revovu com: the COM server's registration in HKEY_CLASSES_ROOT and its type library.
#include <cstdio>
#include <iostream>
#include <string>

#include "com_typelib_text.h"
#include "command.h"
#include "platform/registry.h"
#include "revovu/com.h"

namespace revovu::cli {
namespace {

using namespace revovu::com;

std::string Hex(HRESULT hr) {
    // "0x", eight digits and the terminator need 11 bytes. The cast makes a negative HRESULT print
    // as its bit pattern, so E_FAIL becomes 0x80004005.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The control's type library, as a host finds it: class factory, control, class information.
ITypeLib* ControlTypeLibrary() {
    IClassFactory* factory = nullptr;
    if (FAILED(DllGetClassObject(CLSID_PVICtl, IID_IClassFactory,
                                 reinterpret_cast<void**>(&factory)))) {
        return nullptr;
    }
    IProvideClassInfo* classInfo = nullptr;
    // The HRESULT is not looked at; classInfo starts as null and the check below decides. The
    // factory is released first, so both paths drop it.
    factory->CreateInstance(nullptr, IID_IProvideClassInfo, reinterpret_cast<void**>(&classInfo));
    factory->Release();
    if (classInfo == nullptr) {
        return nullptr;
    }
    ITypeInfo* info = nullptr;
    ITypeLib* library = nullptr;
    if (SUCCEEDED(classInfo->GetClassInfo(&info))) {
        // The library comes with its own reference and outlives info and classInfo; the caller
        // must release it. If this fails, library stays null and the caller reports it.
        info->GetContainingTypeLib(&library, nullptr);
        info->Release();
    }
    classInfo->Release();
    return library;
}

void Register() {
    const HRESULT hr = DllRegisterServer();
    if (FAILED(hr)) {
        // Adds the registry's own explanation, if it has one, to the bare code.
        const std::string problem = reg::WriteProblem();
        std::cerr << "revovu: registering failed (" << Hex(hr) << ")"
                  << (problem.empty() ? "" : ": " + problem) << "\n";
        ExitWith(1);
        return;
    }
    std::cout << "registered PVIClt.PVIClt.1 and its type library in HKEY_CLASSES_ROOT\n";
}

void Unregister() {
    DllUnregisterServer();
    std::cout << "unregistered PVIClt.PVIClt.1 (the type library stays registered)\n";
}

void PrintTypeLibrary() {
    ITypeLib* library = ControlTypeLibrary();
    if (library == nullptr) {
        std::cerr << "revovu: the control gives no type library\n";
        ExitWith(1);
        return;
    }
    std::cout << TypeLibraryText(*library);
    library->Release();
}

void Setup(CLI::App& app) {
    auto* com = app.add_subcommand("com", "The COM control: registration and type library");
    // Exactly one of the subcommands below must be given; "com" alone is a usage error.
    com->require_subcommand(1);
    com->add_subcommand("register", "Write the control's entries to HKEY_CLASSES_ROOT")
        ->callback(Register);
    com->add_subcommand("unregister", "Remove the control's entries from HKEY_CLASSES_ROOT")
        ->callback(Unregister);
    com->add_subcommand("typelib", "Print the control's type library as IDL")
        ->callback(PrintTypeLibrary);
}

// Constructed during static initialization, which is how Setup gets attached to the name "com"
// without a call from here.
CommandRegistration registration("com", Setup);

}  // namespace
}  // namespace revovu::cli
