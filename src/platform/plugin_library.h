// Libraries of the component that are opened at run time (the telephony provider, the Qt
// dialog backend), so that the component loads and works without them. A library is searched:
//   1. at the path in the override variable when that is set and not empty, and nowhere else
//      (tests point it at a library of their own or at a missing file);
//   2. beside the object that holds this code (librevovu.so.1 in a host; found with dladdr),
//      then beside librevovu.so.1 when the process has it loaded;
//   3. by its name on the dynamic linker's search path.
#pragma once

namespace revovu {

// The handle of the library, or nullptr when it cannot be opened. Every name is resolved at
// the open; the handle is meant to be kept for the life of the process.
void* OpenPluginLibrary(const char* fileName, const char* overrideVariable);

}  // namespace revovu
