/*
 * Answers name lookups and calls for IDispatch from a type description and a method table.
 * IdsOfNames turns a function's name into its DISPID and parameter names into positions.
 * InvokeMethod looks the DISPID up in both tables, lets ReadArguments check and reorder the
 * arguments, and only then runs the method. No state is kept between calls.
 */
#include "control/com/data_dispatch.h"

#include "control/com/variant.h"

namespace revovu::com {
namespace {

const FunctionData* FunctionNamed(const TypeData& type, const OLECHAR* name) {
    for (const FunctionData& function : type.functions) {
        if (SameName(function.name, name)) {
            return &function;
        }
    }
    return nullptr;
}

// A parameter's id is its index in declared order, so the third one is 2. Such ids have a meaning
// only together with their function.
DISPID ParamNamed(const FunctionData& function, const OLECHAR* name) {
    for (size_t i = 0; i < function.params.size(); ++i) {
        if (SameName(function.params[i].name, name)) {
            return static_cast<DISPID>(i);
        }
    }
    return DISPID_UNKNOWN;
}

DispatchMethod MethodOf(std::span<const MethodEntry> methods, DISPID id) {
    for (const MethodEntry& method : methods) {
        if (method.id == id) {
            return method.call;
        }
    }
    return nullptr;
}

}  // namespace

HRESULT IdsOfNames(const TypeData& type, LPOLESTR* names, UINT count, DISPID* ids) {
    if (count == 0) {
        return S_OK;
    }
    if (names == nullptr || ids == nullptr) {
        return E_INVALIDARG;
    }
    const FunctionData* function = FunctionNamed(type, names[0]);
    ids[0] = function != nullptr ? function->id : DISPID_UNKNOWN;
    HRESULT hr = function != nullptr ? S_OK : DISP_E_UNKNOWNNAME;
    // The loop goes on after a miss, so known names still get their ids while hr reports the
    // failure. Without a function there is nothing to search, and each id becomes DISPID_UNKNOWN.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = function != nullptr ? ParamNamed(*function, names[i]) : DISPID_UNKNOWN;
        if (ids[i] == DISPID_UNKNOWN) {
            hr = DISP_E_UNKNOWNNAME;
        }
    }
    return hr;
}

HRESULT InvokeMethod(const TypeData& type, std::span<const MethodEntry> methods, IDispatch& object,
                     DISPID id, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                     UINT* argErr) {
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    const FunctionData* function = FindFunction(type, id);
    const DispatchMethod method = MethodOf(methods, id);
    // The flag is tested as a bit, so DISPATCH_METHOD combined with DISPATCH_PROPERTYGET is
    // accepted too.
    if (function == nullptr || method == nullptr || (flags & DISPATCH_METHOD) == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    CallArguments arguments;
    if (HRESULT hr = ReadArguments(*function, params, arguments, argErr); FAILED(hr)) {
        return hr;
    }
    LONG retval = 0;
    const HRESULT hr = method(object, arguments, HasRetval(*function) ? &retval : nullptr);
    // Once the method has run, *result is written even if it failed, then as an empty variant; the
    // earlier returns leave it untouched.
    if (result != nullptr) {
        *result = HasRetval(*function) && SUCCEEDED(hr) ? LongVariant(retval) : VARIANT{};
    }
    return hr;
}

}  // namespace revovu::com
