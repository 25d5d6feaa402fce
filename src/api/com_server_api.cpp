// The four entry points of an in-process COM server, and the string and variant functions its
// hosts use with it.
#include "control/com/bstr.h"
#include "control/com/variant.h"
#include "control/server.h"
#include "revovu/com.h"

using namespace revovu::com;

extern "C" {

HRESULT DllRegisterServer(void) {
    return revovu::control::RegisterServer();
}
HRESULT DllUnregisterServer(void) {
    return revovu::control::UnregisterServer();
}
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    return revovu::control::GetClassObject(clsid, riid, object);
}
// By COM's rules S_OK lets the host unload the library, and S_FALSE keeps it loaded.
HRESULT DllCanUnloadNow(void) {
    return revovu::control::CanUnloadNow();
}

BSTR SysAllocString(const OLECHAR* text) {
    return AllocBstr(text);
}
// The length counts OLECHARs, not bytes, and the text may hold embedded nulls.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return AllocBstr(text, length);
}
// Here the length counts bytes, so binary data of an odd size can be stored too.
BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    return AllocBstrBytes(bytes, length);
}
// A BSTR points past its length prefix, so it must be released here and not with free().
void SysFreeString(BSTR text) {
    FreeBstr(text);
}
UINT SysStringLen(BSTR text) {
    return BstrLength(text);
}
UINT SysStringByteLen(BSTR text) {
    return BstrByteLength(text);
}
// InitVariant takes a reference, so null is filtered out first; with no return value, the call
// then does nothing.
void VariantInit(VARIANTARG* variant) {
    if (variant != nullptr) {
        InitVariant(*variant);
    }
}
HRESULT VariantClear(VARIANTARG* variant) {
    return variant != nullptr ? ClearVariant(*variant) : E_INVALIDARG;
}

}  // extern "C"
