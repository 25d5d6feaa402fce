/*
 * revovu: the COM face of librevovu for Linux hosts.
 *
 * Linux has no COM, so librevovu brings the little of it that its control needs: GUIDs,
 * HRESULTs, IUnknown, IDispatch with its type information, BSTRs (length-prefixed UTF-16),
 * VARIANTs, connection points and the class factory, in the binary layout of the published
 * conventions (interfaces are C++ abstract classes with the platform's normal calling
 * convention; "long" is 32 bits).
 *
 * A host loads the library (link it, or dlopen it as a COM host loads a server), asks
 * DllGetClassObject for the class factory of CLSID_PVICtl, creates the control (IPVICtl),
 * calls it directly or through IDispatch by name, and sinks its events by advising an
 * IDispatch of its own on the _PVIEvents connection point. Events are fired on the thread that
 * called SyncInit, from within PVXProcessMessages: that thread must keep pumping.
 *
 * Reference counting follows COM: every interface pointer handed out is AddRef'd, the caller
 * releases it; the last Release destroys the object. BSTRs and VARIANTs given to the control are
 * the caller's; those it hands back are the caller's to free (SysFreeString, VariantClear).
 */
#ifndef REVOVU_COM_H
#define REVOVU_COM_H

#include <stdint.h>

#include "revovu/revovu.h"

#ifndef __cplusplus
#error "revovu/com.h is a C++ header"
#endif

namespace revovu::com {

using HRESULT = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using UINT = uint32_t;
using USHORT = uint16_t;
using LCID = uint32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using HREFTYPE = uint32_t;
using DATE = double;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using SCODE = int32_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// Sixteen bytes with no padding (4 + 2 + 2 + 8), so it can be passed as raw memory to code that
// follows the COM layout. The first three fields are integers in the machine's byte order: on a
// little-endian host CLSID_PVICtl starts in memory with 27 4E 1C 6A, while Data4 stays in written
// order.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

// Compares by value, because two ids that mean the same interface usually sit at different
// addresses. The integer fields go first and settle most mismatches: IID_IPVICtl and
// LIBID_ZODIDUVur, for example, differ in Data1 alone.
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    // Element by element, since == on two C arrays would compare their addresses and not their
    // bytes.
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}
// Defined through == so that the two operators cannot drift apart if the comparison changes.
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}

/* HRESULTs. */
inline constexpr HRESULT S_OK = 0;
// A success code, although it means "no" or "fewer than asked". SUCCEEDED(S_FALSE) is true, so a
// caller that needs the difference must compare with S_OK itself.
inline constexpr HRESULT S_FALSE = 1;
// The failure literals do not fit a signed 32-bit integer, so the cast wraps them to negative
// values: 0x80004001 becomes -2147467263. FAILED relies on that sign.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);
// The same number as CONNECT_E_NOCONNECTION, so the two can be told apart only by the call that
// returned them, and a switch naming both as case labels does not compile.
inline constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);
inline constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004);
// The top bit is clear, so this is a success code in spite of being nonzero; a test for hr != 0
// would take it for a failure.
inline constexpr HRESULT OLE_S_USEREG = static_cast<HRESULT>(0x00040000);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802B);

// Tests the sign bit, which is the severity bit of an HRESULT: 0 and 1 pass, while 0x80004005 is
// negative and does not.
inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

