/*
 * Describes the control's type library as constant tables: parameters form functions, functions
 * form interfaces, and these form the class and the library. The tables are built from the bottom
 * up, because each level points to the names defined before it. The functions at the end hand out
 * references to them; IPVICtl's table also drives name lookup and Invoke in the control. A change
 * to a method's parameters must therefore be made here, in the method itself and in the dispatch
 * entry that reads the arguments by position.
 */
#include "control/pvi_type_library.h"

namespace revovu::control {
namespace {

using namespace revovu::com;
using enum ParamType;

constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kOut = PARAMFLAG_FOUT;
// For a reference that the caller fills in before the call and the method may overwrite.
constexpr USHORT kInOut = PARAMFLAG_FIN | PARAMFLAG_FOUT;
// FRETVAL turns the last output into the value of the call, so a script can write status =
// control.SyncInit(0) instead of passing a variable for it.
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
// Closes the parameter list of each method that reports a status. It has to stay last, as a return
// value parameter must be in Automation.
constexpr ParamData kResult = {"plResult", LongRef, kRetval};

// IPVICtl. MessageSend's plIndex is [in] although the method writes the identifier through it.
constexpr ParamData kMessageSend[] = {{"plIndex", LongRef, kIn},     {"bstrService", Bstr, kIn},
                                      {"bstrDestinator", Bstr, kIn}, {"bstrOriginator", Bstr, kIn},
                                      {"dateTimeToSend", Date, kIn}, {"lOptions", Long, kIn},
                                      {"bstrMessage", Bstr, kIn},    kResult};
constexpr ParamData kLibraryConfigDlg[] = {
    {"lParentWnd", Long, kIn}, {"plChanges", LongRef, kOut}, kResult};
// lIndex is a plain value here, while MessageSend takes its plIndex by reference.
constexpr ParamData kMessageDelete[] = {{"lIndex", Long, kIn}, {"plCount", LongRef, kOut}, kResult};
// Shared by SpoolerStart, SpoolerStop and SpoolerTransmitNow, so a change here alters all three.
constexpr ParamData kSpoolerType[] = {{"plSpoolerType", LongRef, kInOut}, kResult};
// Without kResult the positions run from 0 to 3, and the dispatch entry reads them as one Long and
// three LongRef.
constexpr ParamData kSpoolerGetStatus[] = {{"lSpoolerType", Long, kIn},
                                           {"plStatus", LongRef, kOut},
                                           {"plMessageType", LongRef, kOut},
                                           {"plMessages", LongRef, kOut},
                                           kResult};
constexpr ParamData kServiceGetNames[] = {
    {"pbstrServices", BstrRef, kOut}, {"plCount", LongRef, kOut}, kResult};
// The text comes last among the outputs: name 0, message type 1, properties 2. Swapping two rows
// would make the dispatch entry read a reference of the wrong type.
constexpr ParamData kServiceGetProps[] = {{"bstrServiceName", Bstr, kIn},
                                          {"plMessageType", LongRef, kOut},
                                          {"pbstrProperties", BstrRef, kOut},
                                          kResult};
constexpr ParamData kLibraryGetName[] = {{"pbstrLibName", BstrRef, kOut}, kResult};
constexpr ParamData kLibraryGetAPIVersion[] = {{"plAPIVersion", LongRef, kOut}, kResult};
// Shared by SyncInit and SyncExit.
constexpr ParamData kTimeOut[] = {{"lTimeOut", Long, kIn}, kResult};
// The parameter names are visible to clients of the type library, so bstrPrameter keeps this
// spelling, the same as in the method's declaration.
constexpr ParamData kLibraryConfigDlgEx[] = {{"lParentWnd", Long, kIn},
                                             {"lType", Long, kIn},
                                             {"bstrPrameter", Bstr, kIn},
                                             {"plChanges", LongRef, kOut},
                                             kResult};

// The rows follow the order in which PviCtl declares IPVICtl's methods. This matters for a dual
// interface, whose clients may call by vtable position as well as by DISPID. AboutBox has an empty
// parameter list and so no return value.
constexpr FunctionData kControlFunctions[] = {
    {DISPID_MessageSend, "MessageSend", "method MessageSend", kMessageSend},
    {DISPID_LibraryConfigDlg, "LibraryConfigDlg", "method LibraryConfigDlg", kLibraryConfigDlg},
    {DISPID_MessageDelete, "MessageDelete", "method MessageDelete", kMessageDelete},
    {DISPID_SpoolerStart, "SpoolerStart", "method SpoolerStart", kSpoolerType},
    {DISPID_SpoolerStop, "SpoolerStop", "method SpoolerStop", kSpoolerType},
    {DISPID_SpoolerTransmitNow, "SpoolerTransmitNow", "method SpoolerTransmitNow", kSpoolerType},
    {DISPID_SpoolerGetStatus, "SpoolerGetStatus", "method SpoolerGetStatus", kSpoolerGetStatus},
    {DISPID_ServiceGetNames, "ServiceGetNames", "method ServiceGetNames", kServiceGetNames},
    {DISPID_ServiceGetProps, "ServiceGetProps", "method ServiceGetProps", kServiceGetProps},
    {DISPID_LibraryGetName, "LibraryGetName", "method LibraryGetName", kLibraryGetName},
    {DISPID_LibraryGetAPIVersion, "LibraryGetAPIVersion", "method LibraryGetAPIVersion",
     kLibraryGetAPIVersion},
    {DISPID_SyncInit, "SyncInit", "method SyncInit", kTimeOut},
    {DISPID_SyncExit, "SyncExit", "method SyncExit", kTimeOut},
    {DISPID_LibraryConfigDlgEx, "LibraryConfigDlgEx", "method LibraryConfigDlgEx",
     kLibraryConfigDlgEx},
    {DISPID_ABOUTBOX, "AboutBox", "Displays an 'About' dialog", {}},
};

// _PVIEvents
constexpr ParamData kMessageSent[] = {{"lIndex", Long, kIn},
                                      {"lMessageType", Long, kIn},
                                      {"bstrWorkstation", Bstr, kIn},
                                      {"lStatus", Long, kIn},
                                      {"lProtocolResult", Long, kIn},
                                      {"lSplittingParts", Long, kIn},
                                      {"lResendAttempts", Long, kIn},
                                      {"lDuration", Long, kIn},
                                      {"dateTransmissionTime", Date, kIn},
                                      {"bstrInfo", Bstr, kIn}};
// The order is the one in which Fire expects its arguments: status, information text, workstation.
constexpr ParamData kMessageInfo[] = {
    {"lCurrentStatus", Long, kIn}, {"bstrInfoString", Bstr, kIn}, {"bstrWorkstation", Bstr, kIn}};
constexpr ParamData kMessageIncoming[] = {
    {"lMessageType", Long, kIn},  {"bstrOriginator", Bstr, kIn},    {"bstrDestinator", Bstr, kIn},
    {"dateTimeStamp", Date, kIn}, {"bstrMessageString", Bstr, kIn}, {"bstrInfo", Bstr, kIn}};

// Events have no kResult, so a sink reports nothing back through a return value. The null pointers
// stand where the control's functions have their help text.
constexpr FunctionData kEventFunctions[] = {
    {DISPID_MessageSent, "MessageSent", nullptr, kMessageSent},
    {DISPID_MessageInfo, "MessageInfo", nullptr, kMessageInfo},
    {DISPID_MessageIncoming, "MessageIncoming", nullptr, kMessageIncoming},
};

// IDispatch comes from the standard OLE library; this one only names it.
constexpr TypeData kDispatch = {"IDispatch", IID_IDispatch, TKIND_INTERFACE, 0, nullptr, {}, {}};
// Names IDispatch as the base of IPVICtl, with no flags.
constexpr ImplementedData kControlBase[] = {{&kDispatch, 0}};

// TKIND_DISPATCH together with TYPEFLAG_FDUAL describes an interface that can be called both
// through Invoke and through its vtable.
constexpr TypeData kControl = {"IPVICtl",
                               IID_IPVICtl,
                               TKIND_DISPATCH,
                               TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
                               "Parvela GSM/PCS Interface",
                               kControlFunctions,
                               kControlBase};

// Without TYPEFLAG_FDUAL this is a pure dispatch interface: a sink only has to implement IDispatch
// and is reached through Invoke.
constexpr TypeData kEvents = {"_PVIEvents",
                              DIID__PVIEvents,
                              TKIND_DISPATCH,
                              0,
                              "Event interface for Parvela GSM/PCS",
                              kEventFunctions,
                              {}};

// Two defaults don't conflict, since FSOURCE sets the directions apart: IPVICtl is the default
// interface the class implements, _PVIEvents the default one it calls on its sinks.
constexpr ImplementedData kClassInterfaces[] = {
    {&kControl, IMPLTYPEFLAG_FDEFAULT}, {&kEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};

// A coclass has no functions of its own, hence the empty list; TYPEFLAG_FCANCREATE says that
// clients may create instances.
constexpr TypeData kClass = {"PVICtl",       CLSID_PVICtl, TKIND_COCLASS,   TYPEFLAG_FCANCREATE,
                             "PVICtl Class", {},           kClassInterfaces};

// Holds the types this library defines. IDispatch is kept apart in kImported, because it is only
// referred to.
constexpr const TypeData* kTypes[] = {&kControl, &kEvents, &kClass};
constexpr const TypeData* kImported[] = {&kDispatch};

constexpr LibraryData kLibrary = {"ZODIDUVur", LIBID_ZODIDUVur,       1,      0,
                                  1033,        "Parvela GSM/PCS 1.0", kTypes, kImported};

}  // namespace

// The tables are constexpr with static storage, so the references stay valid for the life of the
// module and can be used during static initialization.
const LibraryData& PviTypeLibrary() {
    return kLibrary;
}
// GetTypeInfo, GetIDsOfNames and Invoke all start from this description, which keeps their view of
// the interface the same.
const TypeData& PviCtlInterface() {
    return kControl;
}
const TypeData& PviEventsInterface() {
    return kEvents;
}
const TypeData& PviCtlClass() {
    return kClass;
}

}  // namespace revovu::control
