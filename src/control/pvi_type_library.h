// The type library ZODIDUVur: the control PVICtl, its dual interface IPVICtl and its event
// interface _PVIEvents, with every DISPID, name, parameter and help string.
#pragma once

#include "control/com/type_data.h"

namespace revovu::control {

const com::LibraryData& PviTypeLibrary();
const com::TypeData& PviCtlInterface();     // IPVICtl
const com::TypeData& PviEventsInterface();  // _PVIEvents
const com::TypeData& PviCtlClass();         // the coclass PVICtl

}  // namespace revovu::control