/* Well-known GUIDs. */
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Expected in the reserved riid argument of IDispatch::GetIDsOfNames and Invoke; by convention any
// other value there is answered with DISP_E_UNKNOWNINTERFACE.
inline constexpr IID IID_NULL = GUID_NULL;
// COM identity rests on this id: asking any interface of one object for it must give the same
// pointer each time, since hosts compare those pointers to learn whether two interfaces belong to
// one object.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnectionPoints = {
    0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnections = {
    0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IOleControl = {
    0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_ISpecifyPropertyPages = {
    0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo = {
    0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// IProvideClassInfo2 extends IProvideClassInfo but has an id of its own, so QueryInterface has to
// answer both ids; C++ inheritance does not do that by itself.
inline constexpr IID IID_IProvideClassInfo2 = {
    0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject2 = {
    0x00000127, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObjectEx = {
    0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
inline constexpr IID IID_IOleWindow = {0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject = {
    0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObjectWindowless = {
    0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
inline constexpr IID IID_IOleInPlaceActiveObject = {
    0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStorage = {
    0x0000010A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStreamInit = {
    0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/* The control. */
inline constexpr GUID LIBID_ZODIDUVur = {
    0x8E52B1C3, 0x07A4, 0x4C9D, {0xB6, 0xE1, 0x52, 0xF0, 0xA8, 0xD3, 0xC7, 0xA2}};
// Names the class that DllGetClassObject is asked for, not an interface. It differs from the event
// interface's id only in the last digit of Data1 (27 against 28), so the two are easy to swap by
// mistake.
inline constexpr CLSID CLSID_PVICtl = {
    0x6A1C4E27, 0x9B3D, 0x4F58, {0xA2, 0xC6, 0x1D, 0x7E, 0x3B, 0x90, 0xF4, 0x41}};
inline constexpr IID IID_IPVICtl = {
    0x8E52B1D3, 0x07A4, 0x4C9D, {0xB6, 0xE1, 0x52, 0xF0, 0xA8, 0xD3, 0xC7, 0xA2}};
// The id to give IConnectionPointContainer::FindConnectionPoint to reach the events. It is a
// dispatch interface: a sink receives its events through IDispatch::Invoke, and no C++ struct for
// it is declared here.
inline constexpr IID DIID__PVIEvents = {
    0x6A1C4E28, 0x9B3D, 0x4F58, {0xA2, 0xC6, 0x1D, 0x7E, 0x3B, 0x90, 0xF4, 0x41}};
inline constexpr GUID APPID_PVICtl = {
    0x8E52B1C4, 0x07A4, 0x4C9D, {0xB6, 0xE1, 0x52, 0xF0, 0xA8, 0xD3, 0xC7, 0xA2}};

/* DISPIDs of IPVICtl and _PVIEvents. */
enum : DISPID {
    // These numbers are part of the binary contract: a host may have them compiled in and call
    // Invoke without asking GetIDsOfNames, so an existing one must not be renumbered. The values 2
    // and 13 have no method name here.
    DISPID_MessageSend = 1,
    DISPID_LibraryConfigDlg = 3,
    DISPID_MessageDelete = 4,
    DISPID_SpoolerStart = 5,
    DISPID_SpoolerStop = 6,
    DISPID_SpoolerTransmitNow = 7,
    DISPID_SpoolerGetStatus = 8,
    DISPID_ServiceGetNames = 9,
    DISPID_ServiceGetProps = 10,
    DISPID_LibraryGetName = 11,
    DISPID_LibraryGetAPIVersion = 12,
    DISPID_SyncInit = 14,
    DISPID_SyncExit = 15,
    DISPID_LibraryConfigDlgEx = 16,
    DISPID_ABOUTBOX = -552,
    // The event ids start again at 1 and overlap the method ids: 1 is MessageSend on IPVICtl but
    // MessageSent on _PVIEvents, and 3 is LibraryConfigDlg or MessageIncoming. An id means
    // something only together with its interface.
    DISPID_MessageSent = 1,
    DISPID_MessageInfo = 2,
    DISPID_MessageIncoming = 3,
    // By convention GetIDsOfNames stores this for each name it cannot find, next to returning
    // DISP_E_UNKNOWNNAME.
    DISPID_UNKNOWN = -1
};
// Stands for the type itself where a member id is expected, as in ITypeInfo::GetDocumentation. It
// has the same value as DISPID_UNKNOWN, so an id from a failed name lookup must not be passed on
// unchecked.
inline constexpr MEMBERID MEMBERID_NIL = -1;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;

/* VARIANT. */
enum : VARTYPE {
    // The tags have gaps (6, 14 and 15, for instance), and a host may still send a tag that has no
    // name here, so code that switches over vt needs a default branch.
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_USERDEFINED = 29,
    // A flag added to another tag, not a type of its own: VT_BYREF | VT_I4 is 0x4003 and means
    // that plVal points to the number. Mask the flag off before comparing the base type.
    VT_BYREF = 0x4000
};

struct IUnknown;
struct IDispatch;

// A tagged value: vt tells which union member is valid, and reading another one misinterprets the
// bits. Arguments arrive as arrays of this struct, so its size is part of the binary contract as
// much as its field order.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        int32_t lVal;
        int16_t iVal;
        int8_t cVal;
        uint8_t bVal;
        uint16_t uiVal;
        uint32_t ulVal;
        int32_t intVal;
        uint32_t uintVal;
        // Sixteen bits wide, and true is -1 by convention, not 1. Test it against 0 and not
        // against a particular true value.
        VARIANT_BOOL boolVal;
        SCODE scode;
        float fltVal;
        double dblVal;
        // Days since 30 December 1899, with the time of day as the fraction: 1.5 is noon on 31
        // December 1899.
        DATE date;
        // With vt equal to VT_BSTR the variant owns this string, and VariantClear frees it by
        // convention; freeing it separately as well would free it twice.
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        // From here the pointer members serve the VT_BYREF tags. What they point to belongs to
        // whoever set the variant up, so clearing the variant leaves it alone.
        int32_t* plVal;
        BSTR* pbstrVal;
        DATE* pdate;
        VARIANT* pvarVal;
        void* byref;
        // The largest member. Its two pointers make the union 16 bytes on a 64-bit host, and with
        // the 8 bytes of vt and reserved words a VARIANT takes 24. Dropping it would shrink the
        // struct to 16 and shift every argument after the first in rgvarg.
        struct {
            void* pvRecord;
            void* pRecInfo;
        } record;
    };
};
using VARIANTARG = VARIANT;

// With the arguments reversed, parameter i of a purely positional call is rgvarg[cArgs - 1 - i]:
// of three arguments the first is rgvarg[2] and the last rgvarg[0]. Named arguments come first in
// the array, and rgdispidNamedArgs holds cNamedArgs ids for them.
struct DISPPARAMS {
    VARIANTARG* rgvarg; /* the arguments, last one first */
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Error details that Invoke can pass back. By convention a callee sets either wCode or scode and
// leaves the other 0, and the caller frees the three BSTRs. If pfnDeferredFillIn is set, the
// caller runs it on this same struct before reading the texts.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// Bits, not alternatives: a script host that cannot tell a method call from a property read passes
// DISPATCH_METHOD | DISPATCH_PROPERTYGET, which is 3. Test with &, since == 1 would reject such a
// call.
enum : WORD {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8
};

/* Type information. */
enum TYPEKIND : int32_t {
    // The values follow from the position, starting at 0 (TKIND_DISPATCH is 4, TKIND_COCLASS 5),
    // so reordering or inserting an entry changes what hosts read from TYPEATTR.
    TKIND_ENUM,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION
};
enum FUNCKIND : int32_t {
    FUNC_VIRTUAL,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
};
// The same values as the DISPATCH_ flags, so a function's invkind can be tested directly against
// the flags given to Invoke.
enum INVOKEKIND : int32_t {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
};
enum CALLCONV : int32_t { CC_CDECL = 1, CC_STDCALL = 4 };
enum SYSKIND : int32_t { SYS_WIN16, SYS_WIN32, SYS_MAC, SYS_WIN64 };
// The flags combine: a return value is an out parameter too, so it carries PARAMFLAG_FOUT |
// PARAMFLAG_FRETVAL, which is 10.
enum : USHORT { PARAMFLAG_NONE = 0, PARAMFLAG_FIN = 1, PARAMFLAG_FOUT = 2, PARAMFLAG_FRETVAL = 8 };
enum : WORD {
    TYPEFLAG_FAPPOBJECT = 0x1,
    TYPEFLAG_FCANCREATE = 0x2,
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FCONTROL = 0x20,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FOLEAUTOMATION = 0x100,
    TYPEFLAG_FDISPATCHABLE = 0x1000
};
// Both bits together, 3, mark a coclass's default event interface; a host looks for that
// combination to find which interface to sink.
enum : int32_t { IMPLTYPEFLAG_FDEFAULT = 1, IMPLTYPEFLAG_FSOURCE = 2 };
enum : DWORD { GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1 };

// A type is a chain of these: LONG* is VT_PTR whose lptdesc leads to a TYPEDESC with VT_I4. For
// plain types such as VT_I4 neither union member is valid. The pointed-to descriptions must live
// as long as the one that refers to them.
struct TYPEDESC {
    union {
        TYPEDESC* lptdesc; /* VT_PTR: what it points to */
        HREFTYPE hreftype; /* VT_USERDEFINED */
    };
    VARTYPE vt;
};
struct PARAMDESC {
    void* pparamdescex;
    USHORT wParamFlags;
};
struct IDLDESC {
    uintptr_t dwReserved;
    USHORT wIDLFlags;
};
// PARAMDESC and IDLDESC both hold a pointer-sized field followed by 16 bits of flags, so the flags
// lie at the same offset under either name. Changing one of the structs alone would break that.
struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};
// Describes one type. Its counts bound the index arguments of ITypeInfo: GetFuncDesc takes 0 to
// cFuncs - 1, and GetRefTypeOfImplType 0 to cImplTypes - 1. It stays the type information's memory
// and goes back through ReleaseTypeAttr.
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    // Meaningful only when typekind is TKIND_ALIAS.
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};
// Describes one method: lprgelemdescParam points to cParams entries in declaration order, and
// elemdescFunc gives the return type. The names are not in here; ITypeInfo::GetNames finds them by
// memid.
struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    int16_t cParams;
    int16_t cParamsOpt;
    // The method's offset in the vtable in bytes, not its slot number. MessageSend follows three
    // IUnknown and four IDispatch methods, so it is slot 7 and its offset is 56 with 8-byte
    // pointers.
    int16_t oVft;
    int16_t cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};
struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};
struct VARDESC;
struct ITypeComp;
struct ITypeLib;

/* Opaque types of the embedding interfaces: the control never needs their contents. */
struct IDataObject;
struct IStorage;
struct IStream;
struct IMoniker;
struct IOleClientSite;
struct IAdviseSink;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IEnumFORMATETC;
struct IDropTarget;
struct FORMATETC;
struct STGMEDIUM;
struct DVTARGETDEVICE;
struct LOGPALETTE;
struct MSG;
struct CONTROLINFO;
struct DVASPECTINFO;
struct DVEXTENTINFO;
// The same four fields as RECT but a separate C++ type, so a pointer to one does not convert to
// the other. IViewObject::Draw takes this one, the in-place interfaces take RECT.
struct RECTL {
    LONG left, top, right, bottom;
};
struct RECT {
    LONG left, top, right, bottom;
};
struct POINT {
    LONG x, y;
};
struct SIZEL {
    LONG cx, cy;
};
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};
struct ULARGE_INTEGER {
    uint64_t QuadPart;
};
using HDC = void*;
using HWND = void*;
using HMENU = void*;
using HRGN = void*;
using HACCEL = void*;
using BOOL = int32_t;
using LPARAM = intptr_t;
using WPARAM = uintptr_t;
using LRESULT = intptr_t;
using ContinueCallback = BOOL (*)(uintptr_t);

/* Interfaces, in their vtable order. */
struct IUnknown {
    // The declaration order fixes the vtable slots, here 0, 1 and 2. There is deliberately no
    // virtual destructor to add: it would take slots of its own and move the methods of every
    // derived interface. Objects therefore end through Release, never through delete on an
    // interface pointer.
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    // Gives up one reference; the pointer must not be used afterwards, because this may have been
    // the last one. The returned count is for diagnostics only, as other holders can change it at
    // any time.
    virtual ULONG Release() = 0;
};

struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** comp) = 0;
    // Each description obtained here is handed back with ReleaseFuncDesc on the same ITypeInfo,
    // not freed by the caller. The index is a position, not a member id; the id is in the result's
    // memid.
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC** desc) = 0;
    // Fills names[0] with the member's own name and the following entries with its parameters, up
    // to maxNames, and tells in *count how many were set. MessageDelete with three parameters
    // needs room for four. The caller frees each BSTR.
    virtual HRESULT GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) = 0;
    // Gives a handle and not an interface: GetRefTypeInfo turns it into an ITypeInfo.
    // GetImplTypeFlags takes the same index, so a host can walk a coclass and pick the entry with
    // the flags it wants.
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, int32_t* flags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    // Calls through the vtable of instance by the offset in the description, so instance must
    // point to exactly the interface this type information describes. A pointer to another
    // interface of the same object would lead to the wrong method.
    virtual HRESULT Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excep, UINT* argErr) = 0;
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND kind, BSTR* dll, BSTR* name,
                                WORD* ordinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) = 0;
    virtual HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND kind, void** address) = 0;
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT GetMops(MEMBERID memid, BSTR* mops) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
    virtual void ReleaseVarDesc(VARDESC* desc) = 0;
};

