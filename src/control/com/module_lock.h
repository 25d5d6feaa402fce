// The module's lock count: every object of the module alive and every LockServer(TRUE) not yet
// undone. The module may be unloaded only at zero.
#pragma once

#include <cstdint>

namespace revovu::com {

void LockModule();
void UnlockModule();
int32_t ModuleLockCount();

// Holds the module locked for as long as the object that contains it lives.
class ModuleObject {
  public:
    ModuleObject() { LockModule(); }
    ~ModuleObject() { UnlockModule(); }
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;
};

}  // namespace revovu::com
