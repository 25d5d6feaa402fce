// Calling the control through IDispatch, by DISPID and by name, as scripting hosts do: names
// and their DISPIDs, what the methods give, the edge cases of the methods and every way of
// calling wrongly.
#include "com_host.h"

namespace revovu::test {
namespace {

// Each test starts with the library loaded and one control that holds a single reference. SyncInit
// is left to the tests that need it, so MethodsGiveTheStatusOfTheFunctionTheyCall can see the
// answers before and after it. The checks in TearDown apply to every test built on this fixture,
// including the parameterized ones, so a reference a test forgets to release fails there.
class ControlDispatch : public ComHost {
  protected:
    void SetUp() override {
        Load();
        control_ = CreateControl();
        ASSERT_NE(control_, nullptr);
    }
    void TearDown() override {
        // The result is not checked because the fixture never calls SyncInit and only some tests
        // do.
        LONG result = 0;
        control_->SyncExit(0, &result);
        // Release gives the references left, so 0 shows that the test body kept none. It has to
        // come before canUnloadNow, which does not answer S_OK while a control lives.
        EXPECT_EQ(control_->Release(), 0u);
        EXPECT_EQ(server_.canUnloadNow(), S_OK);
    }
    IPVICtl* control_ = nullptr;
};

TEST_F(ControlDispatch, NamesGiveTheirDispidsInAnyLetterCase) {
    // The numbers have gaps: 2 and 13 belong to no name here, and ControlBadCalls uses 2 as its
    // unknown DISPID. The odd letter cases are deliberate, since COM names are matched without
    // regard to case.
    const std::pair<std::u16string, DISPID> names[] = {
        {u"MessageSend", 1},      {u"librarycONFIGdlg", 3},      {u"MESSAGEDELETE", 4},
        {u"SpoolerStart", 5},     {u"spoolerstop", 6},           {u"SpoolerTransmitNow", 7},
        {u"SpoolerGetStatus", 8}, {u"ServiceGetNames", 9},       {u"ServiceGetProps", 10},
        {u"LibraryGetName", 11},  {u"LibraryGetAPIVersion", 12}, {u"SyncInit", 14},
        {u"SyncExit", 15},        {u"LibraryConfigDlgEx", 16},   {u"aboutbox", -552}};
    for (const auto& [name, expected] : names) {
        // GetIDsOfNames takes pointers to writable text, and the table is const, so each name is
        // copied first.
        std::u16string copy = name;
        LPOLESTR list[] = {copy.data()};
        DISPID id = 0;
        EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, list, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, expected);
    }
    // With several names, the first is the method and the others are its parameters, counted from
    // 0. ServiceGetProps takes the service, the message type and the properties, so the last of
    // these is 2. One unknown name makes the whole call fail, yet the names that were found still
    // get their numbers.
    std::u16string method = u"ServiceGetProps", param = u"PBSTRPROPERTIES", nope = u"Nope";
    LPOLESTR withParams[] = {method.data(), param.data(), nope.data()};
    DISPID ids[3] = {};
    EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, withParams, 3, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(ids[1], 2) << "parameters are numbered in their order";
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    LPOLESTR unknown[] = {nope.data()};
    EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST_F(ControlDispatch, TypeInformationDescribesEveryMethodOfTheInterface) {
    UINT count = 0;
    EXPECT_EQ(control_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    // There is one type description, at index 0, so index 1 is already out of range.
    EXPECT_EQ(control_->GetTypeInfo(1, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
    ASSERT_EQ(control_->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    EXPECT_EQ(attr->guid, IID_IPVICtl);
    // The same 15 methods that the table of names in the test above lists; the methods inherited
    // from IUnknown and IDispatch are not among them.
    EXPECT_EQ(attr->cFuncs, 15);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    // The type information owns the structures it hands out. Each goes back through its matching
    // Release call while info is still held.
    info->ReleaseTypeAttr(attr);
    FUNCDESC* send = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &send), S_OK);
    EXPECT_EQ(send->memid, DISPID_MessageSend);
    // Seven arguments that a caller passes, plus plResult, the return value. Through Invoke only
    // the seven go into DISPPARAMS, and the eighth comes back in the result VARIANT.
    ASSERT_EQ(send->cParams, 8);
    EXPECT_EQ(send->lprgelemdescParam[0].tdesc.vt, VT_PTR);
    EXPECT_EQ(send->lprgelemdescParam[0].tdesc.lptdesc->vt, VT_I4);
    EXPECT_EQ(send->lprgelemdescParam[4].tdesc.vt, VT_DATE);
    EXPECT_EQ(send->lprgelemdescParam[7].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    // Room for the method's name and its 8 parameters. Index 0 is the method, so parameter n,
    // counted from 1, sits at index n: bstrService is the second.
    BSTR names[9] = {};
    UINT got = 0;
    EXPECT_EQ(info->GetNames(send->memid, names, 9, &got), S_OK);
    ASSERT_EQ(got, 9u);
    EXPECT_EQ(Utf8(names[0]), "MessageSend");
    EXPECT_EQ(Utf8(names[2]), "bstrService");
    EXPECT_EQ(Utf8(names[8]), "plResult");
    // The caller owns every BSTR that GetNames gives and frees each with the library's own
    // function.
    for (BSTR name : names) {
        server_.freeString(name);
    }
    info->ReleaseFuncDesc(send);
    BSTR help = nullptr;
    EXPECT_EQ(info->GetDocumentation(DISPID_ABOUTBOX, nullptr, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(Utf8(help), "Displays an 'About' dialog");
    server_.freeString(help);
    info->Release();
}

TEST_F(ControlDispatch, InvokeByNameAndByDispidGivesTheResultAndTheOutValues) {
    BSTR name = nullptr;
    LONG result = -1;
    // The out text belongs to the caller once the call succeeds, hence the freeString below.
    ASSERT_EQ(Call(*control_, u"LibraryGetName", {BstrRef(&name)}, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Utf8(name), "Parvela GSM/PCS");
    server_.freeString(name);

    int32_t version = 0;
    // The same path without the Call helper: the DISPPARAMS are built by hand. With a single
    // argument the reversed order of rgvarg makes no difference.
    VARIANT args[] = {LongRef(&version)};
    DISPPARAMS params{args, nullptr, 1, 0};
    VARIANT answer{};
    EXPECT_EQ(control_->Invoke(DISPID_LibraryGetAPIVersion, IID_NULL, 0, DISPATCH_METHOD, &params,
                               &answer, nullptr, nullptr),
              S_OK);
    // Two values come back by different ways: the method's status in the result VARIANT, the
    // version through the pointer in the argument.
    EXPECT_EQ(answer.vt, VT_I4);
    EXPECT_EQ(answer.lVal, 0);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(Call(*control_, u"AboutBox", {}, &result), S_OK) << "headless: the box is dismissed";
}

// Two layers of answer are kept apart here. The HRESULT only says that the call reached the
// method; the status of the library function is in result. A refused operation therefore still
// gives S_OK.
TEST_F(ControlDispatch, MethodsGiveTheStatusOfTheFunctionTheyCall) {
    int32_t status = 0, type = 0, count = 0;
    LONG result = -1;
    EXPECT_EQ(Call(*control_, u"SpoolerGetStatus",
                   {Long(2), LongRef(&status), LongRef(&type), LongRef(&count)}, &result),
              S_OK);
    EXPECT_EQ(result, 5) << "before SyncInit";
    int32_t index = 0;
    // The third argument, the destination, is empty. Before SyncInit the answer is 5 all the same,
    // and only afterwards 2, so the missing start is reported ahead of the bad destination.
    const std::vector<VARIANT> sendToNobody = {LongRef(&index), Bstr(u""), Bstr(u""),     Bstr(u""),
                                               Date(0),         Long(0),   Bstr(u"Hello")};
    EXPECT_EQ(Call(*control_, u"MessageSend", sendToNobody, &result), S_OK);
    EXPECT_EQ(result, 5);

    EXPECT_EQ(Call(*control_, u"SyncInit", {Long(0)}, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Call(*control_, u"MessageSend", sendToNobody, &result), S_OK);
    EXPECT_EQ(result, 2) << "an empty destination";
    int32_t changes = 7;
    EXPECT_EQ(Call(*control_, u"LibraryConfigDlgEx",
                   {Long(0), Long(2), Bstr(u""), LongRef(&changes)}, &result),
              S_OK);
    EXPECT_EQ(result, 3) << "dialog type 2 is not supported";
    EXPECT_EQ(Call(*control_, u"SpoolerGetStatus",
                   {Long(2), LongRef(&status), LongRef(&type), LongRef(&count)}, &result),
              S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(count, 0);
    BSTR services = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call. No services
    // exist because the fixture never calls Configure.
    int32_t serviceCount = -1;
    EXPECT_EQ(
        Call(*control_, u"ServiceGetNames", {BstrRef(&services), LongRef(&serviceCount)}, &result),
        S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Utf8(services), "");
    EXPECT_EQ(serviceCount, 0);
    server_.freeString(services);
    BSTR props = nullptr;
    int32_t messageType = 5;
    EXPECT_EQ(Call(*control_, u"ServiceGetProps",
                   {Bstr(u"Nope"), LongRef(&messageType), BstrRef(&props)}, &result),
              S_OK);
    EXPECT_EQ(result, -1) << "no such service";
    EXPECT_EQ(Utf8(props), "") << "nothing came back: an empty text";
    server_.freeString(props);
}

// The name selects the change made to the call and is also the suffix of the test's name, so it
// may hold only letters, digits and underscores.
struct BadCall {
    const char* name;
    HRESULT expected;
    UINT argErr;  // where the bad argument sits in rgvarg, for a type mismatch
};

class ControlBadCalls : public ControlDispatch, public ::testing::WithParamInterface<BadCall> {};

// Every case starts from a well-formed MessageSend of seven arguments and spoils one thing, so the
// failure can come from nothing else. These are failures of Invoke itself, in the HRESULT, and not
// a status in the result.
TEST_P(ControlBadCalls, GetTheConventionalFailure) {
    int32_t index = 0;
    // The first half of a surrogate pair without its second half is not valid UTF-16.
    BSTR loneSurrogate = Text(std::u16string(1, char16_t(0xD800)));
    // Three bytes are not a whole number of 16-bit units. Text cannot make such a BSTR, so it is
    // allocated by byte length and freed at the end of the test.
    BSTR oddLength = server_.allocStringBytes("abc", 3);
    const std::string name = GetParam().name;
    std::vector<VARIANT> send = {LongRef(&index), Bstr(u""), Bstr(u"+4917012345"), Bstr(u""),
                                 Date(0),         Long(0),   Bstr(u"Hi")};
    DISPID id = DISPID_MessageSend;
    WORD flags = DISPATCH_METHOD;
    IID riid = IID_NULL;
    if (name == "unknown_dispid") {
        id = 2;
    } else if (name == "property_put") {
        flags = DISPATCH_PROPERTYPUT;
    } else if (name == "interface_given") {
        riid = IID_IDispatch;
    } else if (name == "too_few") {
        send.pop_back();
    } else if (name == "too_many") {
        send.push_back(Long(1));
    } else if (name == "text_for_the_options") {
        send[5] = Bstr(u"0");
    } else if (name == "long_by_value_for_the_index") {
        send[0] = Long(1);
    } else if (name == "lone_surrogate") {
        send[6].bstrVal = loneSurrogate;
    } else if (name == "odd_length") {
        send[2].bstrVal = oddLength;
    }
    // Invoke expects rgvarg from the last argument to the first, and argErr is an index into that
    // reversed array. Of seven arguments, the options at index 5 land at 7 - 1 - 5 = 1, and the
    // index at 0 lands at 6: the values in the cases below.
    std::vector<VARIANT> reversed(send.rbegin(), send.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    VARIANT answer{};
    // Neither 1 nor 6, the expected positions, so a type mismatch that leaves argErr unwritten
    // fails the check.
    UINT argErr = 99;
    EXPECT_EQ(control_->Invoke(id, riid, 0, flags, &params, &answer, nullptr, &argErr),
              GetParam().expected);
    if (GetParam().expected == DISP_E_TYPEMISMATCH) {
        EXPECT_EQ(argErr, GetParam().argErr);
    }
    // A failed call leaves no result behind.
    EXPECT_EQ(answer.vt, VT_EMPTY);
    server_.freeString(oddLength);
}

INSTANTIATE_TEST_SUITE_P(Calls, ControlBadCalls,
                         ::testing::Values(BadCall{"unknown_dispid", DISP_E_MEMBERNOTFOUND, 0},
                                           BadCall{"property_put", DISP_E_MEMBERNOTFOUND, 0},
                                           BadCall{"interface_given", DISP_E_UNKNOWNINTERFACE, 0},
                                           BadCall{"too_few", DISP_E_BADPARAMCOUNT, 0},
                                           BadCall{"too_many", DISP_E_BADPARAMCOUNT, 0},
                                           BadCall{"text_for_the_options", DISP_E_TYPEMISMATCH, 1},
                                           BadCall{"long_by_value_for_the_index",
                                                   DISP_E_TYPEMISMATCH, 6},
                                           BadCall{"lone_surrogate", E_INVALIDARG, 0},
                                           BadCall{"odd_length", E_INVALIDARG, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls through the interface itself skip the argument checks of Invoke, so the methods must check
// their pointers on their own. A null result pointer fails the call even if the other arguments
// are good. Invoke answers missing DISPPARAMS with E_INVALIDARG instead.
TEST_F(ControlDispatch, DirectCallsWithoutAResultPointerFail) {
    BSTR name = nullptr;
    EXPECT_EQ(control_->LibraryGetName(&name, nullptr), E_POINTER);
    EXPECT_EQ(control_->SyncInit(0, nullptr), E_POINTER);
    LONG result = 0;
    EXPECT_EQ(control_->LibraryGetName(nullptr, &result), E_POINTER);
    EXPECT_EQ(control_->Invoke(DISPID_SyncInit, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                               nullptr, nullptr),
              E_INVALIDARG);
}

}  // namespace
}  // namespace revovu::test