struct ITypeLib : IUnknown {
    // Returns the count itself, unlike IDispatch::GetTypeInfoCount, which returns an HRESULT and
    // stores the count through its argument.
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** attr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** comp) = 0;
    // The index is signed because -1 asks for the documentation of the library itself and not of
    // one of its types.
    virtual HRESULT GetDocumentation(int32_t index, BSTR* name, BSTR* doc, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT IsName(LPOLESTR name, ULONG hash, BOOL* found) = 0;
    // *found works both ways: on entry it holds the room in infos and ids, on return the number of
    // matches stored. Leaving it unset lets the call write past the arrays.
    virtual HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids,
                             USHORT* found) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    // Turns names into the ids that Invoke takes. names[0] is the member and any further names are
    // its parameters, so this is no way to look up several methods at once.
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                  DISPID* ids) = 0;
    // On a bad argument, argErr receives its index in rgvarg, which counts from the last argument:
    // index 0 of three arguments is the third parameter.
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excep, UINT* argErr) = 0;
};

struct IClassFactory : IUnknown {
    // A non-null outer asks for aggregation; a class that does not support it answers
    // CLASS_E_NOAGGREGATION. The new object comes back with a reference that the caller owns.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    // Calls with a nonzero and a zero argument must balance, since a lock left behind keeps the
    // library from reporting that it can be unloaded.
    virtual HRESULT LockServer(BOOL lock) = 0;
};

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

