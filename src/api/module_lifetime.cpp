// The component lives as long as the library is loaded. If the host forgot PVSyncExit, the
// unload (or the process exit) runs it.
#include "core/component.h"

namespace {

struct ModuleLifetime {
    ModuleLifetime() { revovu::AttachModule(); }
    ~ModuleLifetime() { revovu::DetachModule(); }
};

ModuleLifetime g_module;

}  // namespace
