// The control as an object: made through the class factory, its interface table, reference
// counts and the module's unload answer, the embedding interfaces and its class information.
#include "com_host.h"

namespace revovu::test {
namespace {

// Only loads the library. Each test makes its own objects and must balance their references
// itself, as there is no common check at the end.
class ControlObject : public ComHost {
  protected:
    void SetUp() override { Load(); }
};

TEST_F(ControlObject, ClassFactoryMakesControlsOfTheOneClassOnly) {
    void* object = nullptr;
    // Any identifier other than the control's class will do here; IID_IDispatch is simply at hand.
    EXPECT_EQ(server_.getClassObject(IID_IDispatch, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(
        server_.getClassObject(CLSID_PVICtl, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    // A non-null outer object is a request for aggregation. The factory itself serves as one,
    // since the call is refused anyway.
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    // The class is right but the control has no ITypeLib, so the request fails and the out pointer
    // is null. The canUnloadNow check at the end shows that no half-made control stays alive.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITypeLib, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(server_.canUnloadNow(), S_FALSE) << "the factory is held";
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(server_.canUnloadNow(), S_OK) << "a control that was refused left nothing behind";
}

TEST_F(ControlObject, AnswersEveryInterfaceOfItsTableWithOneIdentity) {
    IPVICtl* control = CreateControl();
    ASSERT_NE(control, nullptr);
    // Base interfaces are listed beside the ones derived from them, such as IViewObject under
    // IViewObjectEx, because QueryInterface has to know each identifier separately.
    const IID* table[] = {&IID_IPVICtl,
                          &IID_IDispatch,
                          &IID_IViewObjectEx,
                          &IID_IViewObject2,
                          &IID_IViewObject,
                          &IID_IOleInPlaceObjectWindowless,
                          &IID_IOleInPlaceObject,
                          &IID_IOleWindow,
                          &IID_IOleInPlaceActiveObject,
                          &IID_IOleControl,
                          &IID_IOleObject,
                          &IID_IPersistStorage,
                          &IID_IPersistStreamInit,
                          &IID_ISpecifyPropertyPages,
                          &IID_IDataObject,
                          &IID_IProvideClassInfo,
                          &IID_IProvideClassInfo2,
                          &IID_ISupportErrorInfo,
                          &IID_IConnectionPointContainer};
    // COM defines an object's identity by its IUnknown pointer. Pointers to other interfaces may
    // differ from each other, but asking any of them for IUnknown must give this one.
    IUnknown* identity = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    for (const IID* iid : table) {
        IUnknown* seen = nullptr;
        ASSERT_EQ(control->QueryInterface(*iid, reinterpret_cast<void**>(&seen)), S_OK)
            << "interface " << (iid - table[0]);
        IUnknown* back = nullptr;
        seen->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
        EXPECT_EQ(back, identity) << "every interface leads to the same object";
        back->Release();
        seen->Release();
    }
    IDispatch* dispatch = nullptr;
    control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    EXPECT_EQ(static_cast<IDispatch*>(control), dispatch) << "IDispatch is the dual interface";
    dispatch->Release();
    // Starts as a non-null value, so the null expected below must have been written by the failed
    // call.
    void* none = &none;
    EXPECT_EQ(control->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(control->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    identity->Release();
    // Reaches 0 only if every QueryInterface above was matched by a Release.
    EXPECT_EQ(control->Release(), 0u);
}

TEST_F(ControlObject, TheLastReleaseDestroysItAndLetsTheModuleGo) {
    IPVICtl* control = CreateControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(server_.canUnloadNow(), S_FALSE);
    // One count is shared by all interfaces: 1 from the creation, 2 after AddRef, 3 with the
    // IOleObject. The two releases give 2 and 1, and the last one, made through ole, gives 0 and
    // destroys the control.
    EXPECT_EQ(control->AddRef(), 2u);
    IOleObject* ole = nullptr;
    control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
    EXPECT_EQ(control->Release(), 2u);
    EXPECT_EQ(control->Release(), 1u);
    EXPECT_EQ(server_.canUnloadNow(), S_FALSE) << "the IOleObject reference keeps it";
    EXPECT_EQ(ole->Release(), 0u);
    EXPECT_EQ(server_.canUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    server_.getClassObject(CLSID_PVICtl, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // The lock belongs to the module and not to the factory: it outlasts the factory's release,
    // and a factory fetched anew can lift it. Every LockServer(1) needs its LockServer(0), or the
    // module never agrees to unload.
    factory->LockServer(1);
    factory->Release();
    EXPECT_EQ(server_.canUnloadNow(), S_FALSE) << "locked by the host";
    server_.getClassObject(CLSID_PVICtl, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    factory->LockServer(0);
    factory->Release();
    EXPECT_EQ(server_.canUnloadNow(), S_OK);
}

TEST_F(ControlObject, EmbeddingAnswersAsAnInvisibleControl) {
    IPVICtl* control = CreateControl();
    ASSERT_NE(control, nullptr);
    IOleObject* ole = nullptr;
    control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
    DWORD status = 0;
    EXPECT_EQ(ole->GetMiscStatus(1, &status), S_OK);
    EXPECT_EQ(status, 132497u);
    CLSID clsid{};
    EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_PVICtl);
    // There is nothing to show or activate, so verbs, like Draw below, are refused as not
    // implemented.
    EXPECT_EQ(ole->DoVerb(0, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
    ole->Release();

    IViewObjectEx* view = nullptr;
    control->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view));
    RECTL bounds{0, 0, 10, 10};
    EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0),
              E_NOTIMPL);
    view->Release();

    IPersistStreamInit* stream = nullptr;
    control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&stream));
    // The 99 makes sure that the 0 is written by GetSizeMax. A control without properties has
    // nothing to save and so is never dirty here.
    ULARGE_INTEGER size{99};
    EXPECT_EQ(stream->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 0u) << "an empty property set";
    EXPECT_EQ(stream->IsDirty(), S_FALSE);
    EXPECT_EQ(stream->InitNew(), S_OK);
    stream->Release();

    ISpecifyPropertyPages* pages = nullptr;
    control->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages));
    // Starts with a count of 5 for the same reason: success with no pages must set it to 0.
    CAUUID uuids{5, nullptr};
    EXPECT_EQ(pages->GetPages(&uuids), S_OK);
    EXPECT_EQ(uuids.cElems, 0u);
    pages->Release();

    ISupportErrorInfo* errors = nullptr;
    control->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errors));
    // Rich error information is promised for the control's own interface only; S_FALSE is the
    // regular answer for the others, not a failure.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IPVICtl), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    errors->Release();
    EXPECT_EQ(control->Release(), 0u);
    EXPECT_EQ(server_.canUnloadNow(), S_OK);
}

TEST_F(ControlObject, ClassInformationNamesTheDefaultAndTheSourceInterface) {
    IPVICtl* control = CreateControl();
    ASSERT_NE(control, nullptr);
    IProvideClassInfo2* provide = nullptr;
    control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&provide));
    GUID events{};
    EXPECT_EQ(provide->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, DIID__PVIEvents);
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(provide->GetClassInfo(&coclass), S_OK);
    // The class information stays usable after the interface that gave it is released, as it
    // carries a reference of its own.
    provide->Release();
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, CLSID_PVICtl);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    ASSERT_EQ(attr->cImplTypes, 2);
    coclass->ReleaseTypeAttr(attr);
    // The order matters, as the loop compares by index. Both interfaces are defaults, one for
    // calls into the control and one for the events it sends; the source flag tells them apart.
    const std::pair<IID, int32_t> expected[] = {
        {IID_IPVICtl, IMPLTYPEFLAG_FDEFAULT},
        {DIID__PVIEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
    for (UINT i = 0; i < 2; ++i) {
        int32_t flags = 0;
        HREFTYPE ref = 0;
        ITypeInfo* implemented = nullptr;
        EXPECT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
        EXPECT_EQ(flags, expected[i].second);
        // An interface of the class is reached in two steps: the index gives a reference number,
        // and GetRefTypeInfo turns that into type information, which has to be released
        // separately.
        ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &ref), S_OK);
        ASSERT_EQ(coclass->GetRefTypeInfo(ref, &implemented), S_OK);
        implemented->GetTypeAttr(&attr);
        EXPECT_EQ(attr->guid, expected[i].first);
        // attr is reused for each interface and must go back to the object that gave it, here
        // implemented and not coclass.
        implemented->ReleaseTypeAttr(attr);
        implemented->Release();
    }
    ITypeLib* library = nullptr;
    UINT index = 99;
    ASSERT_EQ(coclass->GetContainingTypeLib(&library, &index), S_OK);
    TLIBATTR* libAttr = nullptr;
    library->GetLibAttr(&libAttr);
    EXPECT_EQ(libAttr->guid, LIBID_ZODIDUVur);
    // 1033 is the locale identifier for US English.
    EXPECT_EQ(libAttr->lcid, 1033u);
    EXPECT_EQ(libAttr->wMajorVerNum, 1);
    library->ReleaseTLibAttr(libAttr);
    BSTR name = nullptr;
    BSTR help = nullptr;
    // The index -1 asks for the documentation of the library itself instead of one of its types.
    library->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    EXPECT_EQ(Utf8(name), "ZODIDUVur");
    EXPECT_EQ(Utf8(help), "Parvela GSM/PCS 1.0");
    server_.freeString(name);
    server_.freeString(help);
    library->Release();
    coclass->Release();
    EXPECT_EQ(control->Release(), 0u);
    EXPECT_EQ(server_.canUnloadNow(), S_OK) << "type information holds the module too, while held";
}

}  // namespace
}  // namespace revovu::test