// Declared ahead because a connection point returns its container while the container hands out
// connection points.
struct IConnectionPointContainer;

struct IEnumConnections : IUnknown {
    // Returns S_FALSE when fewer than count entries were left, so a loop must compare with S_OK or
    // look at *fetched; SUCCEEDED would never end it. Each pUnk handed out carries a reference for
    // the caller to release.
    virtual HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** clone) = 0;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // The point asks sink for its event interface and keeps a reference until Unadvise gets the
    // cookie stored here. A host whose sink also holds the control has a reference cycle until
    // then, so it must call Unadvise before dropping its pointers.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** clone) = 0;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;
};

struct IProvideClassInfo : IUnknown {
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

struct IProvideClassInfo2 : IProvideClassInfo {
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;
};

struct ISupportErrorInfo : IUnknown {
    // The answer is S_OK for yes and S_FALSE for no; both are success codes, so SUCCEEDED cannot
    // tell them apart.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

/* The embedding interfaces. The control is invisible at run time and needs no container: what
 * would need one answers E_NOTIMPL. */
struct IViewObject : IUnknown {
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                         HDC targetDc, HDC drawDc, const RECTL* bounds, const RECTL* wBounds,
                         ContinueCallback keepGoing, uintptr_t keepGoingArgument) = 0;
    virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                                HDC targetDc, LOGPALETTE** colors) = 0;
    virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) = 0;
    virtual HRESULT Unfreeze(DWORD freeze) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;
};

