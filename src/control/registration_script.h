// The registrar script of the control's registry entries; %MODULE% stands for the library.
#pragma once

namespace revovu::control {

extern const char* const kRegistrationScript;

}  // namespace revovu::control
