// The control's making and going, its interface table, class information, error
// information and connection point container.
#include "control/pvi_ctl.h"

#include <algorithm>
#include <vector>

#include "control/com/snapshot_enum.h"
#include "control/com/type_library.h"
#include "control/control_event_bridge.h"
#include "control/pvi_type_library.h"

namespace revovu::control {
namespace {

// The order of the control's interface table; IPVICtl is also its IDispatch and IUnknown.
constexpr InterfaceEntry<PviCtl> kInterfaces[] = {
    {&IID_IPVICtl, As<PviCtl, IPVICtl>},
    {&IID_IDispatch, As<PviCtl, IPVICtl>},
    {&IID_IViewObjectEx, As<PviCtl, IViewObjectEx>},
    {&IID_IViewObject2, As<PviCtl, IViewObjectEx>},
    {&IID_IViewObject, As<PviCtl, IViewObjectEx>},
    {&IID_IOleInPlaceObjectWindowless, As<PviCtl, IOleInPlaceObjectWindowless>},
    {&IID_IOleInPlaceObject, As<PviCtl, IOleInPlaceObjectWindowless>},
    {&IID_IOleWindow, As<PviCtl, IOleInPlaceObjectWindowless>},
    {&IID_IOleInPlaceActiveObject, As<PviCtl, IOleInPlaceActiveObject>},
    {&IID_IOleControl, As<PviCtl, IOleControl>},
    {&IID_IOleObject, As<PviCtl, IOleObject>},
    {&IID_IPersistStorage, As<PviCtl, IPersistStorage>},
    {&IID_IPersistStreamInit, As<PviCtl, IPersistStreamInit>},
    {&IID_ISpecifyPropertyPages, As<PviCtl, ISpecifyPropertyPages>},
    {&IID_IDataObject, As<PviCtl, IDataObject>},
    {&IID_IProvideClassInfo, As<PviCtl, IProvideClassInfo2>},
    {&IID_IProvideClassInfo2, As<PviCtl, IProvideClassInfo2>},
    {&IID_ISupportErrorInfo, As<PviCtl, ISupportErrorInfo>},
    {&IID_IConnectionPointContainer, As<PviCtl, IConnectionPointContainer>},
};

// The control's size in a container before it is told another: 1 cm square, in HIMETRIC.
constexpr SIZEL kDefaultExtent = {1000, 1000};

}  // namespace

HRESULT PviCtl::Create(REFIID riid, void** out) {
    return HandOut(MakeObject<PviCtl>(), riid, out);
}

// The newest control hears the component's notifications.
PviCtl::PviCtl()
    : events_(*this, DIID__PVIEvents),
      bridge_(std::make_shared<ControlEventBridge>(*this)),
      extent_(kDefaultExtent) {
    // Comes last, since notifications may arrive from here on. The component receives the bridge
    // and not the control, so it does not keep the control alive.
    SetActiveControl(bridge_);
}

PviCtl::~PviCtl() {
    // Detaching comes first: a notification that arrives while the rest is torn down then finds no
    // control and is dropped.
    bridge_->Detach();
    // Names this control's own bridge, because a newer control may have become the active one
    // since.
    WithdrawControl(bridge_.get());
    if (clientSite_ != nullptr) {
        clientSite_->Release();
    }
}

HRESULT PviCtl::QueryInterface(REFIID riid, void** out) {
    return AnswerFromTable<PviCtl>(*this, kInterfaces, riid, out);
}

void PviCtl::Fire(DISPID id, VARIANT* arguments, UINT count) {
    // Copies the VARIANT structures but not what they point to. The BSTRs still belong to the
    // caller, who clears them after this returns, and the vector frees none of them.
    std::vector<VARIANT> reversed(arguments, arguments + count);
    // IDispatch expects arguments in reverse: status, text, workstation go out as workstation,
    // text, status.
    std::reverse(reversed.begin(), reversed.end());  // the last parameter first
    // The null pointer and the 0 say that no argument is passed by name.
    DISPPARAMS params{reversed.data(), nullptr, count, 0};
    events_.Fire(id, params);
}

HRESULT PviCtl::GetClassInfo(ITypeInfo** info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    return GetTypeInfoOf(PviTypeLibrary(), PviCtlClass(), info);
}

HRESULT PviCtl::GetGUID(DWORD kind, GUID* guid) {
    if (guid == nullptr) {
        return E_POINTER;
    }
    // The default event interface is the one kind of GUID known here. Another kind still gets a
    // defined output, GUID_NULL, along with the error.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = DIID__PVIEvents;
    return S_OK;
}

HRESULT PviCtl::InterfaceSupportsErrorInfo(REFIID riid) {
    // Other interfaces of the control, IDispatch among them, answer S_FALSE even though IPVICtl
    // serves for it in the interface table.
    return riid == IID_IPVICtl ? S_OK : S_FALSE;
}

HRESULT PviCtl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    // The list has one entry because the control has a single connection point. The enumerator
    // takes its own reference to events_ and releases it when it is destroyed.
    return HandOut(MakeObject<ConnectionPointEnum>(std::vector<IConnectionPoint*>{&events_}),
                   IID_IEnumConnectionPoints, reinterpret_cast<void**>(points));
}

HRESULT PviCtl::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
    if (point == nullptr) {
        return E_POINTER;
    }
    *point = nullptr;
    // The events interface is the one outgoing interface; for any other the caller gets the null
    // already stored in point.
    if (riid != DIID__PVIEvents) {
        return CONNECT_E_NOCONNECTION;
    }
    // This reference belongs to the caller, who must release it. The pointer leads to a member of
    // the control, not to a separate object.
    events_.AddRef();
    *point = &events_;
    return S_OK;
}

}  // namespace revovu::control