// Each newer view interface derives from the older one and only appends slots, so a pointer to it
// also serves callers that know just the older interface.
struct IViewObject2 : IViewObject {
    virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, SIZEL* size) = 0;
};

struct IViewObjectEx : IViewObject2 {
    virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG closeHint,
                                  DWORD* hitResult) = 0;
    virtual HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location,
                                 LONG closeHint, DWORD* hitResult) = 0;
    virtual HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, HDC targetDc,
                                     DVEXTENTINFO* info, SIZEL* size) = 0;
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                    LRESULT* result) = 0;
    virtual HRESULT GetDropTarget(IDropTarget** target) = 0;
};

// Derives from IOleWindow separately from IOleInPlaceObject. A class that implements both holds
// several IUnknown bases, so converting it to IUnknown needs an explicit path, and QueryInterface
// must take the same one each time.
struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, void* uiWindow, BOOL frameWindow) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
};

struct IOleControl : IUnknown {
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(MSG* message) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;
};

struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
    virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                           const RECT* position) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
    virtual HRESULT Update() = 0;
    // S_FALSE means not up to date and still counts as success, so compare with S_OK.
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* userType) = 0;
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    // Shares its name with IViewObject2::GetExtent but takes two arguments instead of four, so a
    // class implementing both interfaces must override each.
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** advise) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistStorage : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};

