// The embedding interfaces of a control that is invisible at run time and has no properties.
// What needs a container (drawing, in-place activation, verbs, data transfer, advise
// holders) answers E_NOTIMPL; the rest gives the answers of a plain control.
#include "control/pvi_ctl.h"

namespace revovu::control {
namespace {

// Recompose on resize, can't link inside, inside out, activate when visible, invisible at
// run time, set client site first.
constexpr DWORD kMiscStatus = 132497;

}  // namespace

// IViewObject, IViewObject2, IViewObjectEx: drawing happens in a container's device context.
HRESULT PviCtl::Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, const RECTL*, const RECTL*,
                     ContinueCallback, uintptr_t) {
    return E_NOTIMPL;
}
// S_FALSE is a success code, so a caller testing only for failure goes on and reads *colors; that
// is why it is set to null.
HRESULT PviCtl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
    if (colors != nullptr) {
        *colors = nullptr;
    }
    return S_FALSE;  // no particular palette
}
HRESULT PviCtl::Freeze(DWORD, LONG, void*, DWORD*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::Unfreeze(DWORD) {
    return E_NOTIMPL;
}
HRESULT PviCtl::SetAdvise(DWORD, DWORD, IAdviseSink*) {
    return E_NOTIMPL;
}
// Only the sink is cleared, since a caller might otherwise release a pointer it never got; aspects
// and flags stay as they were.
HRESULT PviCtl::GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) {
    if (sink != nullptr) {
        *sink = nullptr;
    }
    return E_NOTIMPL;
}
// The aspect, index and target device make no difference. After SetExtent with {2540, 1270}, one
// inch by half an inch, this gives {2540, 1270} for each of them.
HRESULT PviCtl::GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    *size = extent_;
    return S_OK;
}
HRESULT PviCtl::GetRect(DWORD, RECTL*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::GetViewStatus(DWORD*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::QueryHitPoint(DWORD, const RECT*, POINT, LONG, DWORD*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::QueryHitRect(DWORD, const RECT*, const RECT*, LONG, DWORD*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) {
    return E_NOTIMPL;
}

// IOleWindow and the in-place interfaces: never active in place, so there is no window.
HRESULT PviCtl::GetWindow(HWND* window) {
    // A null window pointer is tolerated here and in the similar methods below, because the answer
    // is E_NOTIMPL either way.
    if (window != nullptr) {
        *window = nullptr;
    }
    return E_NOTIMPL;
}
HRESULT PviCtl::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}
// Success rather than E_NOTIMPL: a control that is never active is already in the state the
// container asks for. UIDeactivate answers alike.
HRESULT PviCtl::InPlaceDeactivate() {
    return S_OK;
}
HRESULT PviCtl::UIDeactivate() {
    return S_OK;
}
HRESULT PviCtl::SetObjectRects(const RECT*, const RECT*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::ReactivateAndUndo() {
    return E_NOTIMPL;
}
// *result is zeroed so that the caller has a defined value, while S_FALSE leaves the message to
// the container's own handling.
HRESULT PviCtl::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) {
    if (result != nullptr) {
        *result = 0;
    }
    return S_FALSE;  // not handled
}
HRESULT PviCtl::GetDropTarget(IDropTarget** target) {
    if (target != nullptr) {
        *target = nullptr;
    }
    return E_NOTIMPL;
}
// S_FALSE says that the keystroke was not used, so the container goes on processing it.
HRESULT PviCtl::TranslateAccelerator(MSG*) {
    return S_FALSE;
}
HRESULT PviCtl::OnFrameWindowActivate(BOOL) {
    return S_OK;
}
HRESULT PviCtl::OnDocWindowActivate(BOOL) {
    return S_OK;
}
HRESULT PviCtl::ResizeBorder(const RECT*, void*, BOOL) {
    return S_OK;
}
HRESULT PviCtl::EnableModeless(BOOL) {
    return S_OK;
}

// IOleControl: no mnemonics, no ambient property it uses.
HRESULT PviCtl::GetControlInfo(CONTROLINFO*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::OnMnemonic(MSG*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::OnAmbientPropertyChange(DISPID) {
    return S_OK;
}
HRESULT PviCtl::FreezeEvents(BOOL) {
    return S_OK;
}

// IOleObject
HRESULT PviCtl::SetClientSite(IOleClientSite* site) {
    // The cast bypasses the type system and relies on IUnknown lying at the start of the site's
    // interface, as it does in COM's single-inheritance interfaces.
    auto* next = reinterpret_cast<IUnknown*>(site);
    // The new site gets its reference before the old one loses its own. If the container sets the
    // same site again and the control holds the last reference, the count goes 1, 2, 1; in the
    // other order it would reach 0 and the site would be gone before it is stored.
    if (next != nullptr) {
        next->AddRef();
    }
    if (clientSite_ != nullptr) {
        clientSite_->Release();
    }
    // A null site is stored too, which is how a container detaches the control: the old reference
    // has been released and none is taken.
    clientSite_ = next;
    return S_OK;
}
HRESULT PviCtl::GetClientSite(IOleClientSite** site) {
    if (site == nullptr) {
        return E_POINTER;
    }
    // The added reference belongs to the caller. Without a site there is nothing to count, and the
    // caller gets null with S_OK.
    if (clientSite_ != nullptr) {
        clientSite_->AddRef();
    }
    *site = reinterpret_cast<IOleClientSite*>(clientSite_);
    return S_OK;
}
HRESULT PviCtl::SetHostNames(LPCOLESTR, LPCOLESTR) {
    return S_OK;
}
// Keeps the client site and the extent; the site's reference is dropped by a later SetClientSite,
// for instance with null.
HRESULT PviCtl::Close(DWORD) {
    return S_OK;
}
HRESULT PviCtl::SetMoniker(DWORD, IMoniker*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker != nullptr) {
        *moniker = nullptr;
    }
    return E_NOTIMPL;
}
HRESULT PviCtl::InitFromData(IDataObject*, BOOL, DWORD) {
    return E_NOTIMPL;
}
HRESULT PviCtl::GetClipboardData(DWORD, IDataObject** data) {
    if (data != nullptr) {
        *data = nullptr;
    }
    return E_NOTIMPL;
}
HRESULT PviCtl::DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECT*) {
    return E_NOTIMPL;
}
// OLE_S_USEREG is a success code that sends the caller to the registry, so the enumerator must be
// null and not left undefined.
HRESULT PviCtl::EnumVerbs(IEnumOLEVERB** verbs) {
    if (verbs != nullptr) {
        *verbs = nullptr;
    }
    return OLE_S_USEREG;  // the verbs are those registered for the class
}
HRESULT PviCtl::Update() {
    return S_OK;
}
HRESULT PviCtl::IsUpToDate() {
    return S_OK;
}
// Forwards so that the class identifier seen by the user and the persisted one stay the same, with
// the null check made there.
HRESULT PviCtl::GetUserClassID(CLSID* clsid) {
    return GetClassID(clsid);
}
HRESULT PviCtl::GetUserType(DWORD, LPOLESTR* userType) {
    if (userType != nullptr) {
        *userType = nullptr;
    }
    return OLE_S_USEREG;
}
// Takes the size for whatever aspect is named and accepts it without a range check; both GetExtent
// overloads then return it.
HRESULT PviCtl::SetExtent(DWORD, SIZEL* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    extent_ = *size;
    return S_OK;
}
HRESULT PviCtl::GetExtent(DWORD, SIZEL* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    *size = extent_;
    return S_OK;
}
// The connection is set to 0, which OLE uses for no connection, so the caller keeps nothing to
// pass to Unadvise.
HRESULT PviCtl::Advise(IAdviseSink*, DWORD* connection) {
    if (connection != nullptr) {
        *connection = 0;
    }
    return E_NOTIMPL;
}
HRESULT PviCtl::Unadvise(DWORD) {
    return E_NOTIMPL;
}
HRESULT PviCtl::EnumAdvise(IEnumSTATDATA** advise) {
    if (advise != nullptr) {
        *advise = nullptr;
    }
    return E_NOTIMPL;
}
// The same bits for each aspect. In the order of the constant's comment they are 1 + 16 + 128 +
// 256 + 1024 + 131072 = 132497.
HRESULT PviCtl::GetMiscStatus(DWORD, DWORD* status) {
    if (status == nullptr) {
        return E_POINTER;
    }
    *status = kMiscStatus;
    return S_OK;
}
HRESULT PviCtl::SetColorScheme(LOGPALETTE*) {
    return E_NOTIMPL;
}

// IPersist and its kin: an empty property set is stored and read.
HRESULT PviCtl::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) {
        return E_POINTER;
    }
    *clsid = CLSID_PVICtl;
    return S_OK;
}
// S_FALSE means unchanged since the last save. Nothing in the control can make it dirty, so a
// container may skip saving it.
HRESULT PviCtl::IsDirty() {
    return S_FALSE;
}
// This and the Load and Save methods below only test the pointer; they neither read from nor write
// to it, and keep no reference to the storage, so SaveCompleted and HandsOffStorage have nothing
// to do.
HRESULT PviCtl::InitNew(IStorage* storage) {
    return storage != nullptr ? S_OK : E_POINTER;
}
HRESULT PviCtl::Load(IStorage* storage) {
    return storage != nullptr ? S_OK : E_POINTER;
}
HRESULT PviCtl::Save(IStorage* storage, BOOL) {
    return storage != nullptr ? S_OK : E_POINTER;
}
HRESULT PviCtl::SaveCompleted(IStorage*) {
    return S_OK;
}
HRESULT PviCtl::HandsOffStorage() {
    return S_OK;
}
HRESULT PviCtl::Load(IStream* stream) {
    return stream != nullptr ? S_OK : E_POINTER;
}
HRESULT PviCtl::Save(IStream* stream, BOOL) {
    return stream != nullptr ? S_OK : E_POINTER;
}
// Zero bytes agrees with Save on a stream, which writes none. If Save ever stores data, this bound
// has to grow with it.
HRESULT PviCtl::GetSizeMax(ULARGE_INTEGER* size) {
    if (size == nullptr) {
        return E_POINTER;
    }
    size->QuadPart = 0;
    return S_OK;
}
HRESULT PviCtl::InitNew() {
    return S_OK;
}

