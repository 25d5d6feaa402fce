// IDispatch of the dual interface: names and calls checked against IPVICtl's type
// information, then made through its methods.
#include "control/com/data_dispatch.h"
#include "control/com/type_library.h"
#include "control/pvi_ctl.h"
#include "control/pvi_type_library.h"

namespace revovu::control {
namespace {

// The downcast is unchecked. It holds because Invoke passes its own IPVICtl as the object, so the
// entries below must not be run on another IDispatch.
IPVICtl& Control(IDispatch& object) {
    return static_cast<IPVICtl&>(object);
}

// Each entry turns a DISPID into a direct call. The argument numbers are the zero-based positions
// of the parameters in IPVICtl's type information, and the accessor must fit the type given there;
// r stands for the final plResult and has no number. A new method therefore needs an entry here
// and one in the type library.
constexpr MethodEntry kMethods[] = {
    {DISPID_MessageSend,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         // Seven arguments, 0 to 6: position 0 is read with LongRef because the identifier is
         // written back through it, even though it is declared as input.
         return Control(o).MessageSend(a.LongRef(0), a.Bstr(1), a.Bstr(2), a.Bstr(3), a.Date(4),
                                       a.Long(5), a.Bstr(6), r);
     }},
    {DISPID_LibraryConfigDlg,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         return Control(o).LibraryConfigDlg(a.Long(0), a.LongRef(1), r);
     }},
    {DISPID_MessageDelete,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         return Control(o).MessageDelete(a.Long(0), a.LongRef(1), r);
     }},
    {DISPID_SpoolerStart, [](IDispatch& o, const CallArguments& a,
                             LONG* r) { return Control(o).SpoolerStart(a.LongRef(0), r); }},
    {DISPID_SpoolerStop, [](IDispatch& o, const CallArguments& a,
                            LONG* r) { return Control(o).SpoolerStop(a.LongRef(0), r); }},
    {DISPID_SpoolerTransmitNow,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         return Control(o).SpoolerTransmitNow(a.LongRef(0), r);
     }},
    {DISPID_SpoolerGetStatus,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         return Control(o).SpoolerGetStatus(a.Long(0), a.LongRef(1), a.LongRef(2), a.LongRef(3), r);
     }},
    {DISPID_ServiceGetNames,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         return Control(o).ServiceGetNames(a.BstrRef(0), a.LongRef(1), r);
     }},
    {DISPID_ServiceGetProps,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         // The output order differs from ServiceGetNames: here the Long reference is at position 1
         // and the text at 2.
         return Control(o).ServiceGetProps(a.Bstr(0), a.LongRef(1), a.BstrRef(2), r);
     }},
    {DISPID_LibraryGetName, [](IDispatch& o, const CallArguments& a,
                               LONG* r) { return Control(o).LibraryGetName(a.BstrRef(0), r); }},
    {DISPID_LibraryGetAPIVersion,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         return Control(o).LibraryGetAPIVersion(a.LongRef(0), r);
     }},
    {DISPID_SyncInit, [](IDispatch& o, const CallArguments& a,
                         LONG* r) { return Control(o).SyncInit(a.Long(0), r); }},
    {DISPID_SyncExit, [](IDispatch& o, const CallArguments& a,
                         LONG* r) { return Control(o).SyncExit(a.Long(0), r); }},
    {DISPID_LibraryConfigDlgEx,
     [](IDispatch& o, const CallArguments& a, LONG* r) {
         return Control(o).LibraryConfigDlgEx(a.Long(0), a.Long(1), a.Bstr(2), a.LongRef(3), r);
     }},
    {DISPID_ABOUTBOX,
     [](IDispatch& o, const CallArguments&, LONG*) { return Control(o).AboutBox(); }},
};

}  // namespace

HRESULT PviCtl::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 1;
    return S_OK;
}

HRESULT PviCtl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    // *info is already null at this point, so a caller that ignores the error doesn't use a stale
    // pointer.
    if (index != 0) {
        return DISP_E_BADINDEX;
    }
    return GetTypeInfoOf(PviTypeLibrary(), PviCtlInterface(), info);
}

HRESULT PviCtl::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // IDispatch reserves riid, which has to be IID_NULL.
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    return IdsOfNames(PviCtlInterface(), names, count, ids);
}

HRESULT PviCtl::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO*, UINT* argErr) {
    // Converting to IPVICtl first means that the IDispatch handed to the entries is the base of
    // IPVICtl, which is exactly what Control casts back from.
    IPVICtl& self = *this;
    // Uses the same interface description as GetIDsOfNames, so an identifier looked up there means
    // the same method here.
    return InvokeMethod(PviCtlInterface(), kMethods, self, id, riid, flags, params, result, argErr);
}

}  // namespace revovu::control