struct IPersistStreamInit : IPersist {
    // Has the same signature as IPersistStorage::IsDirty, so one override in a class implementing
    // both serves the two. InitNew, Load and Save take different arguments there and need separate
    // overrides. The answer is S_OK for changed and S_FALSE for unchanged.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    virtual HRESULT InitNew() = 0;
};

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    // Here the caller supplies the medium to be filled, whereas GetData has the object allocate it
    // and leaves it to the caller to release.
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    // A nonzero release passes ownership of the medium to the object on success; with 0 the caller
    // keeps it and frees it.
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                            DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** advise) = 0;
};

/* The control's dual interface: each method gives S_OK, and the status code of the C function
 * it calls in *plResult (see revovu.h). Texts go in and out as BSTRs; an out BSTR is the
 * caller's to free, and is empty when the text did not fit (status 6). */
struct IPVICtl : IDispatch {
    // SUCCEEDED on the return value does not tell whether the message was accepted; that is in
    // *plResult. LONG is 32 bits: giving the address of a 64-bit Linux long would leave half of it
    // unwritten. New methods cannot be inserted here without moving the slots of those below.
    virtual HRESULT MessageSend(LONG* plIndex, BSTR bstrService, BSTR bstrDestinator,
                                BSTR bstrOriginator, DATE dateTimeToSend, LONG lOptions,
                                BSTR bstrMessage, LONG* plResult) = 0;
    virtual HRESULT LibraryConfigDlg(LONG lParentWnd, LONG* plChanges, LONG* plResult) = 0;
    virtual HRESULT MessageDelete(LONG lIndex, LONG* plCount, LONG* plResult) = 0;
    virtual HRESULT SpoolerStart(LONG* plSpoolerType, LONG* plResult) = 0;
    virtual HRESULT SpoolerStop(LONG* plSpoolerType, LONG* plResult) = 0;
    virtual HRESULT SpoolerTransmitNow(LONG* plSpoolerType, LONG* plResult) = 0;
    virtual HRESULT SpoolerGetStatus(LONG lSpoolerType, LONG* plStatus, LONG* plMessageType,
                                     LONG* plMessages, LONG* plResult) = 0;
    virtual HRESULT ServiceGetNames(BSTR* pbstrServices, LONG* plCount, LONG* plResult) = 0;
    virtual HRESULT ServiceGetProps(BSTR bstrServiceName, LONG* plMessageType,
                                    BSTR* pbstrProperties, LONG* plResult) = 0;
    virtual HRESULT LibraryGetName(BSTR* pbstrLibName, LONG* plResult) = 0;
    virtual HRESULT LibraryGetAPIVersion(LONG* plAPIVersion, LONG* plResult) = 0;
    virtual HRESULT SyncInit(LONG lTimeOut, LONG* plResult) = 0;
    virtual HRESULT SyncExit(LONG lTimeOut, LONG* plResult) = 0;
    virtual HRESULT LibraryConfigDlgEx(LONG lParentWnd, LONG lType, BSTR bstrPrameter,
                                       LONG* plChanges, LONG* plResult) = 0;
    // The only method without plResult, so its HRESULT is the whole answer.
    virtual HRESULT AboutBox() = 0;
};

}  // namespace revovu::com

