// The component lives as long as the library is loaded. If the host forgot PVSyncExit, the
// unload (or the process exit) runs it. The tray icon goes first: its menu reaches the
// component.
#include "api/tray_icon.h"
#include "core/component.h"

namespace {

struct ModuleLifetime {
    ModuleLifetime() { revovu::AttachModule(); }
    ~ModuleLifetime() {
        revovu::api::RemoveTrayIcon();
        revovu::DetachModule();
    }
};

ModuleLifetime g_module;

}  // namespace
