/*
 * Turns the DISPPARAMS of a call into typed values in the function's own parameter order.
 * ReadArguments checks the shape of the call first, then gives each variant and its parameter type
 * to ReadOne, which picks the reader for that type. Texts and references point at the caller's
 * storage, so the values read must not be used after the call.
 */
#include "control/com/dispatch_arguments.h"

namespace revovu::com {
namespace {

// A VT_VARIANT reference stands for the variant it points to.
const VARIANT* Unwrapped(const VARIANT& argument) {
    // One level is followed: if the target is itself a VT_VARIANT reference, the readers refuse
    // it. A null pvarVal comes back as null, which ReadOne turns into a mismatch.
    if (argument.vt == (VT_BYREF | VT_VARIANT)) {
        return argument.pvarVal;
    }
    return &argument;
}

bool ReadLong(const VARIANT& v, int32_t& out) {
    switch (v.vt) {
        case VT_EMPTY:
            out = 0;
            return true;
        case VT_I4:
        case VT_INT:
            out = v.lVal;
            return true;
        // iVal is signed and bVal is not: a VT_I2 of -1 stays -1, while a VT_UI1 of 0xFF becomes
        // 255.
        case VT_I2:
            out = v.iVal;
            return true;
        case VT_UI1:
            out = v.bVal;
            return true;
        case VT_BYREF | VT_I4:
            if (v.plVal == nullptr) {
                return false;
            }
            out = *v.plVal;
            return true;
        default:
            return false;
    }
}

bool ReadDate(const VARIANT& v, DATE& out) {
    switch (v.vt) {
        case VT_EMPTY:
            out = 0;
            return true;
        case VT_DATE:
        // A DATE is a double, so a VT_R8 can be read through the same member.
        case VT_R8:
            out = v.date;
            return true;
        case VT_BYREF | VT_DATE:
        case VT_BYREF | VT_R8:
            if (v.pdate == nullptr) {
                return false;
            }
            out = *v.pdate;
            return true;
        default:
            return false;
    }
}

bool ReadText(const VARIANT& v, BSTR& out) {
    switch (v.vt) {
        case VT_EMPTY:
            // An empty variant and a null BSTR give the same null text, so a method must take null
            // as empty.
            out = nullptr;
            return true;
        case VT_BSTR:
            out = v.bstrVal;
            return true;
        case VT_BYREF | VT_BSTR:
            if (v.pbstrVal == nullptr) {
                return false;
            }
            out = *v.pbstrVal;
            return true;
        default:
            return false;
    }
}

bool ReadOne(ParamType type, const VARIANT& argument, ArgumentValue& value) {
    // Out parameters are settled on the argument itself, before unwrapping, so a VT_VARIANT
    // reference does not match them. A null pointer of the right type is refused as well.
    switch (type) {
        case ParamType::LongRef:
            value.numberRef = argument.vt == (VT_BYREF | VT_I4) ? argument.plVal : nullptr;
            return value.numberRef != nullptr;
        case ParamType::BstrRef:
            value.textRef = argument.vt == (VT_BYREF | VT_BSTR) ? argument.pbstrVal : nullptr;
            return value.textRef != nullptr;
        default:
            break;
    }
    const VARIANT* v = Unwrapped(argument);
    if (v == nullptr) {
        return false;
    }
    switch (type) {
        case ParamType::Long:
            return ReadLong(*v, value.number);
        case ParamType::Date:
            return ReadDate(*v, value.date);
        // Any type without a case of its own is read as text, so a new ParamType needs one here.
        default:
            return ReadText(*v, value.text);
    }
}

}  // namespace

HRESULT ReadArguments(const FunctionData& function, const DISPPARAMS* params,
                      CallArguments& arguments, UINT* argErr) {
    if (params == nullptr) {
        return E_INVALIDARG;
    }
    if (params->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // The loop below pairs the first count entries of function.params with the arguments, so
    // parameters the caller does not pass must come after those it does.
    const UINT count = PassedParamCount(function);
    if (params->cArgs != count) {
        return DISP_E_BADPARAMCOUNT;
    }
    if (count != 0 && params->rgvarg == nullptr) {
        return E_INVALIDARG;
    }
    arguments.values().assign(count, ArgumentValue{});
    for (UINT i = 0; i < count; ++i) {
        // With three arguments, parameter 0 is read from place 2 and parameter 2 from place 0. On
        // a mismatch argErr gets this place, not the parameter's index.
        const UINT place = count - 1 - i;
        if (!ReadOne(function.params[i].type, params->rgvarg[place], arguments.values()[i])) {
            if (argErr != nullptr) {
                *argErr = place;
            }
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

}  // namespace revovu::com