/* The server entry points and the string and variant functions, exported by librevovu. */
extern "C" {
// C linkage keeps these names unmangled, which is what lets a host find them with dlsym under the
// plain name.
REVOVU_API revovu::com::HRESULT DllRegisterServer(void);
REVOVU_API revovu::com::HRESULT DllUnregisterServer(void);
// The first call of a host that loaded the library: it asks for IID_IClassFactory and then creates
// the control through that factory. A clsid the library does not serve is answered by convention
// with CLASS_E_CLASSNOTAVAILABLE.
REVOVU_API revovu::com::HRESULT DllGetClassObject(revovu::com::REFCLSID clsid,
                                                  revovu::com::REFIID riid, void** object);
// S_OK means the library may be unloaded and S_FALSE that it is still in use. Testing with
// SUCCEEDED would unload it under live objects.
REVOVU_API revovu::com::HRESULT DllCanUnloadNow(void);

// Copies up to the first null character, so text with embedded nulls needs SysAllocStringLen. A
// plain char16_t array cannot stand in for the result: the length is stored just before the
// characters, and the string functions read it there.
REVOVU_API revovu::com::BSTR SysAllocString(const revovu::com::OLECHAR* text);
REVOVU_API revovu::com::BSTR SysAllocStringLen(const revovu::com::OLECHAR* text,
                                               revovu::com::UINT length);
// The length counts bytes here, but UTF-16 units in SysAllocStringLen; mixing them up halves or
// doubles the string.
REVOVU_API revovu::com::BSTR SysAllocStringByteLen(const char* bytes, revovu::com::UINT length);
REVOVU_API void SysFreeString(revovu::com::BSTR text);
// Counts UTF-16 units from the stored prefix, without the terminator: "Hi" gives 2 here and 4 from
// SysStringByteLen. A character outside the basic plane counts as two.
REVOVU_API revovu::com::UINT SysStringLen(revovu::com::BSTR text);
REVOVU_API revovu::com::UINT SysStringByteLen(revovu::com::BSTR text);
// Sets a fresh variant to VT_EMPTY without looking at its old contents. It must come before the
// first VariantClear, which would otherwise act on a random vt; on a variant that already owns a
// string it would leak it.
REVOVU_API void VariantInit(revovu::com::VARIANTARG* variant);
// Frees or releases what vt says the variant owns and leaves it VT_EMPTY, so by convention it can
// be cleared again or reused.
REVOVU_API revovu::com::HRESULT VariantClear(revovu::com::VARIANTARG* variant);
}

namespace revovu::com {

/* The exports' types, for hosts that look them up with dlsym. */
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFunction = HRESULT (*)();
using SysAllocStringFunction = BSTR (*)(const OLECHAR*);
using SysAllocStringLenFunction = BSTR (*)(const OLECHAR*, UINT);
using SysAllocStringByteLenFunction = BSTR (*)(const char*, UINT);
using SysFreeStringFunction = void (*)(BSTR);
using SysStringLenFunction = UINT (*)(BSTR);
using SysStringByteLenFunction = UINT (*)(BSTR);
using VariantInitFunction = void (*)(VARIANTARG*);
using VariantClearFunction = HRESULT (*)(VARIANTARG*);

}  // namespace revovu::com

#endif /* REVOVU_COM_H */
