// DISPPARAMS read against a function's parameters: the order, the types taken, and each way
// a caller gets them wrong.
#include <gtest/gtest.h>

#include <vector>

#include "control/com/dispatch_arguments.h"

namespace revovu::com {
namespace {

// Six parameters, of which a caller passes five: the last one is marked as the return value.
// Parameter indexes in the tests below are positions in this table.
constexpr ParamData kParams[] = {
    {"lIndex", ParamType::Long, PARAMFLAG_FIN},
    {"bstrText", ParamType::Bstr, PARAMFLAG_FIN},
    {"dateWhen", ParamType::Date, PARAMFLAG_FIN},
    {"plCount", ParamType::LongRef, PARAMFLAG_FOUT},
    {"pbstrOut", ParamType::BstrRef, PARAMFLAG_FOUT},
    {"plResult", ParamType::LongRef, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
constexpr FunctionData kFunction = {7, "Sample", nullptr, kParams};

// Everything but the type is zero, so a by-reference type made here carries a null pointer until a
// test sets it. Two of the mismatch rows rely on that.
VARIANT Of(VARTYPE vt) {
    VARIANT v{};
    v.vt = vt;
    return v;
}

// The five passed arguments, last first as DISPPARAMS hold them.
struct Call {
    int32_t count = 0;
    BSTR out = nullptr;
    OLECHAR text[4] = u"abc";
    std::vector<VARIANT> args;
    // With five arguments stored in reverse, parameter i sits at args[4 - i]: the long at 4, the
    // text at 3, the date at 2 and the two out references at 1 and 0. The variants point into this
    // object, so a copied Call would still refer to the members of the first one.
    Call() {
        VARIANT index = Of(VT_I4);
        index.lVal = 42;
        VARIANT bstr = Of(VT_BSTR);
        bstr.bstrVal = text;  // not a real BSTR: the reader only passes the pointer on
        VARIANT when = Of(VT_DATE);
        when.date = 45000.5;
        VARIANT countRef = Of(VT_BYREF | VT_I4);
        countRef.plVal = &count;
        VARIANT outRef = Of(VT_BYREF | VT_BSTR);
        outRef.pbstrVal = &out;
        args = {outRef, countRef, when, bstr, index};
    }
    // The result holds a bare pointer into args and a copy of its size. Take it again after args
    // grows or shrinks, since the vector may have moved and the count would be stale.
    DISPPARAMS Params() { return {args.data(), nullptr, static_cast<UINT>(args.size()), 0}; }
};

TEST(DispatchArguments, ReadsInTheFunctionsOrder) {
    Call call;
    DISPPARAMS params = call.Params();
    CallArguments arguments;
    ASSERT_EQ(ReadArguments(kFunction, &params, arguments, nullptr), S_OK);
    EXPECT_EQ(arguments.Long(0), 42);
    EXPECT_EQ(arguments.Bstr(1), call.text);
    EXPECT_EQ(arguments.Date(2), 45000.5);
    // For an out parameter the reader hands on the caller's own address, so a later write lands
    // directly in the caller's variable.
    EXPECT_EQ(arguments.LongRef(3), &call.count);
    EXPECT_EQ(arguments.BstrRef(4), &call.out);
}

TEST(DispatchArguments, ByValueTakesSmallerIntegersReferencesAndEmpty) {
    Call call;
    int32_t referenced = 7;
    // A long wanted by value may come as a reference: the reader follows it and gives the 7, not
    // the address.
    call.args[4] = Of(VT_BYREF | VT_I4);
    call.args[4].plVal = &referenced;
    VARIANT inner = Of(VT_R8);
    inner.dblVal = 1.25;
    // Two steps are needed here: through the reference to the inner variant, then from its VT_R8
    // to a date, which is a double as well.
    call.args[2] = Of(VT_BYREF | VT_VARIANT);
    call.args[2].pvarVal = &inner;
    // An empty variant for a text parameter is read as a null BSTR and is no type mismatch.
    call.args[3] = Of(VT_EMPTY);
    DISPPARAMS params = call.Params();
    CallArguments arguments;
    ASSERT_EQ(ReadArguments(kFunction, &params, arguments, nullptr), S_OK);
    EXPECT_EQ(arguments.Long(0), 7);
    EXPECT_EQ(arguments.Bstr(1), nullptr);
    EXPECT_EQ(arguments.Date(2), 1.25);

    // A 16-bit integer has to be widened with its sign, or -3 would arrive as 65533.
    call.args[4] = Of(VT_I2);
    call.args[4].iVal = -3;
    params = call.Params();
    ASSERT_EQ(ReadArguments(kFunction, &params, arguments, nullptr), S_OK);
    EXPECT_EQ(arguments.Long(0), -3);
}

struct Wrong {
    const char* name;
    size_t place;  // in rgvarg
    VARTYPE vt;
};

class WrongArgument : public ::testing::TestWithParam<Wrong> {};

TEST_P(WrongArgument, IsATypeMismatchAtItsPlace) {
    Call call;
    // Replaces one good argument and leaves the other four valid, so the mismatch can come from
    // this place alone.
    call.args[GetParam().place] = Of(GetParam().vt);
    DISPPARAMS params = call.Params();
    CallArguments arguments;
    // No argument has the place 99, so the check below also shows that argErr was written. It gets
    // the place in rgvarg, not the parameter index: a wrong first parameter is reported as 4.
    UINT argErr = 99;
    EXPECT_EQ(ReadArguments(kFunction, &params, arguments, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, GetParam().place);
}

// The last number but one in each row follows the reversed order. The two null reference rows have
// an acceptable type and fail because of their pointer.
INSTANTIATE_TEST_SUITE_P(
    Types, WrongArgument,
    ::testing::Values(Wrong{"text_for_a_long", 4, VT_BSTR}, Wrong{"long_for_a_text", 3, VT_I4},
                      Wrong{"text_for_a_date", 2, VT_BSTR},
                      Wrong{"long_by_value_for_an_out_long", 1, VT_I4},
                      Wrong{"text_by_value_for_an_out_text", 0, VT_BSTR},
                      Wrong{"null_reference_for_an_out_long", 1, VT_BYREF | VT_I4},
                      Wrong{"null_variant_reference", 4, VT_BYREF | VT_VARIANT},
                      Wrong{"dispatch_for_a_long", 4, VT_DISPATCH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DispatchArguments, CountsNamesAndMissingParametersAreRefused) {
    Call call;
    CallArguments arguments;
    EXPECT_EQ(ReadArguments(kFunction, nullptr, arguments, nullptr), E_INVALIDARG);

    DISPPARAMS fewer = call.Params();
    // The array still holds five arguments; the reader has to go by cArgs.
    fewer.cArgs = 4;
    EXPECT_EQ(ReadArguments(kFunction, &fewer, arguments, nullptr), DISP_E_BADPARAMCOUNT);

    call.args.push_back(Of(VT_I4));  // the retval is no argument of the caller's
    DISPPARAMS more = call.Params();
    EXPECT_EQ(ReadArguments(kFunction, &more, arguments, nullptr), DISP_E_BADPARAMCOUNT);
    // Back to five arguments, so that the cases below are refused for their own reason and not for
    // the count.
    call.args.pop_back();

    DISPID named = 0;
    DISPPARAMS withNames = call.Params();
    withNames.rgdispidNamedArgs = &named;
    withNames.cNamedArgs = 1;
    EXPECT_EQ(ReadArguments(kFunction, &withNames, arguments, nullptr), DISP_E_NONAMEDARGS);

    DISPPARAMS noArray = call.Params();
    // The count still says five, so the missing array has to be noticed before an argument is
    // read.
    noArray.rgvarg = nullptr;
    EXPECT_EQ(ReadArguments(kFunction, &noArray, arguments, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace revovu::com
