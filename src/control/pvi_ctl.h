// The control PVICtl: IPVICtl's methods call the exported functions, the component's
// notifications come back as events of _PVIEvents to every advised sink. The embedding
// interfaces answer as a control that is invisible at run time: what would need a container
// (drawing, in-place activation, data transfer) answers E_NOTIMPL.
#pragma once

#include <memory>
#include <string>

#include "control/com/com_object.h"
#include "control/com/connection_point.h"

namespace revovu::control {

using namespace revovu::com;

// Only named here: a shared_ptr member can be declared on an incomplete type, so users of this
// header don't need the bridge's definition. Code that creates the bridge does.
class ControlEventBridge;

// A script reaches the methods through Invoke, which unpacks its arguments and calls the same
// IPVICtl overrides that an early-bound client calls through the vtable, so both ways share one
// implementation. For most of these methods the HRESULT tells only whether the call could be made,
// and the outcome of the work is in *plResult, so a caller has to look at both. The object's own
// state is small: the connection point, the bridge, the container's site and the last extent.
class PviCtl final
    : public ComObject<PviCtl, IPVICtl, IViewObjectEx, IOleInPlaceObjectWindowless,
                       IOleInPlaceActiveObject, IOleControl, IOleObject, IPersistStorage,
                       IPersistStreamInit, ISpecifyPropertyPages, IDataObject, IProvideClassInfo2,
                       ISupportErrorInfo, IConnectionPointContainer> {
  public:
    // The creation function of the class object.
    static HRESULT Create(REFIID riid, void** out);

    PviCtl();
    ~PviCtl() override;

    // Some bases occur more than once: IUnknown under each interface, IOleWindow under both
    // in-place interfaces. COM takes the IUnknown pointer as the object's identity, so a query for
    // IID_IUnknown must give the same address whichever interface it is made on.
    HRESULT QueryInterface(REFIID riid, void** out) override;

    // Fires an event of _PVIEvents; the arguments in the event's order, owned by the caller.
    void Fire(DISPID id, VARIANT* arguments, UINT count);

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override;
    // Index 0, the type information of IPVICtl, is the only one; another index gives
    // DISP_E_BADINDEX with *info set to null.
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    // The locale is ignored, so a name gets the same DISPID under each one.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                          DISPID* ids) override;
    // excep is not filled in, so a caller learns of a failure from the HRESULT and from what
    // InvokeMethod puts in argErr.
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

    // IPVICtl
    HRESULT MessageSend(LONG* plIndex, BSTR bstrService, BSTR bstrDestinator, BSTR bstrOriginator,
                        DATE dateTimeToSend, LONG lOptions, BSTR bstrMessage,
                        LONG* plResult) override;
    // The short form of LibraryConfigDlgEx: both call the same exported function, this one with
    // type 1 and an empty parameter text.
    HRESULT LibraryConfigDlg(LONG lParentWnd, LONG* plChanges, LONG* plResult) override;
    // Only plResult is checked for null before the call; plCount goes on to the exported function
    // as given. The same holds for the output pointers of the spooler methods.
    HRESULT MessageDelete(LONG lIndex, LONG* plCount, LONG* plResult) override;
    // The type information marks plSpoolerType as in and out, here and in the next two methods:
    // the caller sets it before the call and may find it changed afterwards.
    HRESULT SpoolerStart(LONG* plSpoolerType, LONG* plResult) override;
    HRESULT SpoolerStop(LONG* plSpoolerType, LONG* plResult) override;
    HRESULT SpoolerTransmitNow(LONG* plSpoolerType, LONG* plResult) override;
    HRESULT SpoolerGetStatus(LONG lSpoolerType, LONG* plStatus, LONG* plMessageType,
                             LONG* plMessages, LONG* plResult) override;
    // *pbstrServices is a new BSTR that the caller frees. If it can't be allocated the call gives
    // E_OUTOFMEMORY, although the exported function has run by then and *plResult holds its
    // status.
    HRESULT ServiceGetNames(BSTR* pbstrServices, LONG* plCount, LONG* plResult) override;
    // The name is converted before the pointers are checked, so a name that holds no text gives
    // E_INVALIDARG even when plResult is null.
    HRESULT ServiceGetProps(BSTR bstrServiceName, LONG* plMessageType, BSTR* pbstrProperties,
                            LONG* plResult) override;
    // Works as ServiceGetNames does, with a buffer of 1024 bytes instead of 10240.
    HRESULT LibraryGetName(BSTR* pbstrLibName, LONG* plResult) override;
    HRESULT LibraryGetAPIVersion(LONG* plAPIVersion, LONG* plResult) override;
    HRESULT SyncInit(LONG lTimeOut, LONG* plResult) override;
    HRESULT SyncExit(LONG lTimeOut, LONG* plResult) override;
    // The parameter text is converted first; if that fails, E_INVALIDARG is returned before the
    // exported function is called.
    HRESULT LibraryConfigDlgEx(LONG lParentWnd, LONG lType, BSTR bstrPrameter, LONG* plChanges,
                               LONG* plResult) override;
    // Has no plResult, unlike the other IPVICtl methods; it gives S_OK once ShowAboutBox has
    // returned.
    HRESULT AboutBox() override;

    // IViewObject, IViewObject2, IViewObjectEx
    HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDc,
                 HDC drawDc, const RECTL* bounds, const RECTL* wBounds, ContinueCallback keepGoing,
                 uintptr_t keepGoingArgument) override;
    HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                        HDC targetDc, LOGPALETTE** colors) override;
    HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    HRESULT Unfreeze(DWORD freeze) override;
    HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    // This is IViewObject2's GetExtent; the overload with two parameters further down is
    // IOleObject's. Both read extent_, so they can't disagree.
    HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, SIZEL* size) override;
    HRESULT GetRect(DWORD aspect, RECTL* rect) override;
    HRESULT GetViewStatus(DWORD* status) override;
    HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG closeHint,
                          DWORD* hitResult) override;
    HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG closeHint,
                         DWORD* hitResult) override;
    HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, HDC targetDc,
                             DVEXTENTINFO* info, SIZEL* size) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless, IOleInPlaceActiveObject
    HRESULT GetWindow(HWND* window) override;
    // IOleWindow is a base of both in-place interfaces. This override, like GetWindow, has the
    // signature of both copies and so serves both.
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(const RECT* position, const RECT* clip) override;
    HRESULT ReactivateAndUndo() override;
    HRESULT OnWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
    HRESULT GetDropTarget(IDropTarget** target) override;
    HRESULT TranslateAccelerator(MSG* message) override;
    HRESULT OnFrameWindowActivate(BOOL activate) override;
    HRESULT OnDocWindowActivate(BOOL activate) override;
    HRESULT ResizeBorder(const RECT* border, void* uiWindow, BOOL frameWindow) override;
    HRESULT EnableModeless(BOOL enable) override;

    // IOleControl
    HRESULT GetControlInfo(CONTROLINFO* info) override;
    HRESULT OnMnemonic(MSG* message) override;
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    HRESULT FreezeEvents(BOOL freeze) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    // Adds a reference for the caller, who must release the site.
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT SetMoniker(DWORD which, IMoniker* moniker) override;
    HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    HRESULT GetClipboardData(DWORD reserved, IDataObject** data) override;
    HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                   const RECT* position) override;
    HRESULT EnumVerbs(IEnumOLEVERB** verbs) override;
    HRESULT Update() override;
    HRESULT IsUpToDate() override;
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetUserType(DWORD form, LPOLESTR* userType) override;
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override;
    HRESULT Unadvise(DWORD connection) override;
    HRESULT EnumAdvise(IEnumSTATDATA** advise) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT SetColorScheme(LOGPALETTE* palette) override;

    // IPersist, IPersistStorage, IPersistStreamInit: the control has no properties, so it
    // persists an empty property set.
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT InitNew(IStorage* storage) override;
    // Load and Save exist twice because IPersistStorage and IPersistStreamInit share the names;
    // the pointer type picks the overload, so a bare Load(nullptr) would be ambiguous.
    HRESULT Load(IStorage* storage) override;
    HRESULT Save(IStorage* storage, BOOL sameAsLoad) override;
    HRESULT SaveCompleted(IStorage* storage) override;
    HRESULT HandsOffStorage() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT InitNew() override;

    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pages) override;

    // IDataObject
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** advise) override;

    // IProvideClassInfo, IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** info) override;
    HRESULT GetGUID(DWORD kind, GUID* guid) override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

  private:
    // Members are destroyed in reverse order of declaration, so the connection point still exists
    // while the control gives up its share of the bridge. Keep it ahead of bridge_.
    ConnectionPoint events_;
    // Shared ownership: another holder can keep the bridge alive after the control has let go of
    // it.
    std::shared_ptr<ControlEventBridge> bridge_;
    // Owns one reference, exchanged in SetClientSite; as a raw pointer it releases nothing by
    // itself. Null means that no site is set.
    IUnknown* clientSite_ = nullptr;  // every site is an IUnknown first
    // One size for all aspects, in HIMETRIC units (2540 to the inch) as OLE defines extents. It
    // has no initializer here, so its first value depends on the constructor.
    SIZEL extent_;
};

}  // namespace revovu::control