// ISpecifyPropertyPages: the control has no property pages.
HRESULT PviCtl::GetPages(CAUUID* pages) {
    // The result is a count of 0 with a null array, so the caller has no page identifiers to free.
    if (pages == nullptr) {
        return E_POINTER;
    }
    *pages = CAUUID{0, nullptr};
    return S_OK;
}

// IDataObject: no data to transfer.
HRESULT PviCtl::GetData(FORMATETC*, STGMEDIUM*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::QueryGetData(FORMATETC*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) {
    return E_NOTIMPL;
}
HRESULT PviCtl::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
    return E_NOTIMPL;
}
// Answers through the registry as EnumVerbs does, with the enumerator set to null for each
// direction.
HRESULT PviCtl::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
    if (formats != nullptr) {
        *formats = nullptr;
    }
    return OLE_S_USEREG;
}
HRESULT PviCtl::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) {
    if (connection != nullptr) {
        *connection = 0;
    }
    return E_NOTIMPL;
}
HRESULT PviCtl::DUnadvise(DWORD) {
    return E_NOTIMPL;
}
// A null enumerator matches DAdvise, which accepts no connection that could be listed.
HRESULT PviCtl::EnumDAdvise(IEnumSTATDATA** advise) {
    if (advise != nullptr) {
        *advise = nullptr;
    }
    return E_NOTIMPL;
}

}  // namespace revovu::control
