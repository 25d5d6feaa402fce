// The class object of one class: CreateInstance makes an object through the class's create
// function; LockServer keeps the module loaded.
#pragma once

#include "revovu/com.h"

namespace revovu::com {

// Makes an object and answers QueryInterface(riid) on it, as CreateInstance does.
using CreateFunction = HRESULT (*)(REFIID riid, void** out);

HRESULT GetClassFactory(CreateFunction create, REFIID riid, void** out);

}  // namespace revovu::com
