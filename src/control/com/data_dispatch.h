// IDispatch for an object whose type is described by data: names to DISPIDs, and calls
// checked against the function's parameters before its method runs.
#pragma once

#include <span>

#include "control/com/dispatch_arguments.h"
#include "control/com/type_data.h"

namespace revovu::com {

// Calls one method of the object with the arguments read; result is where an [out, retval]
// long goes (nullptr for a function without one).
using DispatchMethod = HRESULT (*)(IDispatch& object, const CallArguments& arguments, LONG* result);

struct MethodEntry {
    DISPID id;
    DispatchMethod call;
};

// The first name is the function's, the others its parameters'; DISPID_UNKNOWN and
// DISP_E_UNKNOWNNAME for a name not found.
HRESULT IdsOfNames(const TypeData& type, LPOLESTR* names, UINT count, DISPID* ids);

// DISP_E_MEMBERNOTFOUND for a DISPID without a function or a method, or a call that is no
// method call; DISP_E_UNKNOWNINTERFACE for riid not IID_NULL; what ReadArguments answers for
// bad arguments; else the method's HRESULT, with the retval in *result as VT_I4.
HRESULT InvokeMethod(const TypeData& type, std::span<const MethodEntry> methods, IDispatch& object,
                     DISPID id, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                     UINT* argErr);

}  // namespace revovu::com
